// The door layer's start-up, its configuration from the command line and the
// environment, and the door variables.
#include <string>

#include "door/console/ansi.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/console/utf8.h"
#include "door/console/video.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/runtime/debuglog.h"
#include "door/runtime/doorvars.h"
#include "door/runtime/startup.h"
#include "door/runtime/termination.h"
#include "door/sysop/chat.h"
#include "door/sysop/statusline.h"
#include "door/sysop/window.h"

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
uint8_t DropFileKind = 0;
Str<20> ProgramName;
int32_t CommType = kCommNone;
int32_t CommHandle = 0;

Str<3> NodeNumber = "001";
Str<4096> ProgramDir;
Str<5> ErrorLogBase = "DEBUG";

bool DebugOn = false;
bool OutputBuffered = false;
Str<45> RasemDir;
bool ExtendedInfo = true;
bool ShowDoorInfo = true;
bool FileSharing = false;
Str<4096> DropPath;
bool Utf8Caller = false;
Str<20> StartDate;
Str<10> StartTime;

Hook ExitHook = NoHook;
Hook MinuteHook = NoHook;
Hook LowTimeHook = NoHook;
Hook TickHook = NoHook;

int ArgCount = 0;
char** ArgValues = nullptr;

namespace {
void (*doorMain)() = nullptr;

// The directory of the program as it was started, with a trailing "/".
std::string ProgramDirectory() {
  std::string path = ArgCount > 0 && ArgValues[0] != nullptr ? ArgValues[0] : "";
  if (path.find('/') == std::string::npos) {
    path = ExecutablePath();
  } else if (path[0] != '/') {
    const std::string cwd = CurrentDirectory();
    if (!cwd.empty()) path = cwd + "/" + path;
  }
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The start-up of every layer, then the door program.
void DoorBody() {
  InitUtilityUnit();
  AnsiReset();
  InitDoorUnit();
  doorMain();
}
}  // namespace

// Start values of the utility layer.
void InitUtilityUnit() {
  DebugOn = false;
  ErrorLogBase = "DEBUG";
  BbsName = "";
  SysopName = "";
  NodeNumber = "001";
  ProgramDir = ProgramDirectory();
}

// The door core's start-up.
void InitDoorUnit() {
  ClearDetection();
  // File-open mode read/write, deny none: Linux files are always shared so.
  DropNode = "1";
  NodeNumber = "001";
  ReadCommandLine();
  GetEnvironment();
  InitVideo();
  DetectMultitasker();
  InitREDodi();
  DebugLog("REDodi Unit Initialization Complete");
}

// The switches of the command line: node, debug, the drop file's path and
// the UTF-8 caller.
void ReadCommandLine() {
  NodeNumber = "001";
  for (int i = 1; i < ArgCount; ++i) {
    std::string p = ArgValues[i];
    if (p.rfind("/n", 0) == 0 || p.rfind("/N", 0) == 0)
      GetThisNode(i);
    else if (p == "/debug" || p == "/DEBUG")
      DebugOn = true;
    else if (p.rfind("/p", 0) == 0 || p.rfind("/P", 0) == 0)
      DropPath = p.substr(2);
    else if (UpperText(p) == "/UTF8")
      Utf8Caller = true;
  }
}

// The node number of the switch at index. The node names the log files, so
// a text that is not digits only is ignored and the node stays as it was.
void GetThisNode(int index) {
  const std::string text = std::string(ArgValues[index]).substr(2);
  if (text.find_first_not_of("0123456789") != std::string::npos) {
    DebugLog("GetThisNode ignored, not a node number : " + text);
    return;
  }
  std::string n = text.substr(0, 3);
  if (n.size() == 1) n = "0" + n;
  if (n.size() == 2) n = "0" + n;
  NodeNumber = n;
  DebugLog("GetThisNode = " + NodeNumber);
}

// The environment variables.
void GetEnvironment() {
  DebugOn = UpperText(GetEnvVar("KV_DEBUG").value_or("")) == "ON";
  DebugLog("GetEnvironment Begin");
  OutputBuffered = false;
  std::string out = Cut(GetEnvVar("OUTBUFF").value_or(""), 12);
  if (!out.empty() && UpperText(out) == "ON") OutputBuffered = true;
  RasemDir = CheckDirectory(Cut(GetEnvVar("RASEM").value_or(""), 45));
  if (RasemDir == "/") RasemDir = "";
  DebugLog("GetEnvironment End");
}

// Start values of the door variables, the exit procedure and file sharing.
void InitREDodi() {
  DebugLog("InitREDodi Begin");
  ErrorLogBase = "ERROR";
  for (int i = 0; i < 10; ++i) {
    StatusTopLines[i] = "";
    StatusBottomLines[i] = "";
  }
  StatusPage = 1;
  ShowDoorInfo = true;
  ProgramName = "";
  ExplodeDelay = 100;
  TimeLeft = 5;
  LastMinuteStamp = 0;
  LastSlot = 0;
  AnsiMode = false;
  LocalMode = true;
  StatusLineOn = false;
  ExtendedInfo = true;
  DropFileKind = 0;
  CurBack = 0;
  CurFore = 15;
  CurBlink = 0;
  FossilActive = false;
  ComPort = 0;
  InactivityLimit = 5;
  InactivityLeft = 5;
  Snoop = true;
  ExtendedKey = false;
  StartDate = DateText();
  StartTime = ClockText();
  SysopKeysOn = false;
  UserKeysOn = false;
  ExitHook = NoHook;
  LowTimeHook = NoHook;
  MinuteHook = NoHook;
  TickHook = NoHook;
  IdleProc = TimeSlice;
  SavedExitProc = ExitProc;
  ExitProc = DoorExitProc;
  if (DosVersion().major > 2) {
    FileSharing = CheckFileSharing();
    SetShareRetry(10, 8);
  }
  if (DebugOn) {
    LocalWriteLine(0, 15, 0, "Debugging Log enabled - DEBUG" + NodeNumber + ".KVD");
    gClock->Pause(2000);
  }
  DebugLog("InitREDodi End");
}

// Linux shares files between processes as SHARE did.
bool CheckFileSharing() { return true; }

// Linux has no sharing retry count to set; opens never fail for sharing.
void SetShareRetry(uint16_t, uint16_t) {}

// The directory with one trailing "/"; ends the program when it cannot be entered.
std::string CheckDirectory(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p.back() == '/') p.pop_back();
  if (CurrentDirectory().empty()) Terminate(kTermDirectory);
  if (!p.empty() && !EnterableDirectory(p)) DirectoryError(p);
  return p + "/";
}

