// The status line: its pages, placeholders, page selection, and the door
// information window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "tests/fakes/fake.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/session/dropfile.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "door/sysop/window.h"
#include "tests/harness.h"

namespace {

// n characters of a screen from (c, r).
std::string Chars(const TextScreen& s, int c, int r, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(s.At(c + i, r).ch));
  return out;
}

// The text of a bar row: columns 2-79.
std::string BarText(int row) { return Chars(LocalScreen, 2, row, 78); }

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Install();
    LoadDoorState();
    LocalScreenSeen = true;
  }
  void TearDown() override { LocalScreenSeen = true; }
  // Draws page 4 holding the given texts; returns its two rows, trailing blanks removed.
  std::pair<std::string, std::string> DrawTexts(const std::string& top,
                                                const std::string& bottom = "") {
    Sysop.StatusTopLines[3] = top;
    Sysop.StatusBottomLines[3] = bottom;
    Sysop.StatusPage = 4;
    DrawStatusLine();
    return {Trim(BarText(24)), Trim(BarText(25))};
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  FakeWorld world;
};

TEST_F(StatusLineTest, StartValues) {
  Sysop.StatusPage = 7;
  Sysop.StatusLineOn = true;
  Sysop.StatusTopLines[9] = "x";
  Sysop.StatusBottomLines[0] = "y";
  LoadStatusState();
  EXPECT_EQ(Sysop.StatusPage, 1);
  EXPECT_FALSE(Sysop.StatusLineOn);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Sysop.StatusTopLines[i].empty());
    EXPECT_TRUE(Sysop.StatusBottomLines[i].empty());
  }
}

// With nobody at the local screen the bar is not drawn: rows 24 and 25
// stay as they were; with someone there the same call draws them.
TEST_F(StatusLineTest, NothingIsDrawnWithNobodyAtTheLocalScreen) {
  for (bool seen : {false, true}) {
    LocalScreen.Reset();
    LocalScreenSeen = seen;
    std::pair<std::string, std::string> rows = DrawTexts("top text", "bottom text");
    EXPECT_EQ(rows.first, seen ? "top text" : "") << seen;
    EXPECT_EQ(LocalScreen.At(1, 24), (seen ? Cell{' ', 0x70} : Cell{})) << seen;
  }
}

TEST_F(StatusLineTest, PagesOneAndTwoForACaller) {
  Door.UserName = "JOHN DOE";
  Door.UserLocation = "NEW YORK, NY";
  Door.NodeNumber = "001";
  Door.ProgramName = "Gravlok V1.0";
  Door.BbsName = "the BIG bbs";
  Door.SysopName = "jane o'hara-smith";
  BuildStatusPages();
  EXPECT_EQ(Sysop.StatusTopLines[0],
            "John Doe of New York, Ny at ~B" + std::string(30, ' ') + "[Line 001]");
  EXPECT_EQ(Sysop.StatusBottomLines[0],
            "Security: ~S  Time : ~R     ~A              " + std::string(8, ' ') + "Gravlok V1.0");
  EXPECT_EQ(Sysop.StatusTopLines[1], "BBS Name:   The Big Bbs");
  EXPECT_EQ(Sysop.StatusBottomLines[1], "Sysop Name: Jane O'hara-Smith");
}

TEST_F(StatusLineTest, PageOneWithLongNamesLosesTheLineNumber) {
  struct Case {
    std::string name, location, ending;
  };
  // clang-format off
  const Case cases[] = {
      {std::string(20, 'A'), std::string(30, 'B'), "bb at ~B[Line 001]"},       // 50: no padding
      {std::string(20, 'A'), std::string(29, 'B'), "bb at ~B [Line 001]"},      // 49: one space
      {std::string(35, 'A'), std::string(25, 'B'), "bb at ~B[Line 00"},         // cut at 78
      {std::string(35, 'A'), std::string(34, 'B'), "bbbbbbbbbb at ~"},          // "[Line" wholly lost
      {std::string(35, 'A'), std::string(255, 'B'), std::string(15, 'b')},     // count far below 1
  };
  // clang-format on
  for (const Case& c : cases) {
    Door.UserName = c.name;
    Door.UserLocation = c.location;
    BuildStatusPages();
    const std::string& top = Sysop.StatusTopLines[0];
    ASSERT_LE(top.size(), 78u);
    ASSERT_GE(top.size(), c.ending.size());
    EXPECT_EQ(top.substr(top.size() - c.ending.size()), c.ending)
        << c.name.size() << "+" << c.location.size();
  }
}

