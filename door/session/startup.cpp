// The door layer's start-up, its configuration from the command line and the
// environment, and the door variables.
#include <string>

#include "door/console/console.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/session/startup.h"
#include "door/base/termination.h"
#include "door/sysop/sysop.h"

namespace {
void (*doorMain)() = nullptr;

// The start values, for the start-up steps that set a variable back to its own.
const DoorVars kDoorStart;
const ConsoleState kConsoleStart;

// The directory of the program as it was started, with a trailing "/".
std::string ProgramDirectory() {
  std::string path = Door.ArgCount > 0 && Door.ArgValues[0] != nullptr ? Door.ArgValues[0] : "";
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
  Door.DebugOn = kDoorStart.DebugOn;
  Door.ErrorLogBase = kDoorStart.ErrorLogBase;
  Door.BbsName = kDoorStart.BbsName;
  Door.SysopName = kDoorStart.SysopName;
  Door.NodeNumber = kDoorStart.NodeNumber;
  Door.ProgramDir = ProgramDirectory();
}

// The door core's start-up.
void InitDoorUnit() {
  ClearDetection();
  // File-open mode read/write, deny none: Linux files are always shared so.
  Door.DropNode = kDoorStart.DropNode;
  Door.NodeNumber = kDoorStart.NodeNumber;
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
  Door.NodeNumber = kDoorStart.NodeNumber;
  for (int i = 1; i < Door.ArgCount; ++i) {
    std::string p = Door.ArgValues[i];
    if (p.rfind("/n", 0) == 0 || p.rfind("/N", 0) == 0)
      GetThisNode(i);
    else if (p == "/debug" || p == "/DEBUG")
      Door.DebugOn = true;
    else if (p.rfind("/p", 0) == 0 || p.rfind("/P", 0) == 0)
      Door.DropPath = p.substr(2);
    else if (UpperText(p) == "/UTF8")
      Door.Utf8Caller = true;
    else if (UpperText(p) == "/UTF8:AUTO")
      Door.Utf8Auto = true;
  }
}

// The node number of the switch at index. The node names the log files, so
// a text that is not digits only is ignored and the node stays as it was.
void GetThisNode(int index) {
  const std::string text = std::string(Door.ArgValues[index]).substr(2);
  if (text.find_first_not_of("0123456789") != std::string::npos) {
    DebugLog("GetThisNode ignored, not a node number : " + text);
    return;
  }
  std::string n = text.substr(0, 3);
  if (n.size() == 1) n = "0" + n;
  if (n.size() == 2) n = "0" + n;
  Door.NodeNumber = n;
  DebugLog("GetThisNode = " + Door.NodeNumber);
}

// The environment variables.
void GetEnvironment() {
  Door.DebugOn = UpperText(GetEnvVar("KV_DEBUG").value_or("")) == "ON";
  DebugLog("GetEnvironment Begin");
  Door.OutputBuffered = kDoorStart.OutputBuffered;
  std::string out = Cut(GetEnvVar("OUTBUFF").value_or(""), 12);
  if (!out.empty() && UpperText(out) == "ON") Door.OutputBuffered = true;
  Door.RasemDir = CheckDirectory(Cut(GetEnvVar("RASEM").value_or(""), 45));
  if (Door.RasemDir == "/") Door.RasemDir = "";
  DebugLog("GetEnvironment End");
}

// Start values of the door variables, the exit procedure and file sharing.
void InitREDodi() {
  DebugLog("InitREDodi Begin");
  Door.ErrorLogBase = "ERROR";
  static_cast<StatusVars&>(Sysop) = {};
  static_cast<WindowVars&>(Sysop) = {};
  Door.ShowDoorInfo = kDoorStart.ShowDoorInfo;
  Door.ProgramName = kDoorStart.ProgramName;
  Door.TimeLeft = kDoorStart.TimeLeft;
  Console.LastMinuteStamp = kConsoleStart.LastMinuteStamp;
  Console.LastSlot = kConsoleStart.LastSlot;
  Door.AnsiMode = kDoorStart.AnsiMode;
  Door.LocalMode = kDoorStart.LocalMode;
  Door.ExtendedInfo = kDoorStart.ExtendedInfo;
  Console.CurBack = kConsoleStart.CurBack;
  Console.CurFore = kConsoleStart.CurFore;
  Console.CurBlink = kConsoleStart.CurBlink;
  Console.FossilActive = kConsoleStart.FossilActive;
  Door.ComPort = kDoorStart.ComPort;
  Console.InactivityLimit = kConsoleStart.InactivityLimit;
  Console.InactivityLeft = kConsoleStart.InactivityLeft;
  Console.Snoop = kConsoleStart.Snoop;
  Console.ExtendedKey = kConsoleStart.ExtendedKey;
  Door.StartDate = DateText();
  Door.StartTime = ClockText();
  Console.SysopKeysOn = kConsoleStart.SysopKeysOn;
  Console.UserKeysOn = kConsoleStart.UserKeysOn;
  Door.ExitHook = kDoorStart.ExitHook;
  Door.LowTimeHook = kDoorStart.LowTimeHook;
  Door.MinuteHook = kDoorStart.MinuteHook;
  Door.TickHook = kDoorStart.TickHook;
  Console.IdleProc = kConsoleStart.IdleProc;
  Door.SavedExitProc = ExitProc;
  ExitProc = DoorExitProc;
  if (DosVersion().major > 2) SetShareRetry(10, 8);
  if (Door.DebugOn) {
    LocalWriteLine(0, 15, 0, "Debugging Log enabled - DEBUG" + Door.NodeNumber + ".KVD");
    gClock->Pause(2000);
  }
  DebugLog("InitREDodi End");
}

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
  if (Door.DebugOn) gClock->Pause(2000);
  Terminate(kTermDirectory);
}

// Every variable of the door layer back to its value at program load; then
// the higher layers register their hooks in the lower ones.
void LoadDoorState() {
  Door = {};
  Console = {};
  Sysop = {};
  LocalScreen.Reset();
  RegisterConsoleHooks();
  RegisterStatusLineHooks();
}

// Run a door program from load to exit.
int RunDoor(int argc, char** argv, void (*main)()) {
  LoadDoorState();
  Door.ArgCount = argc;
  Door.ArgValues = argv;
  doorMain = main;
  return RunProgram(DoorBody);
}