// Report a directory that cannot be entered and end the program.
void DirectoryError(const std::string& path) {
  WriteLine(0, 15, 0, "A Directory Change error has occured trying to locate");
  WriteLine(0, 10, 0, path);
  gClock->Pause(2000);
  DebugLog("Error Locating : " + path);
  if (DebugOn) gClock->Pause(2000);
  Terminate(kTermDirectory);
}

// Every variable of the door layer back to its value at program load.
void LoadDoorState() {
  UserName = "";
  UserLocation = "";
  SecurityLevel = 0;
  TimeLeft = 5;
  AnsiMode = false;
  LocalMode = true;
  ComPort = 0;
  BaudText = "";
  BbsName = "";
  SysopName = "";
  DropNode = "1";
  DropFileKind = 0;
  ProgramName = "";
  CommType = kCommNone;
  CommHandle = 0;
  NodeNumber = "001";
  ProgramDir = "";
  ErrorLogBase = "DEBUG";
  DebugOn = false;
  OutputBuffered = false;
  RasemDir = "";
  ExtendedInfo = true;
  ShowDoorInfo = true;
  FileSharing = false;
  DropPath = "";
  Utf8Caller = false;
  StartDate = "";
  StartTime = "";
  ExitHook = NoHook;
  MinuteHook = NoHook;
  LowTimeHook = NoHook;
  TickHook = NoHook;
  IdleProc = TimeSlice;
  ExitProc = nullptr;
  SavedExitProc = nullptr;
  ClearScreenHook = NoHook;
  ExplodeDelay = 100;
  LocalScreen.Reset();
  LoadOutputState();
  LoadFossilState();
  LoadUtf8State();
  LoadAnsiState();
  LoadKeyState();
  LoadStatusState();
  LoadChatState();
  ClearDetection();
  RegisterConsoleHooks();
  RegisterStatusLineHooks();
}

// Run a door program from load to exit.
int RunDoor(int argc, char** argv, void (*main)()) {
  ArgCount = argc;
  ArgValues = argv;
  LoadDoorState();
  doorMain = main;
  return RunProgram(DoorBody);
}
