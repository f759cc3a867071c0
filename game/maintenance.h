// The sysop's commands on the program's command line: the usage and the
// version, and the maintenance of the game folder (the current directory).
#pragma once
#include <string>
#include <vector>

// Exit codes of the sysop's commands.
inline constexpr int kCommandDone = 0;
// --check found damage (or --repair could not mend all of it); --new-game
// was not confirmed.
inline constexpr int kCommandFound = 1;
// A switch that is unknown, misses its argument or does not fit the others.
inline constexpr int kCommandUsage = 2;
// The command could not be done: not a game folder, no such player, no kit,
// a node in play, a file that failed.
inline constexpr int kCommandFailed = 3;

// Whether the arguments (the program's path first) ask for a sysop's
// command rather than a call: one of them is "-h", "/?" or begins with "--".
bool IsSysopCommand(int argc, char** argv);
// Run the sysop's command of the arguments: its texts on standard output,
// its problems on standard error. Starts no door, reads no drop file and
// writes no log. Returns the exit code.
int SysopCommand(int argc, char** argv);

// The usage text: every switch and environment variable, one line each.
std::string UsageText();

// One thing --check found, and whether --repair mended it.
struct Damage {
  std::string Text;
  bool Mendable = true;
};
// What a crash or a hand edit left in the game folder; mends it all that it
// can when repair (under the land table's lock, every file replaced whole).
std::vector<Damage> CheckGameFolder(bool repair);
