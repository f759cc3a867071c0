// The debug log and the clock texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "door/platform/exitchain.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"

namespace {

// Whether the game folder holds any debug log.
bool AnyDebugLog(const DoorHarness& h) {
  for (const auto& e : std::filesystem::directory_iterator(h.dir))
    if (e.path().extension() == ".KVD") return true;
  return false;
}

TEST(DebugLog, NothingIsWrittenWhileTheLogIsOff) {
  DoorHarness h;
  h.RunMain([] { DebugLog("hidden"); });
  EXPECT_FALSE(AnyDebugLog(h));
}

TEST(DebugLog, LinesAreTimeStampedAndAppended) {
  DoorHarness h;
  h.RunMain([&] {
    Door.DebugOn = true;
    DebugLog("msg");
    gClock->Pause(1230);
    DebugLog("");
  });
  EXPECT_EQ(h.ReadFile("DEBUG001.KVD"),
            " % 12-22-26  10:00:30.00   msg\r\n"
            " % 12-22-26  10:00:31.23   \r\n");
  h.RunMain([] {
    Door.DebugOn = true;
    DebugLog("again");
  });
  EXPECT_EQ(h.ReadFile("DEBUG001.KVD").substr(61), " % 12-22-26  10:00:31.23   again\r\n");
}

TEST(DebugLog, ClockTextsPadEveryFieldToTwoDigits) {
  DoorHarness h;
  h.world.start = {1995, 1, 3, 9, 5, 7, 3};
  std::string date, clock, stamp;
  h.RunMain([&] {
    date = DateText();
    clock = ClockText();
    stamp = TimeStamp();
    Door.DebugOn = true;
    DebugLog("early");
  });
  EXPECT_EQ(date, "01-03-95");
  EXPECT_EQ(clock, "09:05:07");
  EXPECT_EQ(stamp, "09:05:07.03");
  EXPECT_EQ(h.ReadFile("DEBUG001.KVD"), " % 01-03-95  09:05:07.03   early\r\n");

  DoorHarness late;
  late.world.start = {2009, 11, 30, 23, 59, 58, 99};
  late.RunMain([&] {
    date = DateText();
    stamp = TimeStamp();
  });
  EXPECT_EQ(date, "11-30-09");
  EXPECT_EQ(stamp, "23:59:58.99");
}

TEST(DebugLog, LongLinesAreCutAt255) {
  DoorHarness h;
  h.RunMain([] {
    Door.DebugOn = true;
    DebugLog(std::string(300, 'x'));
  });
  const std::string text = h.ReadFile("DEBUG001.KVD");
  ASSERT_EQ(text.size(), 257u);
  EXPECT_EQ(text, " % 12-22-26  10:00:30.00   " + std::string(255 - 27, 'x') + "\r\n");
}

TEST(DebugLog, TheFileFollowsTheNodeNumberOfEachCall) {
  DoorHarness h;
  h.RunMain([] {
    Door.DebugOn = true;
    Door.NodeNumber = "007";
    DebugLog("seven");
    Door.NodeNumber = "001";
    DebugLog("one");
  });
  EXPECT_EQ(h.ReadFile("DEBUG007.KVD"), " % 12-22-26  10:00:30.00   seven\r\n");
  EXPECT_EQ(h.ReadFile("DEBUG001.KVD"), " % 12-22-26  10:00:30.00   one\r\n");
}

TEST(DebugLog, TheGameMovesTheLogBackToNode001AfterTheDropFile) {
  DoorHarness h;
  DoorSys sys;
  sys.com = "COM0:";
  h.WriteFile("DOOR.SYS", sys.Text());
  h.world.env["KV_DEBUG"] = "ON";
  h.Run({"/DEBUG", "/N7"});
  const std::string seven = h.ReadFile("DEBUG007.KVD");
  const std::string one = h.ReadFile("DEBUG001.KVD");
  EXPECT_NE(seven.find("   GetThisNode = 007\r\n"), std::string::npos);
  EXPECT_NE(seven.find("   GetDorinfo completed successfully!\r\n"), std::string::npos);
  EXPECT_EQ(seven.find("Trapexit Begin"), std::string::npos);
  EXPECT_NE(one.find("   Trapexit Begin\r\n"), std::string::npos) << one;
}

// A debug log that cannot be created is a run-time error: a folder at its
// name, or a symbolic link (to a file outside the game folder, or
// dangling), which is never written through.
TEST(DebugLog, ALogThatCannotBeCreatedIsARunTimeError) {
  enum Planted { kFolder, kLink, kDanglingLink };
  for (Planted planted : {kFolder, kLink, kDanglingLink}) {
    SCOPED_TRACE(planted);
    DoorHarness h;
    OutsideFolder outside;
    if (planted == kFolder)
      ASSERT_EQ(::mkdir((h.dir + "DEBUG001.KVD").c_str(), 0755), 0);
    else
      outside.Plant(h, "DEBUG001.KVD",
                    planted == kLink ? std::optional<std::string>("old\r\n") : std::nullopt);
    bool after = false;
    int exit = h.RunMain([&] {
      Door.DebugOn = true;
      DebugLog("lost");
      after = true;
    });
    EXPECT_EQ(exit, 5);
    EXPECT_FALSE(after);
    EXPECT_TRUE(outside.Untouched());
    EXPECT_EQ(ErrorDetail.empty(), planted == kFolder) << ErrorDetail;
  }
}

}  // namespace
