// DORINFOn.DEF and CHAIN.TXT: their layouts line by line (full, short, CR
// LF and LF), the names the reader knows them by in any letter case, the
// search order among the drop files, and a /P path that is not there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "door/base/doorvars.h"
#include "door/base/droplayouts.h"
#include "door/base/termination.h"
#include "door/session/dropfile.h"
#include "tests/harness.h"

namespace {

// A drop file's lines, each changed line given (counted from 1).
std::vector<std::string> Changed(std::vector<std::string> lines,
                                 const std::map<int, std::string>& change) {
  for (const auto& [n, text] : change) {
    if (lines.size() < static_cast<size_t>(n)) lines.resize(static_cast<size_t>(n));
    lines[static_cast<size_t>(n - 1)] = text;
  }
  return lines;
}

std::vector<std::string> Dorinfo(const std::map<int, std::string>& change = {}) {
  return Changed({"DIX BATES BBS", "DICK", "DENNISON", "COM2", "2400 BAUD,N,8,1", "0", "JOSE",
                  "CANSECO", "Middletown NY", "1", "10", "60", "-1"},
                 change);
}

std::vector<std::string> Chain(const std::map<int, std::string>& change = {}) {
  return Changed(
      {"27",       "EDITOR",     "BOB MARX", "",        "25",   "M", "100",      "10/14/91",
       "80",       "25",         "255",      "0",       "0",    "1", "0",        "3600",
       "C:\\GF\\", "C:\\DATA\\", "1.LOG",    "BBS.LOG", "2400", "1", "Bugs BBS", "Pat Marr",
       "64000",    "0",          "1079",     "19",      "2",    "2", "8N1"},
      change);
}

// A DORINFO1.DEF without its last line, which many BBSes leave out.
std::vector<std::string> Twelve() {
  std::vector<std::string> lines = Dorinfo();
  lines.pop_back();
  return lines;
}

struct RecordCase {
  const char* what;
  std::vector<std::string> lines;
  DropRecord want;
};

// A record: name, location, line, BBS, sysop, security, minutes, port, ANSI, local.
DropRecord Rec(std::string name, std::string location, std::string baud, std::string bbs,
               std::string sysop, int32_t security, int32_t minutes, int32_t port, bool ansi,
               bool local) {
  return {name, location, baud, bbs, sysop, security, minutes, port, ansi, local};
}

void ExpectRecord(const DropRecord& got, const DropRecord& want, const char* what) {
  EXPECT_EQ(got.UserName, want.UserName) << what;
  EXPECT_EQ(got.UserLocation, want.UserLocation) << what;
  EXPECT_EQ(got.BaudText, want.BaudText) << what;
  EXPECT_EQ(got.BbsName, want.BbsName) << what;
  EXPECT_EQ(got.SysopName, want.SysopName) << what;
  EXPECT_EQ(got.SecurityLevel, want.SecurityLevel) << what;
  EXPECT_EQ(got.Minutes, want.Minutes) << what;
  EXPECT_EQ(got.Port, want.Port) << what;
  EXPECT_EQ(got.AnsiMode, want.AnsiMode) << what;
  EXPECT_EQ(got.LocalMode, want.LocalMode) << what;
}

TEST(DropLayouts, Dorinfo) {
  const std::string baud = "2400 BAUD,N,8,1";
  const RecordCase cases[] = {
      {"full", Dorinfo(),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 2, true,
           false)},
      {"local", Dorinfo({{4, "COM0"}}),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 0, true,
           true)},
      {"port with colon, lower case", Dorinfo({{4, "com3:"}}),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 3, true,
           false)},
      {"bare speed", Dorinfo({{5, "19200"}}),
       Rec("Jose Canseco", "Middletown NY", "19200 BAUD,N,8,1", "DIX BATES BBS", "DICK DENNISON",
           10, 60, 2, true, false)},
      {"ascii", Dorinfo({{10, "0"}}),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 2,
           false, false)},
      {"rbbs ansi", Dorinfo({{10, "2"}}),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 2, true,
           false)},
      {"one name, blanks after numbers", Dorinfo({{8, ""}, {11, "10 "}, {12, " 45 "}}),
       Rec("Jose", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 45, 2, true,
           false)},
      {"bad numbers", Dorinfo({{4, "COMX"}, {11, "ten"}, {12, "6o"}}),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 0, 0, 0, true,
           true)},
      {"twelve lines", Twelve(),
       Rec("Jose Canseco", "Middletown NY", baud, "DIX BATES BBS", "DICK DENNISON", 10, 60, 2, true,
           false)},
      {"short",
       {"BBS", "", "", "COM1"},
       Rec("", "", " BAUD,N,8,1", "BBS", "", 0, 0, 1, false, false)},
      {"empty", {}, Rec("", "", " BAUD,N,8,1", "", "", 0, 0, 0, false, true)},
  };
  for (const RecordCase& c : cases) ExpectRecord(ParseDorinfo(c.lines), c.want, c.what);
}

