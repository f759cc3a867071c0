// The drop-file reader: DOOR.SYS in the GAP/PCBoard, RemoteAccess 2.00 and
// RemoteAccess 1.11 layouts, and DOOR32.SYS.
#include "door/session/dropfile.h"

#include <cstdint>
#include <string>
#include <vector>

#include "door/console/fossil.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/base/droplayouts.h"
#include "door/session/startup.h"
#include "door/base/termination.h"
#include "door/base/text.h"
#include "door/sysop/statusline.h"

namespace {

enum class Layout { kGap, kRa200, kRa111, kDoor32, kDorinfo, kChain };

constexpr const char* kDoorSys = "door.sys";
constexpr const char* kDoor32Sys = "door32.sys";
constexpr const char* kChainTxt = "chain.txt";
// The most minutes a caller can have: a larger number in the file counts as this.
constexpr int32_t kMostMinutes = 32767;

// The layout a first line of DOOR.SYS announces.
Layout LayoutOf(const std::string& first) {
  if (first.size() >= 5 && first[4] == ':') return Layout::kGap;
  if (first.size() == 4 && first.compare(0, 3, "COM") == 0) return Layout::kRa200;
  return Layout::kRa111;
}

// A line converted to a number, 0 when it is no number.
int32_t NumberOf(const std::string& line) {
  int err = 0;
  return ValInteger(line, err);
}

// A number kept as a signed 16-bit value.
int16_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Minutes left as the door keeps them: above 32767 counts as 32767, and
// the rest wraps to 16 bits like every other number of the file.
int16_t MinutesOf(int32_t value) {
  return value > kMostMinutes ? int16_t{kMostMinutes} : Low16(value);
}

// The port from a serial port number counted from 1, kept in 8 bits (unsigned: n may be the
// lowest).
uint8_t PortOf(int32_t n) { return static_cast<uint8_t>(static_cast<uint32_t>(n) - 1u); }

// Port, line and caller of the GAP/PCBoard layout.
void ReadGap(const std::vector<std::string>& line) {
  Door.UserName = ProperName(line[10]);
  if (line[1].find("COM0:") != std::string::npos) {
    Door.LocalMode = true;
  } else {
    std::string port = line[1].size() > 3 ? line[1].substr(3) : std::string();
    std::string::size_type colon = port.find(':');
    if (colon != std::string::npos) port.erase(colon);
    Door.ComPort = PortOf(NumberOf(port));
    Door.LocalMode = false;
  }
  Door.BaudText = line[5] + " BAUD,N,8,1";
  Door.TimeLeft = MinutesOf(NumberOf(line[19]));
  Door.AnsiMode = line[20].compare(0, 2, "GR") == 0;
  Door.UserLocation = line[11];
  Door.SecurityLevel = Low16(NumberOf(line[15]));
}

// Port, line and caller of the RemoteAccess 2.00 layout.
void ReadRa200(const std::vector<std::string>& line) {
  Door.LocalMode = false;
  Door.UserName = line[10];
  DebugLog("Port : |" + line[1] + "|");
  int32_t n = NumberOf(line[1].substr(3, 1));
  if (n == 0) Door.LocalMode = true;
  Door.ComPort = PortOf(n);
  if (Door.LocalMode) DebugLog("Local Mode");
  Door.BaudText = line[2] + " BAUD,N,8,1";
  int err = 0;
  Door.TimeLeft = MinutesOf(ValInteger(line[19], err));
  DebugLog("Err  : " + NumberText(err));
  Door.AnsiMode = line[20].compare(0, 2, "GR") == 0;
  Door.UserLocation = line[11];
  Door.SecurityLevel = Low16(NumberOf(line[15]));
}

// Port, line and caller of the RemoteAccess 1.11 layout.
void ReadRa111(const std::vector<std::string>& line) {
  Door.LocalMode = false;
  Door.UserName = ProperName(line[1]);
  DebugLog("Port : |" + line[2] + "|");
  int err = 0;
  int32_t n = ValInteger(line[2], err);
  if (err != 0) DebugLog("Error Converting Port Number : " + NumberText(err));
  if (n == 0)
    Door.LocalMode = true;
  else
    Door.ComPort = PortOf(n);
  if (Door.LocalMode) DebugLog("Local Mode");
  Door.BaudText = line[3] + " BAUD,N,8,1";
  Door.TimeLeft = MinutesOf(NumberOf(line[4]));
  Door.AnsiMode = line[5].compare(0, 1, "G") == 0;
  Door.UserLocation = "Unknown";
  Door.SecurityLevel = 0;
}

// The caller and the line of a DOOR32.SYS: comm type (0 local, 1 serial,
// 2 telnet), handle, baud rate, BBS name, user number, real name, handle,
// security level, minutes left, emulation (0 ASCII, 1 and above ANSI), node.
void ReadDoor32(const std::vector<std::string>& line) {
  int err = 0;
  Door.CommType = ValInteger(line[1], err);
  if (err != 0) Door.CommType = kCommUnreadable;
  Door.CommHandle = NumberOf(line[2]);
  DebugLog("Comm Type : " + NumberText(Door.CommType) +
           ", Handle : " + NumberText(Door.CommHandle));
  Door.LocalMode = Door.CommType == kCommLocal;
  if (Door.LocalMode) DebugLog("Local Mode");
  Door.ComPort = 0;
  Door.UserName = ProperName(line[6]);
  Door.BaudText = line[3] + " BAUD,N,8,1";
  Door.TimeLeft = MinutesOf(NumberOf(line[9]));
  Door.AnsiMode = NumberOf(line[10]) >= 1;
  Door.UserLocation = "Unknown";
  Door.SecurityLevel = Low16(NumberOf(line[8]));
  Door.DropNode = Cut(line[11], 3);
}

// What a DOOR32.SYS whose line the door cannot take as it says needs of the
// FOSSIL variable (typeText: its comm type line); empty when it can be taken.
std::string Door32Problem(const std::string& typeText) {
  const std::string stdio = "FOSSIL=stdio serves a caller on standard I/O";
  const std::string handle = " has handle " + NumberText(Door.CommHandle) + ": ";
  if (Door.CommType == kCommLocal)
    return Door.CommHandle == 0 ? "" : "DOOR32.SYS comm type 0 (local)" + handle + stdio;
  if (Door.CommType == kCommSerial || Door.CommType == kCommTelnet)
    return Door.CommHandle >= 0
               ? ""
               : "DOOR32.SYS comm type " + NumberText(Door.CommType) + handle + stdio +
                     ", FOSSIL=tcp:HOST:PORT one where the BBS waits for the door";
  return "DOOR32.SYS comm type '" + typeText +
         "' is none of 0, 1 and 2: FOSSIL must name the caller's line";
}

// A drop file the door cannot take as it says: the debug log, the error log
// and the local screen say which FOSSIL setting serves the caller.
void ReportDropFileProblem(const std::string& problem) {
  DebugLog(problem);
  LogReport(problem);
  if (LocalScreen.col != 1) LocalScreen.Write("\r\n");
  LocalScreen.Write(problem + "\r\n");
}

// The layout a drop file's name announces, its folder left out and any
// letter case: DOOR32.SYS, DORINFOn.DEF, CHAIN.TXT; anything else is a
// DOOR.SYS, whose first line tells its layout.
Layout LayoutOfName(const std::string& path, const std::string& first) {
  std::string::size_type slash = path.rfind('/');
  const std::string name = UpperText(slash == std::string::npos ? path : path.substr(slash + 1));
  if (name == "DOOR32.SYS") return Layout::kDoor32;
  if (name == "CHAIN.TXT") return Layout::kChain;
  if (name.size() > 11 && name.rfind("DORINFO", 0) == 0 &&
      name.compare(name.size() - 4, 4, ".DEF") == 0)
    return Layout::kDorinfo;
  return LayoutOf(first);
}

// The DORINFOn.DEF of a node: its number without leading zeros ("003": 3);
// node 1 for a node that is none.
std::string DorinfoName(const std::string& node) {
  const std::string::size_type digit = node.find_first_not_of('0');
  const std::string n = digit == std::string::npos ? std::string() : node.substr(digit);
  return "dorinfo" + (n.empty() ? std::string("1") : n) + ".def";
}

// The drop files looked for in a folder, in this order: DOOR.SYS,
// DOOR32.SYS, the node's DORINFOn.DEF, DORINFO1.DEF, CHAIN.TXT.
std::vector<std::string> SearchOrder(const std::string& node) {
  std::vector<std::string> names = {kDoorSys, kDoor32Sys, DorinfoName(node)};
  if (names.back() != "dorinfo1.def") names.push_back("dorinfo1.def");
  names.push_back(kChainTxt);
  return names;
}

// The drop file to read for a path (empty: the current directory; a folder:
// the first of the search order in it; else the file itself). Ends the
// program with code 4 when none is found; a /P path that is not there, or a
// folder without a drop file, is named in the log and on the local screen.
std::string FindDropFile(const std::string& path, const std::string& node) {
  std::string dir;
  if (!path.empty()) {
    if (!IsDirectory(path) && FileExists(path)) {
      DebugLog("Looking for " + path);
      return path;
    }
    if (!FileExists(path)) {
      DebugLog("Could not find " + path);
      Door.TerminationNote = "Drop file path not found : " + path;
      Terminate(kTermNoDropFile);
    }
    dir = CheckDirectory(path);
    DebugLog("Looking for " + dir + kDoorSys);
  }
  for (const std::string& file : SearchOrder(node)) {
    std::string name = dir + file;
    if (FileExists(name)) return name;
    DebugLog("Could not find " + name);
  }
  if (!path.empty()) Door.TerminationNote = "No drop file in : " + path;
  Terminate(kTermNoDropFile);
}

// A record of another BBS family's drop file in the door variables.
void ApplyRecord(const DropRecord& r) {
  Door.UserName = r.UserName;
  Door.UserLocation = r.UserLocation;
  Door.BaudText = r.BaudText;
  if (!r.BbsName.empty()) Door.BbsName = r.BbsName;
  if (!r.SysopName.empty()) Door.SysopName = r.SysopName;
  Door.SecurityLevel = Low16(r.SecurityLevel);
  Door.TimeLeft = MinutesOf(r.Minutes);
  Door.AnsiMode = r.AnsiMode;
  Door.LocalMode = r.LocalMode;
  Door.ComPort = r.LocalMode ? 0 : PortOf(r.Port);
  if (Door.LocalMode) DebugLog("Local Mode");
}

// The caller's line: a line the FOSSIL variable names is the caller's,
// whatever port the drop file names (port 0 included); else a DOOR32.SYS's
// telnet socket or serial descriptor is. Local mode is for a drop file
// naming port 0 when no line is named.
void SelectCallerLine() {
  if (gLine == nullptr && UseLine != nullptr &&
      (Door.CommType == kCommSerial || Door.CommType == kCommTelnet)) {
    const std::string line =
        (Door.CommType == kCommTelnet ? "socket:" : "fd:") + NumberText(Door.CommHandle);
    DebugLog("Line : " + line);
    UseLine(line);
  }
  if (gLine == nullptr || !Door.LocalMode) return;
  DebugLog("Local port, but the caller is on the FOSSIL line");
  Door.LocalMode = false;
  Door.ComPort = 0;
}

}  // namespace

