// The door variables: the program-wide state of the door layer that the
// console, the sysop screen, the drop-file reader, the exit routine and the
// game share; the hooks; and the door layer's start-up.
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
extern Hook IdleProc;

// The program's arguments, as the door was started with them.
extern int ArgCount;
extern char** ArgValues;

// Does nothing: the start value of every hook.
void NoHook();
// Gives the processor back while a key wait goes on: blocks until input
// arrives or the next 5-second slot of the clock begins.
void TimeSlice();

// Start-up of the door layer, in the order of DoorStartup.
void InitUtilityUnit();
void InitDoorUnit();
void ReadCommandLine();
void GetThisNode(int index);
void GetEnvironment();
void InitREDodi();
bool CheckFileSharing();
void SetShareRetry(uint16_t delay, uint16_t retries);
std::string CheckDirectory(const std::string& path);
[[noreturn]] void DirectoryError(const std::string& path);

// Every variable of the door layer back to its value at program load (the
// program is loaded once; tests run it many times in one process).
void LoadDoorState();

// Run a door program: load state, the start-up of every layer in order, then
// main, all inside the termination mechanism. Returns the exit code.
int RunDoor(int argc, char** argv, void (*main)());
