// What a command run by the sysop from his shell uses besides the game's
// files: standard output and error, a line typed on standard input, the
// entries of a folder, removing a file, and whether a process still runs.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text on standard output and on standard error, each in one write where it
// fits (real: the descriptors 1 and 2); tests put their own in place.
extern void (*ShellOut)(std::string_view text);
extern void (*ShellErr)(std::string_view text);
void RealShellOut(std::string_view text);
void RealShellErr(std::string_view text);
// One line typed on standard input, without its line end; nothing at its end.
extern std::optional<std::string> (*ShellLine)();
std::optional<std::string> RealShellLine();

// A write beyond the file-size limit (ulimit -f) fails as a write error
// instead of ending the process with SIGXFSZ, as it does for the door.
void IgnoreFileSizeSignal();

// The names of a folder's entries ("." and ".." left out), unsorted; empty
// when the folder cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);
// Remove a file; a DOS error number, 0 when it is gone.
uint16_t RemoveFile(const std::string& name);
// Whether a process of that number still runs (one of another user counts).
bool ProcessRuns(long pid);
