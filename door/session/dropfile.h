// The drop-file reader: DOOR.SYS in its three layouts, DOOR32.SYS,
// DORINFOn.DEF and CHAIN.TXT.
#pragma once
#include <string>

// Whether a directory entry of that name exists (any attribute, a directory too).
bool FileExists(const std::string& name);

// Read the drop file and fill the caller's door variables. path is empty
// (the current directory), a folder (the first there of DOOR.SYS,
// DOOR32.SYS, DORINFOn.DEF for the node, DORINFO1.DEF and CHAIN.TXT) or the
// drop file itself (read by its name: DOOR32.SYS, DORINFOn.DEF, CHAIN.TXT,
// else as a DOOR.SYS). Ends the program with code 4 when there is none.
void GetDorinfo(const std::string& node, const std::string& path);
