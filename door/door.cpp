// The door's public procedures that the layers do not offer as they are:
// pauses, the clock and the local screen in front of the platform, the
// caller's values, and the settings a door program makes.
#include "door/door.h"

#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/platform/sharedfile.h"
#include "door/platform/shell.h"
#include "door/session/dropfile.h"
#include "door/sysop/sysop.h"

namespace {

// Put a hotkey into the table: the slot that holds its key, else the first free one.
void SetHotkey(HotkeySlot (&table)[kHotkeySlots], std::string_view key, Hook handler) {
  HotkeySlot* slot = nullptr;
  for (HotkeySlot& s : table) {
    if (s.Key.str() == key) {
      slot = &s;
      break;
    }
    if (slot == nullptr && s.Key.empty()) slot = &s;
  }
  if (slot == nullptr) return;
  slot->Key = std::string(key);
  slot->Handler = handler;
}

// The lock file of the players in play, in the game's folder.
constexpr const char* kInPlayFile = "inplay.lck";
// The open lock file that holds this node's player, or -1.
int inPlayLock = -1;

}  // namespace

// Pause through the installed clock.
void Pause(uint32_t ms) { gClock->Pause(ms); }

// The installed clock's reading.
DateTime ClockNow() { return gClock->Now(); }

// The platform's random source.
uint32_t RandomNumber() { return SystemRandom(); }

// Move the local screen's cursor.
void LocalGotoXY(int column, int row) { LocalScreen.GotoXY(column, row); }

// The local screen's cursor row.
int LocalWhereY() { return LocalScreen.row; }

// Write text on the local screen.
void LocalPrint(std::string_view text) { LocalScreen.Write(text); }

// The drop file of /N and /P.
void ReadDropFile() { GetDorinfo(Door.NodeNumber, Door.DropPath); }

// The program's exit routine.
void SetExitHook(Hook hook) { Door.ExitHook = hook; }

// The node of the logs.
void SetNodeNumber(std::string_view node) { Door.NodeNumber = std::string(node); }

// The program's name.
void SetProgramName(std::string_view name) { Door.ProgramName = std::string(name); }

// The door information window's extended values.
void SetExtendedInfo(bool on) { Door.ExtendedInfo = on; }

// End as in local mode: the caller's line is not there to be sent the end.
void TerminateLocally(uint8_t code) {
  Door.LocalMode = true;
  Terminate(code);
}

// The caller's name.
const Str<35>& UserName() { return Door.UserName; }

// The caller's minutes left.
int16_t TimeLeft() { return Door.TimeLeft; }

// Whether the door plays at the console only.
bool LocalMode() { return Door.LocalMode; }

// A sysop hotkey.
void SetSysopHotkey(std::string_view key, Hook handler) {
  SetHotkey(Console.SysopKeys, key, handler);
}

// A user hotkey.
void SetUserHotkey(std::string_view key, Hook handler) {
  SetHotkey(Console.UserKeys, key, handler);
}

// The sysop's hotkeys on or off.
void SysopHotkeysOn(bool on) { Console.SysopKeysOn = on; }

// The user's hotkeys on or off.
void UserHotkeysOn(bool on) { Console.UserKeysOn = on; }

// The status line on or off.
void ShowStatusLine(bool on) { Sysop.StatusLineOn = on; }

// Standard output of a sysop's command.
void ShellPrint(std::string_view text) { ShellOut(text); }

// Standard error of a sysop's command.
void ShellPrintError(std::string_view text) { ShellErr(text); }

// A line typed on a sysop's command's standard input.
std::optional<std::string> ShellReadLine() { return ShellLine(); }

// Run a sysop's command inside the termination mechanism; its run-time error.
uint16_t RunCommand(Hook body) {
  IgnoreFileSizeSignal();
  ExitProc = nullptr;
  RunProgram(body);
  if (!ErrorAddr.set) return 0;
  ErrorAddr = {};
  return ExitCode == 0 ? static_cast<uint16_t>(kIoWriteError) : ExitCode;
}

// The clock tick's watchdogs, at once.
void WatchCall() { DoorTick(); }

// Mark the player as in play here, unless another node plays him.
bool TakePlayer(const std::string& name) {
  ReleasePlayer();
  bool held = false;
  const uint16_t code = LockKey(kInPlayFile, name, inPlayLock, held);
  if (code != kDosOk) RunError(code);
  return held;
}

// This node's player no longer in play.
void ReleasePlayer() { UnlockKey(inPlayLock); }

// Whether any node holds a player in play.
bool AnyPlayerInPlay() {
  bool any = false;
  const uint16_t code = AnyKeyLocked(kInPlayFile, any);
  if (code != kDosOk) RunError(code);
  return any;
}