// Whether a directory entry of that name (all of it, however long) exists.
bool FileExists(const std::string& name) { return EntryExists(name); }

// Read DOOR.SYS and fill the caller's door variables.
void GetDorinfo(const std::string& node, const std::string& path) {
  Door.DropNode = node;  // the whole node the door runs as (its first two characters lost a digit)
  Door.CommType = kCommNone;
  Door.CommHandle = 0;
  const std::string name = FindDropFile(path, node);

  TextReader file;
  uint16_t code = ReadTextFileThroughLink(name, file);
  if (code != kDosOk) RunError(code);
  // Lines counted from 1; line[0] stays unused.
  std::vector<std::string> line(32);
  line[1] = file.ReadLine(kMaxText);
  Layout layout = LayoutOfName(name, line[1]);
  int count = 6;
  switch (layout) {
    case Layout::kDoor32:
      DebugLog("Door32.Sys");
      count = 11;
      break;
    case Layout::kGap:
      DebugLog("Door.Sys is a GAP/PCBoard Style");
      count = 21;
      break;
    case Layout::kRa200:
      DebugLog("Door.Sys is RemoteAccess 2.00 Style");
      count = 31;
      break;
    case Layout::kRa111:
      DebugLog("Door.Sys is RemoteAccess 1.11 Style");
      count = 6;
      break;
    case Layout::kDorinfo:
      DebugLog("Dorinfo.Def");
      count = 13;
      break;
    case Layout::kChain:
      DebugLog("Chain.Txt");
      count = 31;
      break;
  }
  for (int i = 2; i <= count; ++i) line[static_cast<std::size_t>(i)] = file.ReadLine(kMaxText);

  Door.BbsName = "BBS";
  Door.SysopName = "Sysop";
  switch (layout) {
    case Layout::kGap: ReadGap(line); break;
    case Layout::kRa200: ReadRa200(line); break;
    case Layout::kRa111: ReadRa111(line); break;
    case Layout::kDoor32: ReadDoor32(line); break;
    case Layout::kDorinfo:
      ApplyRecord(ParseDorinfo({line.begin() + 1, line.begin() + 1 + count}));
      break;
    case Layout::kChain:
      ApplyRecord(ParseChainTxt({line.begin() + 1, line.begin() + 1 + count}));
      break;
  }
  DebugLog(std::string("Succesfully read ") + (layout == Layout::kDoor32    ? "Door32.Sys"
                                               : layout == Layout::kDorinfo ? "Dorinfo.Def"
                                               : layout == Layout::kChain   ? "Chain.Txt"
                                                                            : "Door.Sys"));
  const std::string problem =
      layout == Layout::kDoor32 && gLine == nullptr ? Door32Problem(line[1]) : "";
  SelectCallerLine();

  if (Door.ShowDoorInfo && Door.ExtendedInfo) DoorInfoWindow();
  if (!problem.empty()) ReportDropFileProblem(problem);
  DebugLog("Calling GetSysDir");
  DebugLog("RA200 not true...");
  DebugLog("Back from GetSysDir");
  DebugLog("Message name = ");
  DebugLog("RA200 not true...");
  if (Door.LocalMode)
    DebugLog("Comm Port : LOCAL (0)");
  else
    DebugLog("Comm Port : " + NumberText(static_cast<int32_t>(Door.ComPort) + 1));
  DebugLog("GetDorinfo completed successfully!");
  DebugLog("RA200 not true...");
  if (!Door.OutputBuffered) SetFlowControl();
  BuildStatusPages();
  DebugLog("RA200 not true...");
}
