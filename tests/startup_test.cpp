// The door's start-up: command line, environment, start values, order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "door/sysop/window.h"
#include "tests/harness.h"

namespace {

// Lines of a log file, CR LF ends removed, the " % date  time   " prefix cut.
std::vector<std::string> DebugMessages(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    out.push_back(line.size() > 27 ? line.substr(27) : line);
    pos = end + 2;
  }
  return out;
}

struct NodeCase {
  std::vector<std::string> args;
  std::string node;
};

TEST(StartupCommandLine, NodeAndDebugSwitches) {
  const NodeCase cases[] = {
      {{}, "001"},
      {{"/N5"}, "005"},
      {{"/n12"}, "012"},
      {{"/N1234"}, "123"},
      {{"/N"}, ""},
      // A node text that is not digits only is ignored: it names the log
      // files ("/N1/" made the node "01/" and the door died at start-up).
      {{"/nfoo"}, "001"},
      {{"/N1/"}, "001"},
      {{"/N../x"}, "001"},
      {{"/N12x"}, "001"},
      {{"/N123/"}, "001"},
      {{"/N 5"}, "001"},
      {{"/N4", "/N1/"}, "004"},
      {{"/DEBUG"}, "001"},
      {{"/debug"}, "001"},
      {{"/Debug"}, "001"},
      {{"/debugx"}, "001"},
      {{"other", "/N7"}, "007"},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    std::string node;
    h.RunMain([&] { node = Door.NodeNumber; }, c.args);
    EXPECT_EQ(node, c.node) << (c.args.empty() ? "" : c.args.back());
  }
}

// /P names the drop file's path (its rest kept whole, spaces and case too);
// /UTF8 in any letter case makes the caller's stream UTF-8.
TEST(StartupCommandLine, DropPathAndUtf8Switches) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    bool utf8;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"/P/bbs/node 1/Drop"}, "/bbs/node 1/Drop", false},
      {{"/pnode1", "/N2"}, "node1", false},
      {{"/P"}, "", false},
      {{"/Pone", "/Ptwo"}, "two", false},
      {{"/UTF8"}, "", true},
      {{"/utf8", "/Pn"}, "n", true},
      {{"/Utf8"}, "", true},
      {{"/UTF-8"}, "", false},
      {{"/UTF8x"}, "", false},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    std::string path;
    bool utf8 = !c.utf8;
    h.RunMain(
        [&] {
          path = Door.DropPath;
          utf8 = Door.Utf8Caller;
        },
        c.args);
    std::string what = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(path, c.path) << what;
    EXPECT_EQ(utf8, c.utf8) << what;
  }
}