TEST(DropLayouts, ChainTxt) {
  const std::string baud = "2400 BAUD,N,8,1";
  const RecordCase cases[] = {
      {"full", Chain(),
       Rec("Bob Marx", "Unknown", baud, "Bugs BBS", "Pat Marr", 255, 60, 1, true, false)},
      {"local by KB", Chain({{21, "KB"}}),
       Rec("Bob Marx", "Unknown", "KB BAUD,N,8,1", "Bugs BBS", "Pat Marr", 255, 60, 1, true, true)},
      {"local by port 0", Chain({{22, "0"}}),
       Rec("Bob Marx", "Unknown", baud, "Bugs BBS", "Pat Marr", 255, 60, 0, true, true)},
      {"no ansi", Chain({{14, "0"}}),
       Rec("Bob Marx", "Unknown", baud, "Bugs BBS", "Pat Marr", 255, 60, 1, false, false)},
      {"seconds round down", Chain({{16, "119"}}),
       Rec("Bob Marx", "Unknown", baud, "Bugs BBS", "Pat Marr", 255, 1, 1, true, false)},
      {"no real name: the alias", Chain({{3, ""}}),
       Rec("Editor", "Unknown", baud, "Bugs BBS", "Pat Marr", 255, 60, 1, true, false)},
      {"short",
       {"27", "EDITOR", "BOB MARX"},
       Rec("Bob Marx", "Unknown", " BAUD,N,8,1", "", "", 0, 0, 0, false, true)},
      {"empty", {}, Rec("", "Unknown", " BAUD,N,8,1", "", "", 0, 0, 0, false, true)},
  };
  for (const RecordCase& c : cases) ExpectRecord(ParseChainTxt(c.lines), c.want, c.what);
}

