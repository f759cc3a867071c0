// The door variables: the program-wide state of the door layer that the
// console, the sysop screen, the drop-file reader, the exit routine and the
// game share; and the hooks.
#pragma once
#include <cstdint>
#include <string>

#include "door/runtime/text.h"

using Hook = void (*)();

// Filled from the drop file or by the door program.
extern Str<35> UserName;
extern Str<255> UserLocation;
extern int16_t SecurityLevel;
extern int16_t TimeLeft;
extern bool AnsiMode;
extern bool LocalMode;
extern uint8_t ComPort;
extern Str<35> BaudText;
extern Str<255> BbsName;
extern Str<35> SysopName;
extern Str<3> DropNode;
extern uint8_t DropFileKind;  // 1: DOOR.SYS
extern Str<20> ProgramName;

inline constexpr uint8_t kDropDoorSys = 1;

// The line a DOOR32.SYS hands over: its comm type (kCommLocal, kCommSerial,
// kCommTelnet; kCommNone when the drop file was a DOOR.SYS) and its handle.
extern int32_t CommType;
extern int32_t CommHandle;
inline constexpr int32_t kCommNone = -1;
inline constexpr int32_t kCommLocal = 0;
inline constexpr int32_t kCommSerial = 1;
inline constexpr int32_t kCommTelnet = 2;

// Program and node identity.
extern Str<3> NodeNumber;
extern Str<4096> ProgramDir;  // with its trailing "/"; as long as a Linux path
extern Str<5> ErrorLogBase;

// Options and environment.
extern bool DebugOn;
extern bool OutputBuffered;
extern Str<45> RasemDir;
extern bool ExtendedInfo;
extern bool ShowDoorInfo;
extern bool FileSharing;
extern Str<4096> DropPath;  // /P: the drop file's folder or the file itself; empty: the current directory
extern bool Utf8Caller;      // /UTF8: the caller's stream is UTF-8
extern Str<20> StartDate;
extern Str<10> StartTime;

// Hooks.
extern Hook ExitHook;
extern Hook MinuteHook;
extern Hook LowTimeHook;
extern Hook TickHook;

// The program's arguments, as the door was started with them.
extern int ArgCount;
extern char** ArgValues;

// Does nothing: the start value of every hook.
inline void NoHook() {}