TEST(StartupCommandLine, DebugBeforeNodeLogsTheNodeThenTheEnvironmentTurnsItOff) {
  DoorHarness h;
  bool debugAfter = true;
  h.RunMain([&] { debugAfter = Door.DebugOn; }, {"/DEBUG", "/N7"});
  EXPECT_FALSE(debugAfter);
  auto lines = DebugMessages(h.ReadFile("DEBUG007.KVD"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "GetThisNode = 007");

  DoorHarness ignored;
  ignored.RunMain([] {}, {"/DEBUG", "/N1/"});
  EXPECT_EQ(DebugMessages(ignored.ReadFile("DEBUG001.KVD")),
            (Lines{"GetThisNode ignored, not a node number : 1/"}));

  DoorHarness later;
  later.RunMain([] {}, {"/N7", "/DEBUG"});
  EXPECT_FALSE(later.Exists("DEBUG007.KVD"));

  // Only the two exact forms switch the log on.
  const std::pair<const char*, bool> forms[] = {
      {"/debug", true}, {"/Debug", false}, {"/debugx", false}};
  for (const auto& [form, on] : forms) {
    DoorHarness f;
    f.RunMain([] {}, {form, "/N7"});
    EXPECT_EQ(f.Exists("DEBUG007.KVD"), on) << form;
  }
}

TEST(StartupEnvironment, KvDebugTurnsTheLogOnInAnyCase) {
  DoorHarness h;
  h.world.env["KV_DEBUG"] = "on";
  bool debug = false;
  h.RunMain([&] { debug = Door.DebugOn; });
  EXPECT_TRUE(debug);
  auto lines = DebugMessages(h.ReadFile("DEBUG001.KVD"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "GetEnvironment Begin");
  // The start-up order shows in the log.
  auto at = [&](const std::string& m) {
    return std::find(lines.begin(), lines.end(), m) - lines.begin();
  };
  EXPECT_LT(at("GetEnvironment End"), at("InitVideo Begin"));
  EXPECT_LT(at("InitVideo End"), at("InitREDodi Begin"));
  EXPECT_LT(at("InitREDodi End"), at("REDodi Unit Initialization Complete"));
  EXPECT_LT(at("REDodi Unit Initialization Complete"), static_cast<long>(lines.size()));
  EXPECT_NE(h.Screen().find("Debugging Log enabled - DEBUG001.KVD"), std::string::npos);
}

TEST(StartupEnvironment, OutbuffOnlyOnMeansOn) {
  const std::pair<const char*, bool> cases[] = {{"on", true},   {"ON", true}, {"On", true},
                                                {"YES", false}, {"", false},  {"ONX", false}};
  for (const auto& [value, expected] : cases) {
    DoorHarness h;
    h.world.env["OUTBUFF"] = value;
    bool buffered = !expected;
    h.RunMain([&] { buffered = Door.OutputBuffered; });
    EXPECT_EQ(buffered, expected) << value;
  }
}

TEST(StartupEnvironment, RasemDirectoryGetsOneTrailingSlash) {
  DoorHarness h;
  std::filesystem::create_directory(h.dir + "sem");
  const std::pair<std::string, std::string> cases[] = {
      {h.dir + "sem", h.dir + "sem/"}, {h.dir + "sem/", h.dir + "sem/"}, {"/", ""}, {"", ""}};
  for (const auto& [value, expected] : cases) {
    h.world.env["RASEM"] = value;
    std::string got = "unset";
    EXPECT_EQ(h.RunMain([&] { got = Door.RasemDir; }), 0);
    EXPECT_EQ(got, expected) << value;
  }
}

TEST(StartupEnvironment, RasemThatIsNoDirectoryEndsWithCode6) {
  DoorHarness h;
  h.world.env["RASEM"] = h.dir + "nowhere";
  bool ran = false;
  EXPECT_EQ(h.RunMain([&] { ran = true; }), 6);
  EXPECT_FALSE(ran);
  EXPECT_NE(h.Screen().find("A Directory Change error has occured trying to locate"),
            std::string::npos);
  // The check runs before the exit procedure is on the chain: no log yet.
  EXPECT_FALSE(h.Exists("ERROR001.ERR"));
}

TEST(StartupEnvironment, DirectoryErrorShowsThePathLogsItAndWaits) {
  struct Case {
    const char* kvDebug;
    int64_t ms;   // the pauses: 2000, and 2000 more with the log on
    bool logged;  // "Error Locating : " and the path in the debug log
  };
  const Case cases[] = {{"", 2000, false}, {"ON", 4000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kvDebug);
    DoorHarness h;
    const std::string path = h.dir + "nowhere";
    h.world.env["KV_DEBUG"] = c.kvDebug;
    h.world.env["RASEM"] = path + "/";  // the trailing "/" is gone from the message
    EXPECT_EQ(h.RunMain([] {}), kTermDirectory);
    EXPECT_EQ(h.world.now_ms, c.ms);
    EXPECT_EQ(h.Row(1), "A Directory Change error has occured trying to locate");
    EXPECT_EQ(h.Row(2), path);
    EXPECT_EQ(LocalScreen.At(1, 1).attr, 0x0F);
    EXPECT_EQ(LocalScreen.At(1, 2).attr, 0x0A);
    const Lines want =
        c.logged ? Lines{"GetEnvironment Begin", "Error Locating : " + path} : Lines{};
    EXPECT_EQ(DebugMessages(h.ReadFile("DEBUG001.KVD")), want);
  }
}

TEST(StartupEnvironment, StartUpLinesOfTheDebugLogInOrder) {
  DoorHarness h;
  h.world.env["KV_DEBUG"] = "ON";
  int64_t msAtMain = -1;
  h.RunMain([&] { msAtMain = h.world.now_ms; }, {"/DEBUG", "/N7"});
  // The notice on the local screen in white on black, then a pause of 2000 ms.
  EXPECT_EQ(h.Row(1), "Debugging Log enabled - DEBUG007.KVD");
  EXPECT_EQ(LocalScreen.At(1, 1).attr, 0x0F);
  EXPECT_EQ(msAtMain, 2000);
  const Lines lines = DebugMessages(h.ReadFile("DEBUG007.KVD"));
  ASSERT_GE(lines.size(), 6u);
  // The display and multitasker probes write their own lines in between.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"GetThisNode = 007", "GetEnvironment Begin", "GetEnvironment End"}));
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"InitREDodi Begin", "InitREDodi End", "REDodi Unit Initialization Complete"}));
  EXPECT_FALSE(h.Exists("DEBUG001.KVD"));
}

