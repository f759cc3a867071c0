// The window layer: direct writes, frames, boxes, region copies, the exploding box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/console/video.h"
#include "tests/fakes/fake.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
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

// Fills the whole screen with one character and attribute.
void FillScreen(uint8_t ch, uint8_t attr) {
  for (auto& row : LocalScreen.cells)
    for (Cell& c : row) c = Cell{ch, attr};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Install();
    LoadDoorState();
  }
  const Cell& At(int c, int r) const { return LocalScreen.At(c, r); }

  FakeWorld world;
};

TEST_F(WindowTest, MakeAttrPutsBackgroundInHighNibble) {
  EXPECT_EQ(MakeAttr(15, 0), 0x0F);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(MakeAttr(14, 1), 0x1E);
  EXPECT_EQ(MakeAttr(17, 1), 0x11);  // an unmasked foreground spills into the background
}

TEST_F(WindowTest, WriteAtContinuesOnNextRowAndStopsAtScreenEnd) {
  FillScreen('.', 0x07);
  WriteAt(78, 3, 0x1E, "abcde");
  EXPECT_EQ(Chars(LocalScreen, 78, 3, 3), "abc");
  EXPECT_EQ(Chars(LocalScreen, 1, 4, 3), "de.");
  EXPECT_EQ(At(80, 3).attr, 0x1E);
  EXPECT_EQ(At(2, 4).attr, 0x1E);
  EXPECT_EQ(At(3, 4).attr, 0x07);

  WriteAt(79, 25, 0x4F, "wxyz");  // the last two characters are past the last cell
  EXPECT_EQ(Chars(LocalScreen, 79, 25, 2), "wx");
  EXPECT_EQ(Chars(LocalScreen, 1, 1, 2), "..");

  WriteAt(5, 6, 0x4F, "");
  EXPECT_EQ(At(5, 6), (Cell{'.', 0x07}));
}

TEST_F(WindowTest, WritesOffTheScreenAreDroppedCellByCell) {
  FillScreen('.', 0x07);
  WriteAt(0, 2, 0x1F, "xy");  // column 0: the first cell is dropped
  EXPECT_EQ(At(80, 1), (Cell{'.', 0x07}));
  EXPECT_EQ(At(1, 2), (Cell{'y', 0x1F}));
  WriteAt(10, 0, 0x1F, "z");
  WriteAt(10, 26, 0x1F, "z");
  WriteAt(81, 1, 0x1F, "z");
  // Left side, bottom row and the run's first three cells lie off the screen.
  DrawFrame(-3, 20, 60, 30, 15, 0, 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      uint8_t want = '.';
      if (r == 2 && c == 1) want = 'y';
      if (r == 20 && c < 60) want = 0xC4;
      if (r == 20 && c == 60) want = 0xBF;
      if (r > 20 && c == 60) want = 0xB3;
      EXPECT_EQ(At(c, r).ch, want) << c << "," << r;
    }
}

TEST_F(WindowTest, WriteCharsAtKeepsAttributes) {
  FillScreen(' ', 0x35);
  WriteCharsAt(10, 5, "hi");
  EXPECT_EQ(At(10, 5), (Cell{'h', 0x35}));
  EXPECT_EQ(At(11, 5), (Cell{'i', 0x35}));
}

TEST_F(WindowTest, RetraceWaitWritesTheSameCells) {
  WriteAt(70, 10, 0x2A, "snow free text");
  WriteCharsAt(1, 12, "chars");
  TextScreen plain = LocalScreen;
  LocalScreen.Reset();
  Console.CheckSnow = true;
  WriteAt(70, 10, 0x2A, "snow free text");
  WriteCharsAt(1, 12, "chars");
  Console.CheckSnow = false;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(LocalScreen.At(c, r), plain.At(c, r));
}

TEST_F(WindowTest, CharRunLimits) {
  EXPECT_EQ(CharRun(0, 'x'), "");
  EXPECT_EQ(CharRun(1, 'x'), "x");
  EXPECT_EQ(CharRun(80, 'x'), std::string(80, 'x'));
  EXPECT_EQ(CharRun(81, 'x'), "x");
  EXPECT_EQ(CharRun(255, 'x'), "x");
}