// The lines of a file, each with that line end.
std::string FileText(const std::vector<std::string>& lines, const char* end) {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

// The caller's door variables as the reader leaves them.
struct Caller {
  std::string name, location, baud, bbs, sysop;
  int16_t security = 0, minutes = 0;
  bool ansi = false, local = false;
  uint8_t port = 0;
  bool operator==(const Caller&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Caller& c) {
  return os << "{'" << c.name << "' '" << c.location << "' '" << c.baud << "' '" << c.bbs << "' '"
            << c.sysop << "' " << c.security << " " << c.minutes << " ansi " << c.ansi << " local "
            << c.local << " port " << int{c.port} << "}";
}

// Runs the reader as the game calls it, with these files in the game
// folder, these arguments (/N, /P) and a drop-file path.
Caller Read(DoorHarness& h, const std::map<std::string, std::string>& files, int* exit = nullptr,
            const std::vector<std::string>& args = {}) {
  for (const auto& [name, text] : files) h.WriteFile(name, text);
  Caller c;
  const int code = h.RunMain(
      [&] {
        Door.ExitHook = Trapexit;
        GetDorinfo(Door.NodeNumber, Door.DropPath);
        c = {Door.UserName,      Door.UserLocation, Door.BaudText, Door.BbsName,   Door.SysopName,
             Door.SecurityLevel, Door.TimeLeft,     Door.AnsiMode, Door.LocalMode, Door.ComPort};
      },
      args, /*withLine=*/false);
  if (exit != nullptr) *exit = code;
  return c;
}

const Caller kJose = {"Jose Canseco",
                      "Middletown NY",
                      "2400 BAUD,N,8,1",
                      "DIX BATES BBS",
                      "DICK DENNISON",
                      10,
                      60,
                      true,
                      false,
                      1};
const Caller kBob = {
    "Bob Marx", "Unknown", "2400 BAUD,N,8,1", "Bugs BBS", "Pat Marr", 255, 60, true, false, 0};

TEST(DropLayouts, TheReaderKnowsThemByNameInAnyCaseWithEitherLineEnd) {
  for (const char* end : {"\r\n", "\n"}) {
    for (const char* name : {"DORINFO1.DEF", "dorinfo1.def", "DorInfo1.Def"}) {
      DoorHarness h;
      int exit = -1;
      EXPECT_EQ(Read(h, {{name, FileText(Dorinfo(), end)}}, &exit), kJose) << name;
      EXPECT_EQ(exit, 0) << name;
    }
    for (const char* name : {"CHAIN.TXT", "chain.txt", "Chain.Txt"}) {
      DoorHarness h;
      int exit = -1;
      EXPECT_EQ(Read(h, {{name, FileText(Chain(), end)}}, &exit), kBob) << name;
      EXPECT_EQ(exit, 0) << name;
    }
  }
}

TEST(DropLayouts, SearchOrder) {
  DoorSys sys;
  sys.name = "DOORSYS";
  const std::string doorSys = sys.Text();
  const std::string dorinfo1 = FileText(Dorinfo(), "\r\n");
  const std::string dorinfo3 = FileText(Dorinfo({{7, "NODE"}, {8, "THREE"}}), "\r\n");
  const std::string chain = FileText(Chain(), "\r\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {"door.sys first",
       {{"DOOR.SYS", doorSys}, {"DORINFO1.DEF", dorinfo1}, {"CHAIN.TXT", chain}},
       {},
       "Doorsys"},
      {"dorinfo before chain.txt",
       {{"DORINFO1.DEF", dorinfo1}, {"CHAIN.TXT", chain}},
       {},
       "Jose Canseco"},
      {"the node's dorinfo first",
       {{"DORINFO1.DEF", dorinfo1}, {"DORINFO3.DEF", dorinfo3}},
       {"/N3"},
       "Node Three"},
      {"dorinfo1 for any node",
       {{"DORINFO1.DEF", dorinfo1}, {"CHAIN.TXT", chain}},
       {"/N3"},
       "Jose Canseco"},
      {"another node's is not read",
       {{"DORINFO3.DEF", dorinfo3}, {"CHAIN.TXT", chain}},
       {"/N2"},
       "Bob Marx"},
      {"chain.txt last", {{"CHAIN.TXT", chain}}, {}, "Bob Marx"},
      {"/P names the file",
       {{"DOOR.SYS", doorSys}, {"mine.def", dorinfo1}, {"DORINFO9.DEF", dorinfo3}},
       {"/PDORINFO9.DEF"},
       "Node Three"},
  };
  for (const Case& c : cases) {
    DoorHarness h;
    int exit = -1;
    EXPECT_EQ(Read(h, c.files, &exit, c.args).name, c.name) << c.what;
    EXPECT_EQ(exit, 0) << c.what;
  }
}

TEST(DropLayouts, APathThatIsNotThereIsNamedInTheLogAndOnTheScreen) {
  struct Case {
    const char* what;
    std::string path, note;
  };
  // Relative to the game folder, the door's current directory.
  const Case cases[] = {
      {"missing", "nowhere/node1", "Drop file path not found : nowhere/node1"},
      {"no drop file in it", "empty", "No drop file in : empty"},
  };
  for (const Case& c : cases) {
    DoorHarness h;
    ASSERT_EQ(::mkdir((h.dir + "empty").c_str(), 0755), 0);
    int exit = -1;
    Read(h, {}, &exit, {"/P" + c.path});
    EXPECT_EQ(exit, kTermNoDropFile) << c.what;
    EXPECT_EQ(h.ReadFile("ERROR001.ERR"),
              "Error Log Generated by  On Node 001\r\n \r\n"
              " ! 12-22-26  10:00:30   Cannot Find Door.Sys\r\n"
              " ! 12-22-26  10:00:30   " +
                  c.note + "\r\n\r\n")
        << c.what;
    EXPECT_EQ(h.Screen(),
              "\n - Terminate - Door.Sys file not found\n ! 12-22-26  10:00:30   " + c.note)
        << c.what;
  }
}

}  // namespace