TEST_F(StatusLineTest, EmptyProgramNameEndsInTwentySpaces) {
  Door.ProgramName = "";
  BuildStatusPages();
  EXPECT_EQ(Sysop.StatusBottomLines[0],
            "Security: ~S  Time : ~R     ~A              " + std::string(20, ' '));
  EXPECT_EQ(Sysop.StatusBottomLines[0].size(), 64u);
  Door.ProgramName = "Gravlok V1.0        ";  // trailing spaces removed before aligning
  BuildStatusPages();
  EXPECT_EQ(Sysop.StatusBottomLines[0].str().substr(44), std::string(8, ' ') + "Gravlok V1.0");
}

TEST_F(StatusLineTest, Placeholders) {
  struct Case {
    const char* text;
    int16_t timeLeft;
    int16_t security;
    bool ansi;
    const char* baud;
    std::string want;
  };
  const Case cases[] = {
      {"~R|", 5, 0, false, "", "5 Min   |"},
      {"~R|", 10000, 0, false, "", "10000 Mi|"},
      {"~R|", -3, 0, false, "", "-3 Min  |"},
      {"~S|", 0, -1, false, "", "65535|"},
      {"~S|", 0, 7, false, "", "7    |"},
      {"~A|", 0, 0, true, "", "[ANSI]|"},
      {"~A|", 0, 0, false, "", "      |"},
      {"~B|", 0, 0, false, "2400 BAUD,N,8,1", "2400 Bps  |"},
      {"~B|", 0, 0, false, "19200", "19200 Bps |"},
      {"~B|", 0, 0, false, "115200ARQ/V42", "115200arq/|"},
      {"~C|", 0, 0, false, "", "10:00|"},
      {"a~Xb", 0, 0, false, "", "a?Xb"},
      {"end~", 0, 0, false, "", "end?"},
      {"~~R", 5, 0, false, "", "?5 Min"},
      {"~r", 5, 0, false, "", "?r"},
      {"~R~S~A", 5, 7, true, "", "5 Min   7    [ANSI]"},
  };
  for (const Case& c : cases) {
    Door.TimeLeft = c.timeLeft;
    Door.SecurityLevel = c.security;
    Door.AnsiMode = c.ansi;
    Door.BaudText = c.baud;
    EXPECT_EQ(DrawTexts(c.text).first, c.want) << c.text;
    EXPECT_EQ(Sysop.StatusTopLines[3], c.text) << "the stored page keeps its placeholders";
  }
}

TEST_F(StatusLineTest, PlaceholderTextsAreCutAt78) {
  Door.TimeLeft = 60;
  std::string text = std::string(74, '-') + "~R";
  EXPECT_EQ(DrawTexts(text).first, std::string(74, '-') + "60 M");
  EXPECT_EQ(LocalScreen.At(80, 24), (Cell{' ', 0x70}));
}

TEST_F(StatusLineTest, TildeInCallerNames) {
  Door.UserName = "BOB ~R";
  Door.UserLocation = "TOWN~";
  Door.BbsName = "THE ~SPOT";
  Door.TimeLeft = 42;
  Door.BaudText = "9600";
  BuildStatusPages();
  Sysop.StatusPage = 1;
  DrawStatusLine();
  // The name goes through the capitals rule first: "~R" becomes "~r", no code.
  EXPECT_EQ(Trim(BarText(24)).substr(0, 34), "Bob ?r of Town? at 9600 Bps       ");
  Sysop.StatusPage = 2;
  DrawStatusLine();
  EXPECT_EQ(Trim(BarText(24)), "BBS Name:   The ?spot");
}