// The rows (from row y) of a frame drawn at column x; '.' is an untouched cell.
struct FrameCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> rows;
};

TEST_F(WindowTest, FrameShapesInSingleLine) {
  const std::string TL = "\xDA", TR = "\xBF", BL = "\xC0", BR = "\xD9", H = "\xC4", V = "\xB3";
  const FrameCase cases[] = {
      {"normal",
       10,
       5,
       14,
       8,
       {TL + H + H + H + TR, V + "..." + V, V + "..." + V, BL + H + H + H + BR, "....."}},
      // x2 = x1: the run count -1 is the byte 255 and draws one piece at x1 + 1;
      // the right-hand pieces land on column x1.
      {"one wide", 10, 5, 10, 7, {TR + H + ".", V + "..", BR + H + ".", "..."}},
      {"two wide", 10, 5, 11, 7, {TL + TR + ".", V + V + ".", BL + BR + "."}},
      {"two high", 10, 5, 13, 6, {TL + H + H + TR, BL + H + H + BR, "...."}},
      {"one high", 10, 5, 13, 5, {BL + H + H + BR, "...."}},
  };
  for (const FrameCase& fc : cases) {
    FillScreen('.', 0x07);
    DrawFrame(fc.x1, fc.y1, fc.x2, fc.y2, 11, 1, 1);
    for (size_t i = 0; i < fc.rows.size(); ++i) {
      int r = fc.y1 + static_cast<int>(i);
      EXPECT_EQ(Chars(LocalScreen, fc.x1, r, static_cast<int>(fc.rows[i].size())), fc.rows[i])
          << fc.name << " row " << r;
      for (size_t k = 0; k < fc.rows[i].size(); ++k)
        EXPECT_EQ(At(fc.x1 + static_cast<int>(k), r).attr, fc.rows[i][k] == '.' ? 0x07 : 0x1B)
            << fc.name << " row " << r << " col " << k;
    }
    EXPECT_EQ(At(fc.x1 - 1, fc.y1).ch, '.') << fc.name;
  }
}

TEST_F(WindowTest, FrameStylePieces) {
  struct StyleCase {
    uint8_t style;
    std::string pieces;  // top-left, horizontal, top-right, vertical, bottom-left, bottom-right
  };
  const StyleCase cases[] = {
      {0, "      "},
      {1, "\xDA\xC4\xBF\xB3\xC0\xD9"},
      {2, "\xC9\xCD\xBB\xBA\xC8\xBC"},
      {3, "\xD6\xC4\xB7\xBA\xD3\xBD"},
      {4, "\xD5\xCD\xB8\xB3\xD4\xBE"},
      {'*', "******"},
  };
  for (const StyleCase& sc : cases) {
    FillScreen('.', 0x07);
    DrawFrame(1, 1, 3, 3, 15, 0, sc.style);
    std::string got = Chars(LocalScreen, 1, 1, 3) + Chars(LocalScreen, 1, 2, 1) +
                      Chars(LocalScreen, 1, 3, 1) + Chars(LocalScreen, 3, 3, 1);
    std::string want = sc.pieces.substr(0, 3) + sc.pieces.substr(3, 1) + sc.pieces.substr(4, 2);
    EXPECT_EQ(got, want) << "style " << int(sc.style);
    EXPECT_EQ(At(2, 3).ch, Byte(sc.pieces[1])) << "style " << int(sc.style);
    EXPECT_EQ(At(3, 2).ch, Byte(sc.pieces[3])) << "style " << int(sc.style);
    EXPECT_EQ(At(2, 2).ch, '.') << "a frame leaves the inside alone";
  }
}

TEST_F(WindowTest, DrawBoxOfStatusRowsBlanksThemInOneAttribute) {
  FillScreen('x', 0x1F);
  DrawBox(1, 24, 80, 25, 0, 7, 0);
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(At(c, r), (Cell{' ', 0x70})) << c << "," << r;
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(At(c, 23), (Cell{'x', 0x1F}));
}

