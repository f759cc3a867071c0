// The drop-file reader: DOOR.SYS in its three layouts.
#pragma once
#include <string>

// Whether a directory entry of that name exists (any attribute, a directory too).
bool FileExists(const std::string& name);

// Read the drop file from path (empty: the current directory) and fill the
// caller's door variables; ends the program with code 4 when it is missing.
void GetDorinfo(const std::string& node, const std::string& path);
