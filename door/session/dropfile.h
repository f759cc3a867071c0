// The drop-file reader: DOOR.SYS in its three layouts, and DOOR32.SYS.
#pragma once
#include <string>

// Whether a directory entry of that name exists (any attribute, a directory too).
bool FileExists(const std::string& name);

// Read the drop file and fill the caller's door variables. path is empty
// (the current directory), a folder (DOOR.SYS in it, else DOOR32.SYS) or the
// drop file itself (read as DOOR32.SYS when so named). Ends the program with
// code 4 when there is none.
void GetDorinfo(const std::string& node, const std::string& path);
