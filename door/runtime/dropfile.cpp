// The drop-file reader: DOOR.SYS in the GAP/PCBoard, RemoteAccess 2.00 and
// RemoteAccess 1.11 layouts.
#include "door/runtime/dropfile.h"

#include <cstdint>
#include <string>
#include <vector>

#include "door/console/fossil.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/runtime/debuglog.h"
#include "door/runtime/doorvars.h"
#include "door/runtime/termination.h"
#include "door/runtime/text.h"
#include "door/sysop/statusline.h"

namespace {

enum class Layout { kGap, kRa200, kRa111 };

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

// The port from a serial port number counted from 1, kept in 8 bits (unsigned: n may be the lowest).
uint8_t PortOf(int32_t n) { return static_cast<uint8_t>(static_cast<uint32_t>(n) - 1u); }

// Port, line and caller of the GAP/PCBoard layout.
void ReadGap(const std::vector<std::string>& line) {
  UserName = ProperName(line[10]);
  if (line[1].find("COM0:") != std::string::npos) {
    LocalMode = true;
  } else {
    std::string port = line[1].size() > 3 ? line[1].substr(3) : std::string();
    std::string::size_type colon = port.find(':');
    if (colon != std::string::npos) port.erase(colon);
    ComPort = PortOf(NumberOf(port));
    LocalMode = false;
  }
  BaudText = line[5] + " BAUD,N,8,1";
  TimeLeft = Low16(NumberOf(line[19]));
  AnsiMode = line[20].compare(0, 2, "GR") == 0;
  UserLocation = line[11];
  SecurityLevel = Low16(NumberOf(line[15]));
}

// Port, line and caller of the RemoteAccess 2.00 layout.
void ReadRa200(const std::vector<std::string>& line) {
  LocalMode = false;
  UserName = line[10];
  DebugLog("Port : |" + line[1] + "|");
  int32_t n = NumberOf(line[1].substr(3, 1));
  if (n == 0) LocalMode = true;
  ComPort = PortOf(n);
  if (LocalMode) DebugLog("Local Mode");
  BaudText = line[2] + " BAUD,N,8,1";
  int err = 0;
  TimeLeft = Low16(ValInteger(line[19], err));
  DebugLog("Err  : " + NumberText(err));
  AnsiMode = line[20].compare(0, 2, "GR") == 0;
  UserLocation = line[11];
  SecurityLevel = Low16(NumberOf(line[15]));
}

// Port, line and caller of the RemoteAccess 1.11 layout.
void ReadRa111(const std::vector<std::string>& line) {
  LocalMode = false;
  UserName = ProperName(line[1]);
  DebugLog("Port : |" + line[2] + "|");
  int err = 0;
  int32_t n = ValInteger(line[2], err);
  if (err != 0) DebugLog("Error Converting Port Number : " + NumberText(err));
  if (n == 0) LocalMode = true;
  else ComPort = PortOf(n);
  if (LocalMode) DebugLog("Local Mode");
  BaudText = line[3] + " BAUD,N,8,1";
  TimeLeft = Low16(NumberOf(line[4]));
  AnsiMode = line[5].compare(0, 1, "G") == 0;
  UserLocation = "Unknown";
  SecurityLevel = 0;
}

}  // namespace

// Whether a directory entry of that name (all of it, however long) exists.
bool FileExists(const std::string& name) { return EntryExists(name); }

// Read DOOR.SYS and fill the caller's door variables.
void GetDorinfo(const std::string& node, const std::string& path) {
  DropNode = Cut(node, 2);
  std::string name = "door.sys";
  if (!path.empty()) {
    name = CheckDirectory(Cut(path, kMaxText)) + name;
    DebugLog("Looking for " + name);
  }
  if (!FileExists(name)) {
    DebugLog("Could not find " + name);
    Terminate(kTermNoDropFile);
  }

  TextFile file;
  uint16_t code = file.OpenRead(name);
  if (code != kDosOk) RunError(code);
  // Lines counted from 1; line[0] stays unused.
  std::vector<std::string> line(32);
  line[1] = file.ReadLine(kMaxText);
  Layout layout = LayoutOf(line[1]);
  int count = 6;
  switch (layout) {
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
  }
  for (int i = 2; i <= count; ++i) line[static_cast<std::size_t>(i)] = file.ReadLine(kMaxText);

  BbsName = "BBS";
  SysopName = "Sysop";
  switch (layout) {
    case Layout::kGap:
      ReadGap(line);
      break;
    case Layout::kRa200:
      ReadRa200(line);
      break;
    case Layout::kRa111:
      ReadRa111(line);
      break;
  }
  if (!file.Close()) RunError(kIoReadError);
  DebugLog("Succesfully read Door.Sys");

  if (ShowDoorInfo && ExtendedInfo) DoorInfoWindow();
  DebugLog("Calling GetSysDir");
  DebugLog("RA200 not true...");
  DebugLog("Back from GetSysDir");
  DebugLog("Message name = ");
  DebugLog("RA200 not true...");
  if (LocalMode)
    DebugLog("Comm Port : LOCAL (0)");
  else
    DebugLog("Comm Port : " + NumberText(static_cast<int32_t>(ComPort) + 1));
  DebugLog("GetDorinfo completed successfully!");
  DebugLog("RA200 not true...");
  if (!OutputBuffered) SetFlowControl();
  BuildStatusPages();
  DebugLog("RA200 not true...");
}