void OtherHook() {}

TEST(StartupValues, InitREDodiSetsEveryStartValue) {
  DoorHarness h;
  h.RunMain([] {
    // Everything away from its start value first.
    for (int i = 0; i < 10; ++i) Sysop.StatusTopLines[i] = Sysop.StatusBottomLines[i] = "x";
    Sysop.StatusPage = 4;
    Door.ErrorLogBase = "DEBUG";
    Door.ShowDoorInfo = Door.ExtendedInfo = false;
    Door.ProgramName = "Other";
    Sysop.ExplodeDelay = 7;
    Door.TimeLeft = 99;
    Console.LastMinuteStamp = Console.LastSlot = 3;
    Door.AnsiMode = Sysop.StatusLineOn = Console.FossilActive = Console.ExtendedKey =
        Console.SysopKeysOn = Console.UserKeysOn = true;
    Door.LocalMode = Console.Snoop = false;
    Console.CurBack = 4, Console.CurFore = 2, Console.CurBlink = 1;
    Door.ComPort = 3;
    Console.InactivityLimit = Console.InactivityLeft = 9;
    Door.StartDate = "";
    Door.StartTime = "";
    Door.ExitHook = Door.LowTimeHook = Door.MinuteHook = Door.TickHook = Console.IdleProc =
        OtherHook;
    ExitProc = OtherHook;
    gClock->Pause(61000);

    InitREDodi();
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(Sysop.StatusTopLines[i].empty());
      EXPECT_TRUE(Sysop.StatusBottomLines[i].empty());
    }
    EXPECT_EQ(Sysop.StatusPage, 1);
    EXPECT_EQ(Door.ErrorLogBase, "ERROR");
    EXPECT_TRUE(Door.ShowDoorInfo && Door.ExtendedInfo);
    EXPECT_TRUE(Door.ProgramName.empty());
    EXPECT_EQ(Sysop.ExplodeDelay, 100);
    EXPECT_EQ(Door.TimeLeft, 5);
    EXPECT_EQ(Console.LastMinuteStamp, 0);
    EXPECT_EQ(Console.LastSlot, 0);
    EXPECT_FALSE(Door.AnsiMode || Sysop.StatusLineOn || Console.FossilActive ||
                 Console.ExtendedKey || Console.SysopKeysOn || Console.UserKeysOn);
    EXPECT_TRUE(Door.LocalMode && Console.Snoop);
    EXPECT_EQ(Console.CurBack, 0);
    EXPECT_EQ(Console.CurFore, 15);
    EXPECT_EQ(Console.CurBlink, 0);
    EXPECT_EQ(Door.ComPort, 0);
    EXPECT_EQ(Console.InactivityLimit, 5);
    EXPECT_EQ(Console.InactivityLeft, 5);
    EXPECT_EQ(Door.StartDate, "12-22-26");
    EXPECT_EQ(Door.StartTime, "10:01:31");
    for (Hook hook : {Door.ExitHook, Door.LowTimeHook, Door.MinuteHook, Door.TickHook})
      EXPECT_EQ(hook, &NoHook);
    EXPECT_EQ(Console.IdleProc, &TimeSlice);
    EXPECT_EQ(ExitProc, &DoorExitProc);
    EXPECT_EQ(Door.SavedExitProc, &OtherHook);
    // The chain ends after the door's exit procedure again.
    Door.SavedExitProc = nullptr;
  });
}

TEST(StartupValues, StartValuesAfterStartup) {
  DoorHarness h;
  h.RunMain([] {
    EXPECT_EQ(Door.TimeLeft, 5);
    EXPECT_TRUE(Door.LocalMode);
    EXPECT_FALSE(Door.AnsiMode);
    EXPECT_TRUE(Console.Snoop);
    EXPECT_EQ(Console.CurFore, 15);
    EXPECT_EQ(Console.InactivityLimit, 5);
    EXPECT_FALSE(Sysop.StatusLineOn);
    EXPECT_EQ(Sysop.StatusPage, 1);
    EXPECT_EQ(Door.ErrorLogBase, "ERROR");
    EXPECT_EQ(Door.StartDate, "12-22-26");
    EXPECT_EQ(Door.StartTime, "10:00:30");
    EXPECT_EQ(Console.IdleProc, TimeSlice);
    EXPECT_EQ(ExitProc, &DoorExitProc);
  });
}

TEST(StartupValues, ProgramDirIsTheFolderOfTheProgramPath) {
  DoorHarness h;
  std::string dir;
  h.RunMain([&] { dir = Door.ProgramDir; });
  EXPECT_EQ(dir, h.dir);
}

}  // namespace
