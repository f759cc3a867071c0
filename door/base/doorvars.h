// The door variables: the program-wide state of the door layer that the
// console, the sysop screen, the drop-file reader, the exit routine and the
// game share; and the hooks.
#pragma once
#include <cstdint>
#include <string>

#include "door/base/text.h"
#include "door/codec/doortypes.h"

// Does nothing: the start value of every hook.
inline void NoHook() {}

inline constexpr int32_t kCommNone = -1;
inline constexpr int32_t kCommLocal = 0;
inline constexpr int32_t kCommSerial = 1;
inline constexpr int32_t kCommTelnet = 2;
// A DOOR32.SYS comm type that is no number (or none that fits): no line.
inline constexpr int32_t kCommUnreadable = INT32_MIN;

// The variables of the door's base layer, each with its start value: a
// reset is one assignment of DoorVars{}.
struct DoorVars {
  // Filled from the drop file or by the door program.
  Str<35> UserName;
  Str<255> UserLocation;
  int16_t SecurityLevel = 0;
  int16_t TimeLeft = 5;
  bool AnsiMode = false;
  bool LocalMode = true;
  uint8_t ComPort = 0;
  Str<35> BaudText;
  Str<255> BbsName;
  Str<35> SysopName;
  Str<3> DropNode = "1";
  Str<20> ProgramName;

  // The line a DOOR32.SYS hands over: its comm type (kCommLocal, kCommSerial,
  // kCommTelnet; kCommNone when the drop file was a DOOR.SYS) and its handle.
  int32_t CommType = kCommNone;
  int32_t CommHandle = 0;

  // Program and node identity.
  Str<3> NodeNumber = "001";
  Str<4096> ProgramDir;  // with its trailing "/"; as long as a Linux path
  Str<5> ErrorLogBase = "DEBUG";

  // Options and environment.
  bool DebugOn = false;
  bool OutputBuffered = false;
  Str<45> RasemDir;
  bool ExtendedInfo = true;
  bool ShowDoorInfo = true;
  Str<4096>
      DropPath;  // /P: the drop file's folder or the file itself; empty: the current directory
  bool Utf8Caller = false;  // /UTF8: the caller's stream is UTF-8
  bool Utf8Auto = false;    // /UTF8:AUTO: the caller's terminal is asked at the start
  Str<20> StartDate;
  Str<10> StartTime;

  // Hooks.
  Hook ExitHook = NoHook;
  Hook MinuteHook = NoHook;
  Hook LowTimeHook = NoHook;
  Hook TickHook = NoHook;

  // The program's arguments, as the door was started with them.
  int ArgCount = 0;
  char** ArgValues = nullptr;

  // Termination: the exit procedure that stood at the head of the chain
  // before DoorExitProc; and what clears the caller's and the local screen
  // before the termination message (the console registers its ClearScreen;
  // until then nothing is cleared).
  Hook SavedExitProc = nullptr;
  // A line that a termination's report adds below its own, in the log and
  // on the local screen (the /P path that is not there); empty: none.
  Str<255> TerminationNote;
  Hook ClearScreenHook = NoHook;
};
inline DoorVars Door;