TEST_F(WindowTest, DrawBoxFillsTheInside) {
  FillScreen('x', 0x07);
  DrawBox(5, 5, 10, 8, 14, 1, 2);
  for (int r = 6; r <= 7; ++r)
    for (int c = 6; c <= 9; ++c) EXPECT_EQ(At(c, r), (Cell{' ', 0x1E}));
  EXPECT_EQ(At(5, 5), (Cell{0xC9, 0x1E}));
  EXPECT_EQ(At(10, 8), (Cell{0xBC, 0x1E}));
  EXPECT_EQ(At(11, 6).ch, 'x');
}

TEST_F(WindowTest, FillRegionStopsAtColumn80) {
  FillScreen('x', 0x07);
  FillRegion(70, 3, 120, 4, 15, 4);
  for (int r = 3; r <= 4; ++r) {
    EXPECT_EQ(At(69, r).ch, 'x');
    for (int c = 70; c <= 80; ++c) EXPECT_EQ(At(c, r), (Cell{' ', 0x4F}));
  }
  EXPECT_EQ(At(1, 4).ch, 'x');
  EXPECT_EQ(At(1, 5).ch, 'x');
  FillRegion(1, 10, 80, 9, 15, 4);  // y1 > y2: nothing
  FillRegion(1, -5, 2, 0, 15, 4);   // rows above the screen: nothing
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(At(c, 9).ch, 'x');
    EXPECT_EQ(At(c, 10).ch, 'x');
    EXPECT_EQ(At(c, 1).ch, 'x');
  }
}

TEST_F(WindowTest, SaveAndRestoreRegionRowByRow) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      LocalScreen.At(c, r) =
          Cell{static_cast<uint8_t>('A' + (c + r) % 26), static_cast<uint8_t>(r)};
  TextScreen before = LocalScreen;
  RegionBuffer buffer;
  SaveRegion(3, 3, 6, 4, buffer);
  ASSERT_EQ(buffer.size(), 8u);
  EXPECT_EQ(buffer[0], before.At(3, 3));
  EXPECT_EQ(buffer[3], before.At(6, 3));
  EXPECT_EQ(buffer[4], before.At(3, 4));
  FillRegion(1, 1, 80, 25, 0, 0);
  RestoreRegion(3, 3, 6, 4, buffer);
  for (int r = 3; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) EXPECT_EQ(At(c, r), before.At(c, r));
  EXPECT_EQ(At(7, 3), (Cell{' ', 0x00}));
}

TEST_F(WindowTest, CopyRegionMayOverlapItsSource) {
  for (int r = 1; r <= 4; ++r)
    WriteAt(1, static_cast<uint8_t>(r), static_cast<uint8_t>(r), std::string(10, char('0' + r)));
  CopyRegion(1, 1, 10, 3, 3, 2);  // down and right, overlapping
  EXPECT_EQ(Chars(LocalScreen, 1, 1, 12), std::string(10, '1') + "  ");
  EXPECT_EQ(Chars(LocalScreen, 1, 2, 12), "22" + std::string(10, '1'));
  EXPECT_EQ(Chars(LocalScreen, 1, 3, 12), "33" + std::string(10, '2'));
  EXPECT_EQ(Chars(LocalScreen, 1, 4, 12), "44" + std::string(10, '3'));
  EXPECT_EQ(At(3, 4).attr, 3);
}

TEST_F(WindowTest, CopyRegionAbove64KCopiesNothing) {
  FillScreen('x', 0x07);
  WriteAt(1, 1, 0x1F, "top");
  TextScreen before = LocalScreen;
  CopyRegion(1, 1, 255, 255, 5, 5);  // 255 * 255 * 2 bytes
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(At(c, r), before.At(c, r));
}

TEST_F(WindowTest, ScrollRegionUpOfOneRowBlanksItsCharacters) {
  FillScreen('x', 0x07);
  WriteAt(5, 10, 0x1E, "hello");
  WriteAt(10, 10, 0x2F, "world");
  ScrollRegionUp(5, 10, 14, 10);
  for (int c = 5; c <= 14; ++c) EXPECT_EQ(At(c, 10).ch, ' ');
  EXPECT_EQ(At(5, 10).attr, 0x1E);
  EXPECT_EQ(At(14, 10).attr, 0x2F);
  EXPECT_EQ(At(4, 10).ch, 'x');
  EXPECT_EQ(At(15, 10).ch, 'x');
  EXPECT_EQ(At(5, 9).ch, 'x');
  EXPECT_EQ(At(5, 11).ch, 'x');
}

