// The door's start-up: command line, environment, start values, order.
#include <gtest/gtest.h>

#include <filesystem>

#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/exitchain.h"
#include "door/runtime/doorvars.h"
#include "door/runtime/termination.h"
#include "door/sysop/statusline.h"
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
      {{"/nfoo"}, "foo"},
      {{"/DEBUG"}, "001"},
      {{"/debug"}, "001"},
      {{"/Debug"}, "001"},
      {{"/debugx"}, "001"},
      {{"other", "/N7"}, "007"},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    std::string node;
    h.RunMain([&] { node = NodeNumber; }, c.args);
    EXPECT_EQ(node, c.node) << (c.args.empty() ? "" : c.args.back());
  }
}

TEST(StartupCommandLine, DebugBeforeNodeLogsTheNodeThenTheEnvironmentTurnsItOff) {
  DoorHarness h;
  bool debugAfter = true;
  h.RunMain([&] { debugAfter = DebugOn; }, {"/DEBUG", "/N7"});
  EXPECT_FALSE(debugAfter);
  auto lines = DebugMessages(h.ReadFile("DEBUG007.KVD"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "GetThisNode = 007");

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
  h.RunMain([&] { debug = DebugOn; });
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
  const std::pair<const char*, bool> cases[] = {
      {"on", true}, {"ON", true}, {"On", true}, {"YES", false}, {"", false}, {"ONX", false}};
  for (const auto& [value, expected] : cases) {
    DoorHarness h;
    h.world.env["OUTBUFF"] = value;
    bool buffered = !expected;
    h.RunMain([&] { buffered = OutputBuffered; });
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
    EXPECT_EQ(h.RunMain([&] { got = RasemDir; }), 0);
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

TEST(StartupValues, StartValuesAfterStartup) {
  DoorHarness h;
  h.RunMain([] {
    EXPECT_EQ(TimeLeft, 5);
    EXPECT_TRUE(LocalMode);
    EXPECT_FALSE(AnsiMode);
    EXPECT_TRUE(Snoop);
    EXPECT_EQ(CurFore, 15);
    EXPECT_EQ(InactivityLimit, 5);
    EXPECT_FALSE(StatusLineOn);
    EXPECT_EQ(StatusPage, 1);
    EXPECT_EQ(ErrorLogBase, "ERROR");
    EXPECT_TRUE(FileSharing);
    EXPECT_EQ(StartDate, "12-22-26");
    EXPECT_EQ(StartTime, "10:00:30");
    EXPECT_EQ(IdleProc, TimeSlice);
    EXPECT_EQ(ExitProc, &DoorExitProc);
  });
}

TEST(StartupValues, ProgramDirIsTheFolderOfTheProgramPath) {
  DoorHarness h;
  std::string dir;
  h.RunMain([&] { dir = ProgramDir; });
  EXPECT_EQ(dir, h.dir);
}

}  // namespace
