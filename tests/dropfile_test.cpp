// The drop-file reader: the three DOOR.SYS layouts, DOOR32.SYS, line ends,
// file names, the drop file's path, a missing file and the debug lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "door/platform/exitchain.h"
#include "door/base/doorvars.h"
#include "door/session/dropfile.h"
#include "door/base/termination.h"
#include "tests/harness.h"

namespace {

// The caller's door variables after the reader ran.
struct Caller {
  std::string name, location, baud, bbs, sysop, node;
  int16_t security = -1, minutes = -1;
  bool ansi = false, local = false;
  uint8_t port = 0;
  int32_t commType = kCommNone, handle = 0;
  bool operator==(const Caller&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Caller& c) {
  return os << "{name '" << c.name << "' location '" << c.location << "' baud '" << c.baud
            << "' security " << c.security << " minutes " << c.minutes << " ansi " << c.ansi
            << " local " << c.local << " port " << int{c.port} << " node '" << c.node << "' comm "
            << c.commType << " handle " << c.handle << "}";
}

// A drop file: its lines counted from 1, each changed line given.
std::string Lines(int count, std::vector<std::string> base,
                  const std::map<int, std::string>& change, const char* end = "\r\n") {
  base.resize(static_cast<size_t>(count));
  for (const auto& [n, text] : change) base[static_cast<size_t>(n - 1)] = text;
  std::string out;
  for (const auto& l : base) out += l + end;
  return out;
}

std::string Gap(const std::map<int, std::string>& change = {}, const char* end = "\r\n") {
  return Lines(21, {"COM1:",       "2400",     "8",        "1",      "2400",
                    "Y",           "Y",        "Y",        "Y",      "JOHN MCDONALD-SMITH",
                    "SPRINGFIELD", "555-1212", "555-1212", "NOPASS", "10",
                    "1",           "12/21/26", "3600",     "60",     "GR",
                    "24"},
               change, end);
}

std::string Ra200(const std::map<int, std::string>& change = {}) {
  return Lines(
      31,
      {"COM1",   "19200", "8",   "1",  "Y",  "Y", "Y",        "Y",    "Y",  "JOHN MCDONALD-SMITH",
       "Ottawa", "555",   "555", "PW", "20", "3", "01/01/26", "2700", "45", "GR",
       "24"},
      change);
}

std::string Ra111(const std::map<int, std::string>& change = {}) {
  return Lines(6, {"JOHN SMITH", "2", "9600", "30", "G", "x"}, change);
}

std::string Door32(const std::map<int, std::string>& change = {}, const char* end = "\r\n") {
  return Lines(11,
               {"2", "7", "38400", "Test BBS 1.0", "12", "JOHN MCDONALD-SMITH", "Johnny", "50",
                "90", "1", "3"},
               change, end);
}

// Runs the reader as the game calls it, the drop file written under that
// name (none when the name is empty), with that path; withLine: a line is
// installed, as the FOSSIL variable installs one.
Caller Read(DoorHarness& h, const std::string& text, const std::string& fileName = "DOOR.SYS",
            int* exit = nullptr, const std::string& path = "", bool withLine = false) {
  if (!fileName.empty()) h.WriteFile(fileName, text);
  Caller c;
  int code = h.RunMain(
      [&] {
        Door.ExitHook = Trapexit;
        GetDorinfo(Door.NodeNumber, path);
        c = {Door.UserName, Door.UserLocation,  Door.BaudText,  Door.BbsName,  Door.SysopName,
             Door.DropNode, Door.SecurityLevel, Door.TimeLeft,  Door.AnsiMode, Door.LocalMode,
             Door.ComPort,  Door.CommType,      Door.CommHandle};
      },
      {}, withLine);
  if (exit != nullptr) *exit = code;
  return c;
}

struct LayoutCase {
  const char* what;
  std::string file;
  Caller want;
};

Caller Want(std::string name, std::string location, std::string baud, int16_t security,
            int16_t minutes, bool ansi, bool local, uint8_t port) {
  // The window's node is the whole node text the door runs as (here 001).
  return {name, location, baud, "BBS", "Sysop", "001", security, minutes, ansi, local, port};
}

TEST(DropFile, TheThreeLayouts) {
  const std::string gapBaud = "2400 BAUD,N,8,1";
  const std::string name = "John Mcdonald-Smith";
  // clang-format off
  const LayoutCase cases[] = {
      {"gap", Gap(), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, false, 0)},
      {"gap com0", Gap({{1, "COM0:"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, true, 0)},
      {"gap com2", Gap({{1, "COM2:"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, false, 1)},
      {"gap com0 later", Gap({{1, "COM1: COM0:"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, true, 0)},
      {"gap bad port", Gap({{1, "COMX:"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, false, 255)},
      {"gap minutes space", Gap({{19, "30 "}}), Want(name, "SPRINGFIELD", gapBaud, 10, 0, true, false, 0)},
      {"gap minutes 30", Gap({{19, "30"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 30, true, false, 0)},
      // Minutes above 32767 count as 32767; the security level wraps.
      {"gap most minutes", Gap({{19, "99999"}, {15, "70000"}}),
       Want(name, "SPRINGFIELD", gapBaud, 4464, 32767, true, false, 0)},
      {"gap minutes edge", Gap({{19, "32767"}, {15, "-5"}}),
       Want(name, "SPRINGFIELD", gapBaud, -5, 32767, true, false, 0)},
      {"gap negative minutes", Gap({{19, "-70000"}}),
       Want(name, "SPRINGFIELD", gapBaud, 10, -4464, true, false, 0)},
      {"gap NG", Gap({{20, "NG"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, false, false, 0)},
      {"gap 7E", Gap({{20, "7E"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, false, false, 0)},
      {"gap space GR", Gap({{20, " GR"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, false, false, 0)},
      {"gap GRX", Gap({{20, "GRX"}}), Want(name, "SPRINGFIELD", gapBaud, 10, 60, true, false, 0)},
      {"gap long name", Gap({{10, std::string(40, 'A')}}),
       Want("A" + std::string(34, 'a'), "SPRINGFIELD", gapBaud, 10, 60, true, false, 0)},
      {"gap short file", "COM1:\r\n", Want("", "", " BAUD,N,8,1", 0, 0, false, false, 0)},
      // COM10: has "0" as its fifth character: the RemoteAccess 1.11 layout.
      {"com10", Gap({{1, "COM10:"}}), Want("Com10:", "Unknown", "8 BAUD,N,8,1", 0, 1, false, false, 95)},
      {"ra200", Ra200(), Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 45, true, false, 0)},
      {"ra200 com0", Ra200({{1, "COM0"}}),
       Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 45, true, true, 255)},
      {"ra200 com3", Ra200({{1, "COM3"}}),
       Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 45, true, false, 2)},
      {"ra200 bad port", Ra200({{1, "COMX"}}),
       Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 45, true, true, 255)},
      // Five characters: neither GAP/PCBoard nor RemoteAccess 2.00.
      {"com1 space", Ra200({{1, "COM1 "}}), Want("Com1 ", "Unknown", "8 BAUD,N,8,1", 0, 1, false, false, 255)},
      {"ra111", Ra111(), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1)},
      {"ra111 local", Ra111({{2, "0"}}), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, true, 0)},
      {"ra111 bad port", Ra111({{2, "2x"}}), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, true, 0)},
      {"ra200 most minutes", Ra200({{19, "40000"}}),
       Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 32767, true, false, 0)},
      {"ra111 most minutes", Ra111({{4, "2147483647"}}),
       Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 32767, true, false, 1)},
      {"ra111 GR", Ra111({{5, "GR"}}), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1)},
      {"ra111 g", Ra111({{5, "g"}}), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, false, false, 1)},
      {"ra111 accents", Ra111({{1, "\x90L\x9A\x99 \x82MILE"}}),
       Want("\x90l\x81\x94 \x90mile", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1)},
      // The port keeps the low 8 bits of n - 1, also at the ends of the conversion.
      {"ra111 port 256", Ra111({{2, "256"}}), Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 255)},
      {"ra111 lowest port", Ra111({{2, "-2147483648"}}),
       Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 255)},
      // Shorter than five characters: never GAP/PCBoard; four beginning with COM is 2.00.
      {"com colon", Ra200({{1, "COM:"}}),
       Want("JOHN MCDONALD-SMITH", "Ottawa", "19200 BAUD,N,8,1", 20, 45, true, true, 255)},
      {"short colon", Ra111({{1, "CO:"}}), Want("Co:", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1)},
  };
  // clang-format on
  for (const auto& c : cases) {
    DoorHarness h;
    int exit = -1;
    EXPECT_EQ(Read(h, c.file, "DOOR.SYS", &exit), c.want) << c.what;
    EXPECT_EQ(exit, 0) << c.what;
  }
}

// A DOOR32.SYS case: the caller's variables, then its comm type and handle.
Caller Want32(std::string name, std::string baud, int16_t security, int16_t minutes, bool ansi,
              bool local, std::string node, int32_t type, int32_t handle) {
  Caller c = Want(name, "Unknown", baud, security, minutes, ansi, local, 0);
  c.node = node;
  c.commType = type;
  c.handle = handle;
  return c;
}

TEST(DropFile, Door32) {
  const std::string name = "John Mcdonald-Smith";
  const std::string baud = "38400 BAUD,N,8,1";
  const LayoutCase cases[] = {
      {"telnet", Door32(), Want32(name, baud, 50, 90, true, false, "3", kCommTelnet, 7)},
      {"serial", Door32({{1, "1"}, {2, "4"}}),
       Want32(name, baud, 50, 90, true, false, "3", kCommSerial, 4)},
      {"local", Door32({{1, "0"}, {2, "0"}}),
       Want32(name, baud, 50, 90, true, true, "3", kCommLocal, 0)},
      // An unknown comm type is no local call: the door finds it no line.
      {"unknown type", Door32({{1, "3"}}), Want32(name, baud, 50, 90, true, false, "3", 3, 7)},
      {"ascii", Door32({{10, "0"}}), Want32(name, baud, 50, 90, false, false, "3", kCommTelnet, 7)},
      {"rip", Door32({{10, "3"}}), Want32(name, baud, 50, 90, true, false, "3", kCommTelnet, 7)},
      {"lf only", Door32({}, "\n"), Want32(name, baud, 50, 90, true, false, "3", kCommTelnet, 7)},
      {"most minutes", Door32({{9, "99999"}}),
       Want32(name, baud, 50, 32767, true, false, "3", kCommTelnet, 7)},
      {"large handle", Door32({{2, "2147483647"}, {11, "1234"}}),
       Want32(name, baud, 50, 90, true, false, "123", kCommTelnet, 2147483647)},
      // Bad numbers are 0, as in DOOR.SYS, but a comm type that is no
      // number (or too large for one) is no local call: the door finds it no line.
      {"bad numbers", Door32({{1, "2x"}, {2, "7 "}, {8, "hi"}, {9, "90 "}, {10, "ANSI"}}),
       Want32(name, baud, 0, 0, false, false, "3", kCommUnreadable, 0)},
      {"overflow type", Door32({{1, "4294967297"}}),
       Want32(name, baud, 50, 90, true, false, "3", kCommUnreadable, 7)},
      {"type past 32 bits", Door32({{1, "2147483648"}}),
       Want32(name, baud, 50, 90, true, false, "3", kCommUnreadable, 7)},
      {"short", "2\r\n7\r\n", Want32("", " BAUD,N,8,1", 0, 0, false, false, "", kCommTelnet, 7)},
      {"empty", "", Want32("", " BAUD,N,8,1", 0, 0, false, false, "", kCommUnreadable, 0)},
  };
  for (const auto& c : cases) {
    for (const char* file : {"DOOR32.SYS", "door32.sys"}) {
      DoorHarness h;
      int exit = -1;
      EXPECT_EQ(Read(h, c.file, file, &exit), c.want) << c.what << " " << file;
      EXPECT_EQ(exit, 0) << c.what;
    }
  }
}

// A line the FOSSIL variable names is the caller's whatever port the drop
// file names; without one, port 0 is local mode and any other port is not.
TEST(DropFile, ANamedLineWinsOverTheDropFilesPort) {
  struct Case {
    const char* what;
    std::string file, name;
    bool localWithoutLine;
  };
  const Case cases[] = {
      {"gap com0", Gap({{1, "COM0:"}}), "DOOR.SYS", true},
      {"gap com1", Gap(), "DOOR.SYS", false},
      {"ra200 com0", Ra200({{1, "COM0"}}), "DOOR.SYS", true},
      {"ra111 port 0", Ra111({{2, "0"}}), "DOOR.SYS", true},
      {"door32 local", Door32({{1, "0"}}), "DOOR32.SYS", true},
      {"door32 telnet", Door32(), "DOOR32.SYS", false},
  };
  for (const auto& c : cases) {
    for (bool line : {false, true}) {
      DoorHarness h;
      int exit = -1;
      EXPECT_EQ(Read(h, c.file, c.name, &exit, "", line).local, c.localWithoutLine && !line)
          << c.what << (line ? " with a line" : "");
      EXPECT_EQ(exit, 0);
    }
  }
}

// The line of a DOOR32.SYS: its telnet socket or serial descriptor, unless
// the FOSSIL variable named one.
TEST(DropFile, Door32NamesTheCallersLine) {
  struct Case {
    const char* what;
    std::string file, name;
    bool fossil;
    std::string line;
    bool local;
  };
  const Case cases[] = {
      {"telnet", Door32(), "DOOR32.SYS", false, "socket:7", false},
      {"serial", Door32({{1, "1"}, {2, "4"}}), "DOOR32.SYS", false, "fd:4", false},
      {"bad handle", Door32({{2, "-3"}}), "DOOR32.SYS", false, "socket:-3", false},
      {"local", Door32({{1, "0"}}), "DOOR32.SYS", false, "", true},
      {"unknown type", Door32({{1, "3"}}), "DOOR32.SYS", false, "", false},
      {"fossil wins", Door32(), "DOOR32.SYS", true, "", false},
      {"fossil and local", Door32({{1, "0"}}), "DOOR32.SYS", true, "", false},
      {"door.sys", Gap(), "DOOR.SYS", false, "", false},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    EXPECT_EQ(Read(h, c.file, c.name, nullptr, "", c.fossil).local, c.local) << c.what;
    EXPECT_EQ(h.world.usedLine, c.line) << c.what;
  }
}

// A DOOR32.SYS whose line cannot be taken as it says, and no FOSSIL line:
// the error log and the local screen name the FOSSIL setting that serves
// the caller; the call goes on as the file says. A FOSSIL line is the
// caller's, and nothing is said.
TEST(DropFile, Door32ThatCannotServeTheCallerSaysSo) {
  const std::string stdio = ": FOSSIL=stdio serves a caller on standard I/O";
  const std::string unknown = " is none of 0, 1 and 2: FOSSIL must name the caller's line";
  struct Case {
    const char* what;
    std::string file;
    bool fossil;
    std::string said;  // empty: nothing
    bool local;
  };
  const Case cases[] = {
      {"local with a handle", Door32({{1, "0"}, {2, "5"}}), false,
       "DOOR32.SYS comm type 0 (local) has handle 5" + stdio, true},
      {"telnet handle -1", Door32({{2, "-1"}}), false,
       "DOOR32.SYS comm type 2 has handle -1" + stdio +
           ", FOSSIL=tcp:HOST:PORT one where the BBS waits for the door",
       false},
      {"serial handle -1", Door32({{1, "1"}, {2, "-1"}}), false,
       "DOOR32.SYS comm type 1 has handle -1" + stdio +
           ", FOSSIL=tcp:HOST:PORT one where the BBS waits for the door",
       false},
      {"type 3", Door32({{1, "3"}}), false, "DOOR32.SYS comm type '3'" + unknown, false},
      {"overflow type", Door32({{1, "4294967297"}}), false,
       "DOOR32.SYS comm type '4294967297'" + unknown, false},
      {"no type", Door32({{1, ""}}), false, "DOOR32.SYS comm type ''" + unknown, false},
      {"local", Door32({{1, "0"}, {2, "0"}}), false, "", true},
      {"telnet", Door32(), false, "", false},
      {"handle 0", Door32({{2, "0"}}), false, "", false},
      {"fossil and local with a handle", Door32({{1, "0"}, {2, "5"}}), true, "", false},
      {"fossil and handle -1", Door32({{2, "-1"}}), true, "", false},
      {"fossil and overflow", Door32({{1, "4294967297"}}), true, "", false},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    h.WriteFile("DOOR32.SYS", c.file);
    bool local = false;
    std::string screen;
    const int exit = h.RunMain(
        [&] {
          GetDorinfo(Door.NodeNumber, "");
          local = Door.LocalMode;
          screen = h.Screen();
        },
        {}, c.fossil);
    EXPECT_EQ(local, c.local) << c.what;
    EXPECT_EQ(exit, 0) << c.what;
    if (c.said.empty()) {
      EXPECT_FALSE(h.Exists("ERROR001.ERR")) << c.what;
      EXPECT_EQ(screen.find("FOSSIL"), std::string::npos) << c.what << "\n" << screen;
      continue;
    }
    const std::string log = h.ReadFile("ERROR001.ERR");
    EXPECT_EQ(Count(log, "   " + c.said + "\r\n"), 1u) << c.what << "\n" << log;
    // The screen wraps the line at 80 columns.
    EXPECT_NE(screen.find(c.said.substr(0, 80)), std::string::npos) << c.what << "\n" << screen;
  }
}

// A DOOR32.SYS comm type that does not convert is refused as an unknown one:
// with no FOSSIL line the game ends with code 11, both reasons logged.
TEST(DropFile, UnreadableCommTypeEndsWithNoLineDriver) {
  for (const char* type : {"4294967297", "2x", "3"}) {
    DoorHarness h;
    h.InstallKit();
    h.WriteFile("DOOR32.SYS", Door32({{1, type}}));
    EXPECT_EQ(h.Run({}, /*withLine=*/false), 11) << type;
    const std::string log = h.ReadFile("ERROR001.ERR");
    EXPECT_EQ(Count(log, "DOOR32.SYS comm type '" + std::string(type) + "' is none of 0, 1 and 2"),
              1u)
        << log;
    EXPECT_EQ(Count(log, "   Fossil not installed\r\n"), 1u) << log;
    EXPECT_EQ(h.world.sent, "") << type;
  }
}

TEST(DropFile, DoorSysWinsOverDoor32) {
  DoorHarness h;
  h.WriteFile("door32.sys", Door32());
  EXPECT_EQ(Read(h, Ra111(), "Door.Sys"),
            Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1));
}

TEST(DropFile, LineEndsAndNamesOfAnyLetterCase) {
  const Caller want =
      Want("John Mcdonald-Smith", "SPRINGFIELD", "2400 BAUD,N,8,1", 10, 60, true, false, 0);
  for (const char* name : {"DOOR.SYS", "door.sys", "Door.Sys"}) {
    for (const char* end : {"\r\n", "\n"}) {
      DoorHarness h;
      EXPECT_EQ(Read(h, Gap({}, end), name), want) << name << (end[0] == '\n' ? " LF" : " CR LF");
    }
  }
}

TEST(DropFile, AMissingFileEndsWithCodeFourAndItsLog) {
  DoorHarness h;
  int exit = -1;
  Read(h, "COM1:\r\n", "EXITINFO.BBS", &exit);
  EXPECT_EQ(exit, kTermNoDropFile);
  EXPECT_EQ(h.ReadFile("ERROR001.ERR"),
            "Error Log Generated by  On Node 001\r\n \r\n"
            " ! 12-22-26  10:00:30   Cannot Find Door.Sys\r\n\r\n");
  EXPECT_EQ(h.Screen(), "\n - Terminate - Door.Sys file not found");
  EXPECT_EQ(h.world.now_ms, 3000);
}

TEST(DropFile, ADirectoryOfThatNameIsFoundButCannotBeRead) {
  DoorHarness h;
  ASSERT_EQ(::mkdir((h.dir + "door.sys").c_str(), 0755), 0);
  EXPECT_TRUE(FileExists(h.dir + "DOOR.SYS"));
  EXPECT_FALSE(FileExists(h.dir + "EXITINFO.BBS"));
  int exit = h.RunMain([] {
    Door.ExitHook = Trapexit;
    GetDorinfo(Door.NodeNumber, "");
  });
  EXPECT_EQ(exit, 5);
  const std::string log = h.ReadFile("ERROR001.LOG");
  EXPECT_NE(log.find("Error : 5 (" + HexWord(ModuleNumber("dropfile.cpp")) + ":"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("DOS ERROR : File access denied"), std::string::npos) << log;
}

TEST(DropFile, ThePathArgumentIsCheckedAndLogged) {
  // A folder name of 100 characters makes a path longer than any DOS path.
  for (const std::string& folder : {std::string("bbs"), std::string(100, 'b')}) {
    DoorHarness h;
    ASSERT_EQ(::mkdir((h.dir + folder).c_str(), 0755), 0);
    h.WriteFile(folder + "/door.sys", Ra111());
    EXPECT_TRUE(FileExists(h.dir + folder + "/DOOR.SYS")) << folder.size();
    std::string name;
    int exit = h.RunMain([&] {
      Door.DebugOn = true;
      GetDorinfo("1", h.dir + folder);
      name = Door.UserName;
    });
    EXPECT_EQ(exit, 0) << folder.size();
    EXPECT_EQ(name, "John Smith") << folder.size();
    EXPECT_NE(h.ReadFile("DEBUG001.KVD").find("   Looking for " + h.dir + folder + "/door.sys\r\n"),
              std::string::npos)
        << folder.size();
  }
}

// The drop file's path: a folder (with spaces too), the file itself under any
// name, DOOR32.SYS in a folder; a path that is not there is a missing drop file.
TEST(DropFile, ThePathNamesAFolderOrTheFile) {
  const Caller ra111 = Want("John Smith", "Unknown", "9600 BAUD,N,8,1", 0, 30, true, false, 1);
  const Caller door32 =
      Want32("John Mcdonald-Smith", "38400 BAUD,N,8,1", 50, 90, true, false, "3", kCommTelnet, 7);
  struct PathCase {
    const char* what;
    std::string folder, file, text, path;  // path relative to the game folder
    Caller want;
  };
  const PathCase cases[] = {
      {"folder", "node 1", "door.sys", Ra111(), "node 1", ra111},
      {"folder slash", "node 1", "DOOR.SYS", Ra111(), "node 1/", ra111},
      {"door32 in folder", "node 2", "Door32.Sys", Door32(), "node 2", door32},
      {"the file", "drop files", "node1.sys", Ra111(), "drop files/node1.sys", ra111},
      {"door32 file", "n", "DOOR32.SYS", Door32(), "n/door32.sys", door32},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    ASSERT_EQ(::mkdir((h.dir + c.folder).c_str(), 0755), 0);
    h.WriteFile(c.folder + "/" + c.file, c.text);
    h.WriteFile("DOOR.SYS", Gap());  // the game folder's own is not read
    int exit = -1;
    EXPECT_EQ(Read(h, "", "", &exit, h.dir + c.path), c.want) << c.what;
    EXPECT_EQ(exit, 0) << c.what;
  }

  for (const char* missing : {"nowhere", "nowhere/door.sys"}) {
    DoorHarness h;
    h.WriteFile("DOOR.SYS", Gap());
    int exit = -1;
    Read(h, "", "", &exit, h.dir + missing);
    EXPECT_EQ(exit, kTermNoDropFile) << missing;
    EXPECT_NE(h.ReadFile("ERROR001.ERR").find("Cannot Find Door.Sys"), std::string::npos)
        << missing;
  }
  DoorHarness empty;
  ASSERT_EQ(::mkdir((empty.dir + "node1").c_str(), 0755), 0);
  int exit = -1;
  Read(empty, "", "", &exit, empty.dir + "node1");
  EXPECT_EQ(exit, kTermNoDropFile);
}

// The messages of the debug log, the time stamps cut off.
std::vector<std::string> DebugMessages(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    out.push_back(text.substr(pos + 27, end - pos - 27));
    pos = end + 2;
  }
  return out;
}

// The debug lines of one read of a drop file.
std::vector<std::string> DebugLinesOf(const std::string& file,
                                      const std::string& name = "DOOR.SYS") {
  DoorHarness h;
  h.WriteFile(name, file);
  h.RunMain(
      [] {
        Door.DebugOn = true;
        GetDorinfo("1", "");
      },
      {}, /*withLine=*/false);
  return DebugMessages(h.ReadFile("DEBUG001.KVD"));
}

TEST(DropFile, DebugLinesOfEachLayout) {
  const std::vector<std::string> tail = {"Succesfully read Door.Sys", "Calling GetSysDir",
                                         "RA200 not true...",         "Back from GetSysDir",
                                         "Message name = ",           "RA200 not true..."};
  const std::vector<std::string> end = {"GetDorinfo completed successfully!", "RA200 not true...",
                                        "RA200 not true..."};
  auto join = [&](std::vector<std::string> head, const std::string& port) {
    head.insert(head.end(), tail.begin(), tail.end());
    head.push_back(port);
    head.insert(head.end(), end.begin(), end.end());
    return head;
  };
  EXPECT_EQ(DebugLinesOf(Gap({{1, "COM2:"}})),
            join({"Door.Sys is a GAP/PCBoard Style"}, "Comm Port : 2"));
  EXPECT_EQ(DebugLinesOf(Gap({{1, "COM0:"}})),
            join({"Door.Sys is a GAP/PCBoard Style"}, "Comm Port : LOCAL (0)"));
  EXPECT_EQ(
      DebugLinesOf(Ra200({{19, "45 "}})),
      join({"Door.Sys is RemoteAccess 2.00 Style", "Port : |COM1|", "Err  : 3"}, "Comm Port : 1"));
  EXPECT_EQ(DebugLinesOf(Ra200({{1, "COM0"}})),
            join({"Door.Sys is RemoteAccess 2.00 Style", "Port : |COM0|", "Local Mode", "Err  : 0"},
                 "Comm Port : LOCAL (0)"));
  EXPECT_EQ(
      DebugLinesOf(Ra200({{19, ""}})),
      join({"Door.Sys is RemoteAccess 2.00 Style", "Port : |COM1|", "Err  : 1"}, "Comm Port : 1"));
  EXPECT_EQ(DebugLinesOf(Ra111()),
            join({"Door.Sys is RemoteAccess 1.11 Style", "Port : |2|"}, "Comm Port : 2"));
  EXPECT_EQ(DebugLinesOf(Ra111({{2, "2x"}})),
            join({"Door.Sys is RemoteAccess 1.11 Style", "Port : |2x|",
                  "Error Converting Port Number : 2", "Local Mode"},
                 "Comm Port : LOCAL (0)"));
  std::vector<std::string> door32 =
      join({"Could not find door.sys", "Door32.Sys", "Comm Type : 0, Handle : 0", "Local Mode"},
           "Comm Port : LOCAL (0)");
  door32[4] = "Succesfully read Door32.Sys";
  EXPECT_EQ(DebugLinesOf(Door32({{1, "0"}, {2, "0"}}), "DOOR32.SYS"), door32);

  // A line named by the FOSSIL variable takes a local drop file's caller.
  DoorHarness h;
  h.WriteFile("DOOR.SYS", Gap({{1, "COM0:"}}));
  h.RunMain([] {
    Door.DebugOn = true;
    GetDorinfo("1", "");
  });
  std::vector<std::string> named = join({"Door.Sys is a GAP/PCBoard Style"}, "Comm Port : 1");
  named.insert(named.begin() + 2, "Local port, but the caller is on the FOSSIL line");
  EXPECT_EQ(DebugMessages(h.ReadFile("DEBUG001.KVD")), named);
}

TEST(DropFile, MissingFileDebugLines) {
  DoorHarness h;
  h.RunMain([] {
    Door.DebugOn = true;
    Door.ExitHook = Trapexit;
    GetDorinfo("1", "");
  });
  EXPECT_EQ(DebugMessages(h.ReadFile("DEBUG001.KVD")),
            (std::vector<std::string>{"Could not find door.sys", "Could not find door32.sys",
                                      "Could not find dorinfo1.def", "Could not find chain.txt",
                                      "Trapexit Begin"}));
}

}  // namespace