TEST_F(StatusLineTest, PageOneAsDrawn) {
  Door.UserName = "JOHN DOE";
  Door.UserLocation = "NEW YORK, NY";
  Door.BaudText = "2400 BAUD,N,8,1";
  Door.SecurityLevel = 10;
  Door.TimeLeft = 60;
  Door.AnsiMode = true;
  Door.ProgramName = "Gravlok V1.0";
  BuildStatusPages();
  SelectStatusPage(1);
  EXPECT_EQ(BarText(24),
            "John Doe of New York, Ny at 2400 Bps  " + std::string(30, ' ') + "[Line 001]");
  EXPECT_EQ(Trim(BarText(25)), "Security: 10     Time : 60 Min       [ANSI]" +
                                   std::string(14 + 8, ' ') + "Gravlok V1.0");
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(LocalScreen.At(c, r).attr, 0x70) << c << "," << r;
  EXPECT_EQ(LocalScreen.At(1, 24).ch, ' ');
}

TEST_F(StatusLineTest, PageThreeShowsTimesAndSnoop) {
  Door.StartDate = "12-22-26";
  Door.StartTime = "09:58:07";
  Door.TimeLeft = 60;
  for (bool snoop : {true, false}) {
    Console.Snoop = snoop;
    SelectStatusPage(3);
    EXPECT_EQ(Trim(BarText(24)),
              "Program started on: 12-22-26 at 09:58   Current Time : 10:00   60 Min   Left");
    EXPECT_EQ(
        Trim(BarText(25)),
        std::string("Flags:  A:[        ]  B:[        ]  C:[        ]  D:[        ]   [Snoop ") +
            (snoop ? "ON]" : "OFF]"));
  }
  world.now_ms = 90 * 60 * 1000;  // an hour and a half later, the clock moves on
  DrawStatusLine();
  EXPECT_NE(BarText(24).find("Current Time : 11:30"), std::string::npos);
}

TEST_F(StatusLineTest, PagesFourToNineAreBlankGreyBars) {
  LocalScreen.attr = 0x1E;
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) LocalScreen.At(c, r) = Cell{'x', 0x1E};
  for (uint8_t page = 4; page <= 9; ++page) {
    SelectStatusPage(page);
    EXPECT_TRUE(Sysop.StatusLineOn);
    EXPECT_EQ(Sysop.StatusPage, page);
    for (int r = 24; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(LocalScreen.At(c, r), (Cell{' ', 0x70})) << int(page);
  }
}

TEST_F(StatusLineTest, PageTenSwitchesTheBarOff) {
  Door.UserName = "JOHN DOE";
  BuildStatusPages();
  SelectStatusPage(1);
  ASSERT_TRUE(Sysop.StatusLineOn);
  LocalScreen.attr = 0x1E;
  LocalScreen.GotoXY(12, 7);
  SelectStatusPage(10);
  EXPECT_FALSE(Sysop.StatusLineOn);
  EXPECT_EQ(Sysop.StatusPage, 10);
  EXPECT_EQ(LocalScreen.col, 12);
  EXPECT_EQ(LocalScreen.row, 7);
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(LocalScreen.At(c, r), (Cell{' ', 0x1E}));

  DrawStatusLine();  // as after the sysop toggles Snoop: page 10's empty texts on a grey bar
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(LocalScreen.At(c, 24), (Cell{' ', 0x70}));

  SelectStatusPage(1);
  EXPECT_TRUE(Sysop.StatusLineOn);
  EXPECT_EQ(Trim(BarText(24)).substr(0, 11), "John Doe of");
}