TEST_F(WindowTest, ScrollRegionUpOfTextArea) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      LocalScreen.At(c, r) = Cell{static_cast<uint8_t>('A' + r - 1), static_cast<uint8_t>(r)};
  ScrollRegionUp(1, 1, 80, 23);
  for (int c = 1; c <= 80; ++c) {
    for (int r = 1; r <= 22; ++r)
      ASSERT_EQ(At(c, r), (Cell{static_cast<uint8_t>('A' + r), static_cast<uint8_t>(r + 1)}));
    EXPECT_EQ(At(c, 23), (Cell{' ', 23})) << "the bottom row keeps its attributes";
    EXPECT_EQ(At(c, 24), (Cell{'X', 24}));
    EXPECT_EQ(At(c, 25), (Cell{'Y', 25}));
  }
}

// Scrolling moves the rows in place; the cells come out as a copy of the
// rows below through a buffer (CopyRegion) and a blanked bottom row give
// them, also for rectangles at and past the screen's edges.
TEST_F(WindowTest, ScrollRegionUpGivesTheCellsOfACopyAndABlankRow) {
  struct Rect {
    uint8_t x1, y1, x2, y2;
  };
  const Rect rects[] = {{1, 1, 80, 23},   {5, 3, 40, 12},   {80, 1, 80, 25}, {1, 24, 80, 25},
                        {70, 20, 90, 25}, {10, 20, 20, 30}, {3, 7, 3, 8}};
  for (const Rect& r : rects) {
    for (int row = 1; row <= 25; ++row)
      for (int c = 1; c <= 80; ++c)
        LocalScreen.At(c, row) =
            Cell{static_cast<uint8_t>('!' + (row * 7 + c) % 90), static_cast<uint8_t>(row * 3 + c)};
    TextScreen start = LocalScreen;
    CopyRegion(r.x1, static_cast<uint8_t>(r.y1 + 1), r.x2, r.y2, r.x1, r.y1);
    WriteCharsAt(r.x1, r.y2, CharRun(static_cast<uint8_t>(r.x2 - r.x1 + 1), ' '));
    TextScreen copied = LocalScreen;
    LocalScreen = start;
    ScrollRegionUp(r.x1, r.y1, r.x2, r.y2);
    for (int row = 1; row <= 25; ++row)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(At(c, row), copied.At(c, row))
            << int(r.x1) << "," << int(r.y1) << "-" << int(r.x2) << "," << int(r.y2) << " at " << c
            << "," << row;
  }
}

// The top-left and bottom-right corners of the box drawn in a snapshot.
struct BoxSeen {
  int left, top, right, bottom;
};

// The double-line box on a screen: its corners found by their pieces.
BoxSeen FindBox(const TextScreen& s) {
  BoxSeen b{0, 0, 0, 0};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (s.At(c, r).ch == 0xC9 && b.left == 0) b.left = c, b.top = r;
      if (s.At(c, r).ch == 0xBC) b.right = c, b.bottom = r;
    }
  return b;
}

