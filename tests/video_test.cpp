// Video and multitasker detection: the results and the debug-log lines of
// the start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/console/video.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"

namespace {

// The messages of the debug log, without their time stamps.
std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string::size_type p = line.find("   ");
    out.push_back(p == std::string::npos ? line : line.substr(p + 3));
  }
  return out;
}

TEST(VideoTest, StartUpFindsAColourScreenWithoutSnowOrMultitasker) {
  DoorHarness h;
  h.world.env["KV_DEBUG"] = "ON";
  h.RunMain([] {
    EXPECT_EQ(Console.AdapterSegment, 0xB800);
    EXPECT_FALSE(Console.CheckSnow);
  });
  std::vector<std::string> got = LogMessages(h.ReadFile("DEBUG001.KVD"));
  // clang-format off
  const std::vector<std::string> want = {
      "InitVideo Begin",        "Get_Video_Mode Begin", "Get_Video_Mode End - 3",
      "EGAVGASystem Begin",     "VGA Detected",         "Color Video Detected",
      "InitVideo End",          "Detected DOS V7.10",
  };
  // clang-format on
  // The detection's lines appear together and in this order.
  auto first = std::find(got.begin(), got.end(), want.front());
  ASSERT_NE(first, got.end());
  ASSERT_GE(static_cast<size_t>(got.end() - first), want.size());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(want.size())), want);
  for (const auto& m : got) {
    EXPECT_NE(m, "Checking For DesqView");
    EXPECT_NE(m, "EGAVGASystem End");
    EXPECT_EQ(m.find("Novell"), std::string::npos);
  }
}

TEST(VideoTest, NoDebugLogWithoutDebugging) {
  DoorHarness h;
  h.RunMain([] { EXPECT_EQ(Console.AdapterSegment, 0xB800); });
  EXPECT_FALSE(h.Exists("DEBUG001.KVD"));
}

TEST(VideoTest, ClearDetectionClearsEveryResult) {
  DoorHarness h;
  h.RunMain([] {
    Console.CheckSnow = true;
    ClearDetection();
    EXPECT_EQ(Console.AdapterSegment, 0);
    EXPECT_FALSE(Console.CheckSnow);
  });
}

}  // namespace