TEST_F(StatusLineTest, DrawingKeepsTheCursorAndSendsNothing) {
  LocalScreen.GotoXY(17, 5);
  SelectStatusPage(2);
  EXPECT_EQ(LocalScreen.col, 17);
  EXPECT_EQ(LocalScreen.row, 5);
  EXPECT_EQ(world.sent, "");
}

TEST_F(StatusLineTest, CursorOnStatusRowScrollsTextUpFirst) {
  for (int r = 1; r <= 23; ++r)
    WriteAt(1, static_cast<uint8_t>(r), 0x07, "row " + std::to_string(r));
  for (int row : {24, 25}) {
    LocalScreen.GotoXY(7, row);
    WriteAt(1, 24, 0x07, "just written");
    DrawStatusLine();
    EXPECT_EQ(LocalScreen.col, 7) << row;
    EXPECT_EQ(LocalScreen.row, row) << "the cursor is put back where it was";
  }
  // Two draws, each one line of scrolling: the text area moved up twice.
  EXPECT_EQ(LocalScreen.RowText(1), "row 3");
  EXPECT_EQ(LocalScreen.RowText(20), "row 22");
  EXPECT_EQ(LocalScreen.At(1, 24), (Cell{' ', 0x70}));
}

TEST_F(StatusLineTest, DoorInfoWindowCells) {
  SnapshotClock clock(world.clock);
  gClock = &clock;
  Door.UserName = "JOHN DOE";
  Door.UserLocation = "NEW YORK";
  Door.BaudText = "2400";  // no space: no Baud value
  Door.SecurityLevel = -1;
  Door.TimeLeft = 45;
  Door.OutputBuffered = true;
  Console.SysopKeysOn = true;
  Console.UserKeysOn = false;
  Door.LocalMode = false;
  Door.StartTime = "09:58:07";
  Door.StartDate = "12-22-26";
  Door.DropNode = "3";
  LocalScreen.Write("left on the screen");
  DoorInfoWindow();

  ASSERT_FALSE(clock.pauses.empty());
  EXPECT_EQ(clock.pauses.back(), 500u);
  const TextScreen& s = clock.shots.back();
  const uint8_t white = 0x0F, red = 0x0C, yellow = 0x0E, green = 0x02;
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 0x07})) << "the screen was cleared first";
  EXPECT_EQ(s.At(1, 2), (Cell{0xC9, white}));
  EXPECT_EQ(s.At(79, 14), (Cell{0xBC, white}));
  EXPECT_EQ(s.At(5, 2), (Cell{0xB9, white}));
  EXPECT_EQ(Chars(s, 6, 2, 12), " REDodi 4.1 ");
  EXPECT_EQ(s.At(6, 2).attr, red);
  EXPECT_EQ(s.At(17, 2).attr, red);
  EXPECT_EQ(s.At(18, 2), (Cell{0xCC, white}));
  EXPECT_EQ(s.At(19, 2), (Cell{0xCD, white}));

  struct Item {
    int c, r;
    std::string text;
    uint8_t attr;
  };
  // clang-format off
  const Item items[] = {
      {3, 4, "User:", yellow},       {13, 4, "JOHN DOE", green},    {3, 5, "Location:", yellow},
      {13, 5, "NEW YORK", green},    {3, 6, "Baud:", yellow},       {3, 7, "Security:", yellow},
      {13, 7, "65535", green},       {3, 8, "Time:", yellow},       {13, 8, "45", green},
      {3, 9, "A-Flags:", yellow},    {3, 12, "D-Flags:", yellow},   {42, 4, "BBS Type:", yellow},
      {42, 5, "Buffers:", yellow},   {54, 5, "ON", green},          {42, 6, "Sysop Keys:", yellow},
      {54, 6, "ON", green},          {42, 7, "User Keys:", yellow}, {54, 7, "OFF", green},
      {54, 8, "OFF", green},         {42, 9, "Exit Path:", yellow}, {54, 10, "09:58:07", green},
      {54, 11, "12-22-26", green},   {42, 12, "Node:", yellow},     {54, 12, "3", green},
  };
  // clang-format on
  for (const Item& it : items) {
    EXPECT_EQ(Chars(s, it.c, it.r, static_cast<int>(it.text.size())), it.text) << it.text;
    for (int k = 0; k < static_cast<int>(it.text.size()); ++k)
      EXPECT_EQ(s.At(it.c + k, it.r).attr, it.attr) << it.text;
  }
  EXPECT_EQ(s.At(13, 6), (Cell{' ', white})) << "the Baud value is empty";
  EXPECT_EQ(s.At(13, 9), (Cell{' ', white})) << "flags have no value";

  EXPECT_EQ(LocalScreen.RowText(2), "") << "the screen is cleared afterwards";
  EXPECT_EQ(LocalScreen.RowText(4), "");
  EXPECT_EQ(world.sent, "");
}