TEST_F(WindowTest, ExplodeBoxGrowsFromTheCentre) {
  SnapshotClock clock(world.clock);
  gClock = &clock;
  ExplodeBox(1, 2, 79, 14, 15, 0, 2);

  // A pause after each growing box; the full box is drawn after the last one.
  ASSERT_EQ(clock.shots.size(), 38u);
  for (uint32_t ms : clock.pauses) EXPECT_EQ(ms, 10u);
  EXPECT_EQ(world.now_ms, 380);
  BoxSeen first = FindBox(clock.shots[0]);
  EXPECT_EQ(first.left, 39);
  EXPECT_EQ(first.top, 7);
  EXPECT_EQ(first.right, 42);
  EXPECT_EQ(first.bottom, 10);
  EXPECT_EQ(clock.shots[0].At(38, 7), (Cell{' ', 0x07})) << "nothing outside the first box";
  EXPECT_EQ(clock.shots[0].At(40, 8), (Cell{' ', 0x0F})) << "the box is filled";
  BoxSeen second = FindBox(clock.shots[1]);
  EXPECT_EQ(second.left, 38);
  EXPECT_EQ(second.top, 6);
  EXPECT_EQ(second.right, 43);
  EXPECT_EQ(second.bottom, 11);
  BoxSeen last = FindBox(clock.shots.back());
  EXPECT_EQ(last.left, 2) << "the 38th box is not yet the full one";

  EXPECT_EQ(At(1, 2), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(At(79, 14), (Cell{0xBC, 0x0F}));
  EXPECT_EQ(At(40, 2), (Cell{0xCD, 0x0F}));
  EXPECT_EQ(At(1, 8), (Cell{0xBA, 0x0F}));
  EXPECT_EQ(At(40, 8), (Cell{' ', 0x0F}));
  EXPECT_EQ(At(80, 2), (Cell{' ', 0x07}));
  EXPECT_EQ(At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(At(1, 15), (Cell{' ', 0x07}));
}

TEST_F(WindowTest, ExplodeBoxPauseGrowsWithDelay) {
  const struct {
    int32_t delay;
    int64_t ms;
  } cases[] = {{100, 380}, {1000, 3800}, {0, 0}, {-50, 0}};
  for (const auto& dc : cases) {
    world.now_ms = 0;
    Sysop.ExplodeDelay = dc.delay;
    ExplodeBox(1, 2, 79, 14, 15, 0, 2);
    EXPECT_EQ(world.now_ms, dc.ms) << "delay " << dc.delay;
  }
}

TEST_F(WindowTest, ExplodeBoxOfSmallSidesStartsAtFullSize) {
  SnapshotClock clock(world.clock);
  gClock = &clock;
  ExplodeBox(10, 5, 12, 20, 15, 0, 2);  // three columns wide
  ASSERT_FALSE(clock.shots.empty());
  BoxSeen narrow = FindBox(clock.shots[0]);
  EXPECT_EQ(narrow.left, 10);
  EXPECT_EQ(narrow.right, 12);
  EXPECT_EQ(narrow.top, 11);
  EXPECT_EQ(narrow.bottom, 14);

  clock.shots.clear();
  LocalScreen.Reset();
  ExplodeBox(10, 5, 40, 7, 15, 0, 2);  // three rows high
  ASSERT_FALSE(clock.shots.empty());
  BoxSeen flat = FindBox(clock.shots[0]);
  EXPECT_EQ(flat.left, 24);
  EXPECT_EQ(flat.right, 27);
  EXPECT_EQ(flat.top, 5);
  EXPECT_EQ(flat.bottom, 7);

  clock.shots.clear();
  LocalScreen.Reset();
  ExplodeBox(10, 5, 12, 7, 15, 0, 2);  // small both ways: one pass
  EXPECT_EQ(clock.shots.size(), 1u);
  BoxSeen tiny = FindBox(clock.shots[0]);
  EXPECT_EQ(tiny.left, 10);
  EXPECT_EQ(tiny.top, 5);
  EXPECT_EQ(tiny.right, 12);
  EXPECT_EQ(tiny.bottom, 7);
}

TEST_F(WindowTest, ExplodeBoxStepsTwoColumnsWhenTall) {
  SnapshotClock clock(world.clock);
  gClock = &clock;
  ExplodeBox(1, 1, 20, 20, 15, 0, 2);  // 2 * 20 > 20: two columns a pass
  ASSERT_GE(clock.shots.size(), 2u);
  BoxSeen first = FindBox(clock.shots[0]);
  BoxSeen second = FindBox(clock.shots[1]);
  EXPECT_EQ(first.left, 9);
  EXPECT_EQ(first.right, 12);
  EXPECT_EQ(second.left, 7);
  EXPECT_EQ(second.right, 14);
  EXPECT_EQ(second.top, first.top - 1);
  EXPECT_EQ(At(1, 1).ch, 0xC9);
  EXPECT_EQ(At(20, 20).ch, 0xBC);
}

}  // namespace
