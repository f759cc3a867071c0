// The door's public face for a door program: colour output, keys and
// hotkeys, line input, screen files, pauses and the clock, the local screen,
// the drop file and the caller's values, the game's files, termination and
// run-time errors. A door program includes this header and nothing else of
// the door; the door's own state stays in its layers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/base/termcodes.h"
#include "door/base/text.h"
#include "door/codec/doortypes.h"
#include "door/codec/textreader.h"

// Running the door.
// The real platform in place of the host's services, and back at the end.
void InstallRealPlatform();
void RestoreRealPlatform();
// Run main as the door program: the door's start-up from the command line
// and the environment, then main, then the exit chain; the exit code.
int RunDoor(int argc, char** argv, void (*main)());
// Read the drop file (of /P, else of the current directory) into the
// caller's values; a missing one ends the program.
void ReadDropFile();
// The program's exit routine, run at every end after the door's own.
void SetExitHook(Hook hook);
// The node the logs are named after, and the program's name on the status line.
void SetNodeNumber(std::string_view node);
void SetProgramName(std::string_view name);
// Whether the door information window shows the extended values.
void SetExtendedInfo(bool on);
// Open the caller's line (nothing in local mode); false when there is no line driver.
bool OpenFossil();
// End the program with a termination code.
[[noreturn]] void Terminate(uint8_t code);
// End the program with a termination code before any line is open: nothing
// more is sent to the caller.
[[noreturn]] void TerminateLocally(uint8_t code);
// End the program with a run-time error at the place given.
[[noreturn]] void RunError(uint16_t code, SourcePlace where);
// The door program's exit routine: the error logs and the termination message.
void Trapexit();

// The caller's values, read from the drop file.
const Str<35>& UserName();
int16_t TimeLeft();
bool LocalMode();

// Output to the caller and the local screen.
void SetColor(uint8_t back, uint8_t fore, uint8_t blink);
void WriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void NewLine();
void ClearScreen();
// Show an ANSI screen file of the current directory.
void ShowAnsiFile(const std::string& name);

// Keys.
// The next key of the caller or the local keyboard, as typed.
char GetKey();
// An edited line of at most maxlen characters, echoed as echo says.
std::string InputLine(std::string_view echo, uint16_t mode, uint16_t maxlen);
// A hotkey: key (two bytes, 0 and the code, for an extended key) runs
// handler from within the key wait. The sysop's come from the local
// keyboard, the user's from either side. Each table can be switched off.
void SetSysopHotkey(std::string_view key, Hook handler);
void SetUserHotkey(std::string_view key, Hook handler);
void SysopHotkeysOn(bool on);
void UserHotkeysOn(bool on);

// The sysop's screen.
void ShowStatusLine(bool on);
void DrawStatusLine();
void SysopChat();

// Pauses and the clock.
// Pause for ms milliseconds (a hang-up ends the pause early).
void Pause(uint32_t ms);
// The local date and time of day, now.
DateTime ClockNow();
// A random number of the system's, for a seed.
uint32_t RandomNumber();

// The local screen only; nothing is sent to the caller.
// Move the local screen's cursor to a column and a row (both from 1).
void LocalGotoXY(int column, int row);
// The row of the local screen's cursor (from 1).
int LocalWhereY();
// Text as the PC's teletype writes it (a bell rings the local speaker).
void LocalPrint(std::string_view text);

// The game's files, each call a DOS error number (0: done) unless it says.
// Read a whole text file (its name in any letter case) into reader; a name
// that is a symbolic link is refused (access denied).
uint16_t ReadTextFile(const std::string& path, TextReader& reader, bool ctrlZEnds);
// Replace a file with content at once (a crash leaves the old or the new one).
uint16_t ReplaceFile(const std::string& name, std::string_view content);
// Add text and CR LF to an existing file in one appending write, under its lock.
uint16_t AppendLine(const std::string& name, std::string_view text);
// Take the exclusive lock on an existing file that is replaced by renaming;
// lock is the open file that holds it.
uint16_t LockFile(const std::string& name, int& lock);
// Release a lock LockFile took; lock becomes -1.
void UnlockFile(int& lock);
// Whether a directory entry of that name exists, letter case ignored.
bool EntryExists(const std::string& path);
// Whether two file names name one file: letter case ignored.
bool SameFileName(std::string_view a, std::string_view b);

// The sysop's commands, run from his shell instead of a call.
// Text on standard output and on standard error.
void ShellPrint(std::string_view text);
void ShellPrintError(std::string_view text);
// One line typed on standard input, without its line end; nothing at its end.
std::optional<std::string> ShellReadLine();
// Run body inside the termination mechanism, without the door and its exit
// procedure (so no log is written): the run-time error number that ended
// it, 0 when it ran to its end.
uint16_t RunCommand(Hook body);
// The text of a run-time error number ("DOS ERROR : File not found").
std::string RunErrorText(uint16_t code);
// The colour sequence a caller's terminal gets for a colour (ESC included).
std::string ColorSequence(uint8_t back, uint8_t fore, uint8_t blink);
// The names of a folder's entries ("." and ".." left out), unsorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// Remove a file: a DOS error number, 0 when it is gone.
uint16_t RemoveFile(const std::string& name);
// Whether a process of that number still runs.
bool ProcessRuns(long pid);
// Whether path names a directory (a link to one counts).
bool IsDirectory(const std::string& path);
// The program's own file ("" when the system cannot tell), and the current
// directory ("" when it cannot be read).
std::string ExecutablePath();
std::string CurrentDirectory();

// Run the watchdogs of the clock tick now: a caller who has hung up, or whose
// time is used up, ends the call here rather than at the next output.
void WatchCall();

// One player on one node at a time. TakePlayer marks the player of a BBS
// name (letter case ignored) as in play on this node until ReleasePlayer or
// the end of the process (the kernel drops the mark even when the process is
// killed); it is false, and marks nothing, while another node plays him. The
// marks are locks in the file "inplay.lck" of the current directory, which
// is made when missing and is never to be removed. A lock file that cannot
// be opened ends the program with its run-time error.
bool TakePlayer(const std::string& name);
void ReleasePlayer();
// Whether any node (this one included) plays in the current directory's game now.
bool AnyPlayerInPlay();