TEST_F(StatusLineTest, DoorInfoWindowBaudWordAndDebugPause) {
  const struct {
    const char* baud;
    const char* shown;
  } cases[] = {{"2400 BAUD,N,8,1", "2400 "}, {"115200000 X", "115200"}, {" 9600", "  "}};
  for (const auto& bc : cases) {
    SnapshotClock clock(world.clock);
    gClock = &clock;
    Door.BaudText = bc.baud;
    DoorInfoWindow();
    EXPECT_EQ(Chars(clock.shots.back(), 13, 6, static_cast<int>(std::string(bc.shown).size())),
              bc.shown)
        << bc.baud;
  }

  world.now_ms = 0;
  gClock = &world.clock;
  DoorInfoWindow();
  EXPECT_EQ(world.now_ms, 380 + 500);
  world.now_ms = 0;
  Door.DebugOn = true;
  DoorInfoWindow();
  EXPECT_EQ(world.now_ms, 380 + 500 + 3000);
}

// Every value is cut to its field: a long name stops before "BBS Type:",
// a long location before the frame; the node is shown whole.
TEST_F(StatusLineTest, DoorInfoWindowCutsEveryValueToItsField) {
  SnapshotClock clock(world.clock);
  gClock = &clock;
  Door.UserName = std::string(35, 'N');
  Door.UserLocation = std::string(120, 'L');
  Door.StartDate = std::string(20, 'D');
  Door.DropNode = "012";
  DoorInfoWindow();
  const TextScreen& s = clock.shots.back();
  EXPECT_EQ(Chars(s, 13, 4, 29), std::string(28, 'N') + " ");
  EXPECT_EQ(Chars(s, 42, 4, 9), "BBS Type:");
  EXPECT_EQ(Chars(s, 13, 5, 29), std::string(28, 'L') + " ");
  EXPECT_EQ(s.At(79, 5), (Cell{0xBA, 0x0F})) << "the frame stays";
  EXPECT_EQ(s.At(1, 6), (Cell{0xBA, 0x0F}));
  EXPECT_EQ(Chars(s, 54, 11, 20), std::string(20, 'D'));
  EXPECT_EQ(Chars(s, 54, 12, 4), "012 ");
}

// The window's node is the node the door runs as, all three digits.
TEST(DoorInfoWindowNode, TheNodeTheDoorRunsAs) {
  for (const auto& [args, node] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, "001"}, {{"/N12"}, "012"}, {{"/N7"}, "007"}}) {
    DoorHarness h;
    h.WriteFile("DOOR.SYS", DoorSys{}.Text());
    SnapshotClock clock(h.world.clock);
    h.RunMain(
        [&] {
          gClock = &clock;
          GetDorinfo(Door.NodeNumber, "");
        },
        args);
    // The shot at the window's half second.
    auto at = std::find(clock.pauses.begin(), clock.pauses.end(), 500u);
    ASSERT_NE(at, clock.pauses.end());
    EXPECT_EQ(Chars(clock.shots[static_cast<size_t>(at - clock.pauses.begin())], 54, 12, 4),
              node + " ")
        << node;
  }
}

}  // namespace
