// Console output: the caller's byte stream and the local screen of the writers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/console/ansi.h"
#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "tests/harness.h"

namespace {

// The door's run with a caller on the fake line; what the caller was sent
// during body is kept in sent.
class OutputTest : public ::testing::Test {
 protected:
  // Runs body with a serial caller (ansi: ANSI terminal) and no status line.
  void Call(bool ansi, const std::function<void()>& body) {
    h.RunMain([&] {
      Door.LocalMode = false;
      Door.AnsiMode = ansi;
      Sysop.StatusLineOn = false;
      h.world.sent.clear();
      body();
      sent = h.world.sent;
    });
  }
  const Cell& At(int c, int r) const { return LocalScreen.At(c, r); }

  DoorHarness h;
  std::string sent;
};

// Fills rows from..to with a text naming each row.
void FillRows(int from, int to) {
  for (int r = from; r <= to; ++r) {
    LocalScreen.GotoXY(1, r);
    LocalScreen.Write("row " + std::to_string(r));
  }
}

// The cells of rows 24 and 25.
std::vector<Cell> StatusCells() {
  std::vector<Cell> v;
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) v.push_back(LocalScreen.At(c, r));
  return v;
}

TEST_F(OutputTest, WriteLineInAnsiModeSurroundsTheLineEndWithColours) {
  Call(true, [&] {
    WriteLine(0, 14, 0, "Hi");
    EXPECT_EQ(h.Row(1), "Hi");
    EXPECT_EQ(At(1, 1).attr, 0x0E);
    EXPECT_EQ(LocalScreen.row, 2);
    EXPECT_EQ(LocalScreen.col, 1);
    EXPECT_EQ(LocalScreen.attr, 0x0E);
    EXPECT_EQ(Console.CurFore, 14);
  });
  EXPECT_EQ(sent, Esc("[0;1;33;40m") + "Hi" + Esc("[0;0;30;40m") + "\r\n" + Esc("[0;1;33;40m"));
}

TEST_F(OutputTest, WriteLineInPlainModeSendsOnlyTheText) {
  Call(false, [&] {
    WriteLine(0, 14, 0, "Hi");
    EXPECT_EQ(h.Row(1), "Hi");
    EXPECT_EQ(At(2, 1).attr, 0x0E);
    EXPECT_EQ(LocalScreen.row, 2);
  });
  EXPECT_EQ(sent, "Hi\r\n");
}

TEST_F(OutputTest, EmptyWriteTextStillSendsItsColour) {
  Call(true, [&] {
    Console.CurFore = 7;
    WriteText(0, 15, 0, "");
    EXPECT_EQ(Console.CurFore, 15);
  });
  EXPECT_EQ(sent, Esc("[0;1;37;40m"));
}

struct ColorExample {
  int back, fore, blink;
  std::string seq;  // after ESC
  int attr;         // the local attribute it gives
};

TEST_F(OutputTest, SetColorSendsInAnsiModeAndAppliesLocally) {
  const ColorExample cases[] = {
      {0, 15, 0, "[0;1;37;40m", 0x0F},
      {0, 7, 0, "[0;0;37;40m", 0x07},
      {0, 0, 0, "[0;0;30;40m", 0x00},
      {1, 14, 1, "[1;5;33;44m", 0x9E},
      {4, 3, 0, "[0;0;36;41m", 0x43},
      // beyond the colour model: 16..31 blink, others keep their colour bits
      {0, 26, 0, "[1;5;32;40m", 0x8A},
      {0, 17, 0, "[0;5;34;40m", 0x81},
      {9, 7, 0, "[0;0;37;44m", 0x17},
      {0, 40, 0, "[0;1;30;40m", 0x08},
  };
  for (const auto& c : cases) {
    for (bool ansi : {true, false}) {
      Call(ansi, [&] {
        Console.CurBack = 3;
        SetColor(static_cast<uint8_t>(c.back), static_cast<uint8_t>(c.fore),
                 static_cast<uint8_t>(c.blink));
        EXPECT_EQ(LocalScreen.attr, c.attr) << c.seq << " ansi " << ansi;
        EXPECT_EQ(Console.CurBack, 3) << "SetColor leaves the current colour alone";
      });
      EXPECT_EQ(sent, ansi ? Esc(c.seq) : "") << c.seq;
    }
    EXPECT_EQ(ColorSequence(static_cast<uint8_t>(c.back), static_cast<uint8_t>(c.fore),
                            static_cast<uint8_t>(c.blink)),
              Esc(c.seq));
  }
}

TEST_F(OutputTest, ColorCodeOfInlineDigits) {
  Call(true, [&] {
    EXPECT_EQ(ColorCode('E', '0'), Esc("[0;1;33;40m"));
    EXPECT_EQ(ColorCode('7', '0'), Esc("[0;0;37;40m"));
    EXPECT_EQ(ColorCode('1', 'C'), Esc("[0;5;34;41m"));
    EXPECT_EQ(ColorCode('F', 'F'), Esc("[1;5;37;47m"));
    EXPECT_EQ(ColorCode('e', '0'), "");
    EXPECT_EQ(ColorCode('E', 'G'), "");
    EXPECT_EQ(ColorCode('E', ';'), "");
    Door.AnsiMode = false;
    EXPECT_EQ(ColorCode('E', '0'), "");
  });
}

struct InlineCase {
  std::string text;
  bool ansi;
  std::string wantSent;  // after the write's own colour sequence
  std::string wantRow;   // local row 1
};

TEST_F(OutputTest, InlineCodesExpandOrVanish) {
  const std::string e0 = Esc("[0;1;33;40m");
  // clang-format off
  const InlineCase cases[] = {
      {"A\x0b[E0B", false, "AB", "AB"},
      {"A\x0b[E0B", true, "A" + e0 + "B", "AB"},
      {"A\x0b[x0B", true, "AB", "AB"},        // not a hexadecimal digit: removed
      {"A\x0b[e0B", true, "AB", "AB"},        // lower case is not a digit either
      {"A\x0b[E", true, "A", "A"},            // unfinished at the end
      {"A\x0b[", true, "A", "A"},
      {"A\x0b", true, "A\x0b", "A\x0b"},      // no "[": an ordinary character
      // a removal that brings a Ctrl-K and "[" together makes a new code
      {"X\x0b\x0b[ZZ[E0Y", false, "XY", "XY"},
      {"X\x0b\x0b[ZZ[E0Y", true, "X" + e0 + "Y", "XY"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string own;
    Call(c.ansi, [&] {
      WriteText(0, 7, 0, c.text);
      EXPECT_EQ(h.Row(1), c.wantRow);
      EXPECT_EQ(Console.CurFore, 7) << "inline codes leave the current colour";
      if (!c.ansi) {
        // In plain mode a code changes no colour on the local screen either.
        for (int col = 1; col <= static_cast<int>(c.wantRow.size()); ++col)
          EXPECT_EQ(At(col, 1).attr, 0x07) << col;
        EXPECT_EQ(LocalScreen.attr, 0x07);
      }
      own = c.ansi ? ColorSequence(0, 7, 0) : "";
    });
    EXPECT_EQ(sent, own + c.wantSent);
  }
}

TEST_F(OutputTest, InlineCodeColoursTheLocalScreen) {
  Call(true, [&] {
    WriteText(0, 7, 0, "A\x0b[E0B\x0b[1CC");
    EXPECT_EQ(At(1, 1).attr, 0x07);
    EXPECT_EQ(At(2, 1).attr, 0x0E);
    EXPECT_EQ(At(3, 1).attr, 0xC1);
  });
}

TEST_F(OutputTest, ExpandedTextIsCutAt255) {
  std::string body(238, 'x');
  std::string text = "\x0b[E0" + std::string("ab") + "\x0b[70" + body + "yz";  // 250 characters
  ASSERT_EQ(text.size(), 250u);
  std::string expanded = Esc("[0;1;33;40m") + "ab" + Esc("[0;0;37;40m") + body + "yz";
  ASSERT_EQ(expanded.size(), 266u);
  Call(true, [&] { WriteText(0, 7, 0, text); });
  EXPECT_EQ(sent, ColorSequence(0, 7, 0) + expanded.substr(0, 255));
}

TEST_F(OutputTest, LongTextIsCutAt255) {
  Call(false, [&] { WriteText(0, 7, 0, std::string(300, 'q')); });
  EXPECT_EQ(sent, std::string(255, 'q'));
}

TEST_F(OutputTest, ClearScreenAnsiWithoutStatusLine) {
  Call(true, [&] {
    FillRows(1, 25);
    ClearScreen();
    EXPECT_EQ(h.Screen(), "");
    EXPECT_EQ(At(80, 25).attr, 0x0F);
    EXPECT_EQ(LocalScreen.col, 1);
    EXPECT_EQ(LocalScreen.row, 1);
    EXPECT_EQ(Console.CurFore, 15);
  });
  EXPECT_EQ(sent, Esc("[0;1;37;40m") + Esc("[2J"));
}

TEST_F(OutputTest, ClearScreenPlainWithoutStatusLine) {
  Call(false, [&] {
    FillRows(1, 25);
    LocalScreen.attr = 0x1F;
    ClearScreen();
    EXPECT_EQ(h.Screen(), "");
    EXPECT_EQ(At(80, 25).attr, 0x07);
    EXPECT_EQ(LocalScreen.row, 1);
  });
  EXPECT_EQ(sent, "\x0c");
}

TEST_F(OutputTest, ClearScreenWithStatusLineSendsFormFeedAndKeepsRows24And25) {
  for (bool ansi : {true, false}) {
    Call(ansi, [&] {
      Sysop.StatusLineOn = true;
      FillRows(1, 25);
      std::vector<Cell> before = StatusCells();
      LocalScreen.GotoXY(40, 20);
      ClearScreen();
      for (int r = 1; r <= 23; ++r) EXPECT_EQ(h.Row(r), "") << r;
      EXPECT_EQ(At(80, 23).attr, 0x07);
      EXPECT_EQ(StatusCells(), before);
      EXPECT_EQ(LocalScreen.col, 1);
      EXPECT_EQ(LocalScreen.row, 1);
    });
    EXPECT_EQ(sent, "\x0c") << "ansi " << ansi;
  }
}

TEST_F(OutputTest, ClearScreenWithStatusLineAndSnoopOffLeavesTheLocalRows) {
  for (bool ansi : {true, false}) {
    Call(ansi, [&] {
      Sysop.StatusLineOn = true;
      Console.Snoop = false;
      FillRows(1, 25);
      LocalScreen.GotoXY(40, 20);
      ClearScreen();
      EXPECT_EQ(h.Row(1), "row 1");
      EXPECT_EQ(h.Row(23), "row 23");
      EXPECT_EQ(LocalScreen.col, 1);
      EXPECT_EQ(LocalScreen.row, 1);
    });
    EXPECT_EQ(sent, "\x0c") << "ansi " << ansi;
  }
}

TEST_F(OutputTest, ClearScreenWithStatusLineInLocalModeSendsNothing) {
  h.RunMain([&] {
    Sysop.StatusLineOn = true;
    FillRows(1, 25);
    h.world.sent.clear();
    ClearScreen();
    EXPECT_EQ(h.Row(1), "");
    EXPECT_EQ(h.Row(25), "row 25");
    EXPECT_EQ(h.world.sent, "");
  });
}

struct CursorToCase {
  int row, col;
  bool ansi;
  bool moves;
};

TEST_F(OutputTest, CursorToOnlyInsideTheScreenAndInAnsiMode) {
  const CursorToCase cases[] = {
      {23, 1, true, true},  {25, 80, true, true}, {26, 1, true, false},
      {1, 81, true, false}, {5, 5, false, false}, {-1, 5, true, false},
  };
  for (const auto& c : cases) {
    Call(c.ansi, [&] {
      LocalScreen.GotoXY(3, 3);
      CursorTo(c.row, c.col);
      EXPECT_EQ(LocalScreen.col, c.moves ? c.col : 3) << c.row << "," << c.col;
      EXPECT_EQ(LocalScreen.row, c.moves ? c.row : 3) << c.row << "," << c.col;
    });
    std::string want = c.moves ? ColorSequence(0, 15, 0) + "\x1b[" + std::to_string(c.row) + ";" +
                                     std::to_string(c.col) + "H"
                               : "";
    EXPECT_EQ(sent, want) << c.row << "," << c.col;
  }
}

TEST_F(OutputTest, WriteLineOnRow23ScrollsOnlyAboveTheStatusLine) {
  h.RunMain([&] {
    Sysop.StatusLineOn = true;
    DoorTick();
    FillRows(1, 25);
    std::vector<Cell> before = StatusCells();
    LocalScreen.GotoXY(1, 23);
    LocalScreen.ClearToEol();
    WriteLine(0, 14, 0, "Hi");
    EXPECT_EQ(h.Row(1), "row 2");
    EXPECT_EQ(h.Row(21), "row 22");
    EXPECT_EQ(h.Row(22), "Hi");
    EXPECT_EQ(h.Row(23), "");
    EXPECT_EQ(StatusCells(), before);
    EXPECT_EQ(LocalScreen.row, 23);
    EXPECT_EQ(LocalScreen.col, 1);
  });
}

TEST_F(OutputTest, KeepAboveStatusLineKeepsTheColumn) {
  h.RunMain([&] {
    FillRows(1, 25);
    std::vector<Cell> before = StatusCells();
    LocalScreen.GotoXY(17, 22);
    KeepAboveStatusLine();
    EXPECT_EQ(h.Row(1), "row 1") << "no scroll above row 24";
    LocalScreen.GotoXY(17, 24);
    KeepAboveStatusLine();
    EXPECT_EQ(h.Row(1), "row 2");
    EXPECT_EQ(h.Row(22), "row 23");
    EXPECT_EQ(h.Row(23), "");
    EXPECT_EQ(StatusCells(), before);
    EXPECT_EQ(LocalScreen.col, 17);
    EXPECT_EQ(LocalScreen.row, 23);
  });
}

TEST_F(OutputTest, SendStringMirrorsItsOwnSequences) {
  const std::string text = "ab\x1b[5;10Hcd\x1b[0;1;31;40me";
  Call(true, [&] {
    SendString(text);
    EXPECT_EQ(h.Row(1), "ab");
    EXPECT_EQ(h.Row(5), "         cde");
    EXPECT_EQ(At(12, 5).attr, 0x0C);
    EXPECT_EQ(At(11, 5).attr, 0x07);
  });
  EXPECT_EQ(sent, text);
}

TEST_F(OutputTest, UnknownFinalLetterKeepsTheMirrorCollecting) {
  const std::string text = "ab\x1b[?7hxyz[1mQ";
  Call(true, [&] {
    LocalScreen.attr = 0x1F;
    SendString(text);
    // "[?7hxyz[1m" is one sequence whose only parameter reads as 0
    EXPECT_EQ(h.Row(1), "abQ");
    EXPECT_EQ(At(3, 1).attr, 0x07);
  });
  EXPECT_EQ(sent, text);
}

TEST_F(OutputTest, SequenceSplitAcrossCallsShowsAsText) {
  Call(true, [&] {
    SendString("\x1b[1;3");
    SendString("1mX");
    EXPECT_EQ(h.Row(1), "1mX");
    SendString("\x1b[2");  // never finished: nothing shown
    EXPECT_EQ(h.Row(1), "1mX");
  });
}

TEST_F(OutputTest, MirrorWrapsAndScrollsAtTheScreenEdge) {
  h.RunMain([&] {
    SendString(std::string(85, 'w'));
    EXPECT_EQ(h.Row(1), std::string(80, 'w'));
    EXPECT_EQ(h.Row(2), "wwwww");
    EXPECT_EQ(LocalScreen.col, 6);
    LocalScreen.GotoXY(79, 25);
    SendString("\x1b[0;0;37;44mYZ!");
    EXPECT_EQ(h.Row(24), std::string(78, ' ') + "YZ");
    EXPECT_EQ(h.Row(25), "!");
    EXPECT_EQ(At(1, 25).attr, 0x17);
    SendString("a\rb\nc\bd\a");
    EXPECT_EQ(h.Row(24), "ba");
    EXPECT_EQ(h.Row(25), " d");
    EXPECT_EQ(LocalScreen.bells, 1u);
  });
}

TEST_F(OutputTest, SendStringOffersTheRestUntilTheDriverTookAll) {
  const std::string text(200, 'k');
  Call(false, [&] {
    h.world.blockLimit = 7;
    SendString(text);
  });
  EXPECT_EQ(sent, text);
}

// A clock that lets the driver take bytes again once the door waits for it
// (or, so that a spinning writer ends too, after many clock readings).
class WriteWaitClock : public Clock {
 public:
  explicit WriteWaitClock(FakeWorld& w) : w_(w) {}
  DateTime Now() override {
    if (++readings > 10000) w_.blockLimit = 0xFFFF;
    return w_.clock.Now();
  }
  void Pause(uint32_t ms) override { w_.clock.Pause(ms); }
  void Wait(uint32_t ms, bool wantWrite) override {
    waits.push_back(wantWrite);
    w_.blockLimit = 0xFFFF;
    w_.clock.Wait(ms, wantWrite);
  }
  std::vector<bool> waits;
  int readings = 0;

 private:
  FakeWorld& w_;
};

// With nobody looking at the local screen, the caller still gets every
// byte and the local screen is left as it was; with someone looking it
// shows the text, the cursor and the colours.
TEST_F(OutputTest, UnseenLocalScreenIsNotMirrored) {
  const std::string text = "ab\x1b[0;1;31;40m\x1b[5;10Hcd\x1b[1;33me";
  struct Case {
    bool seen;
    std::string row5;
    uint8_t attr;  // of cell 12 on row 5
  };
  for (const Case& c : {Case{true, "         cde", 0x0E}, Case{false, "", 0x07}}) {
    LocalScreenSeen = c.seen;
    Call(true, [&] {
      LocalScreen.GotoXY(1, 1);
      SendString(text);
      NewLine();
      EXPECT_EQ(h.Row(5), c.row5) << c.seen;
      EXPECT_EQ(LocalScreen.row, c.seen ? 6 : 1) << c.seen;
      EXPECT_EQ(LocalScreen.col, 1) << c.seen;
      EXPECT_EQ(At(12, 5).attr, c.attr) << c.seen;
    });
    LocalScreenSeen = true;
    EXPECT_EQ(sent, text + "\r\n") << c.seen;
  }
}

// A line end goes to the line as one block: a driver that refuses every
// single byte still takes it at once.
TEST_F(OutputTest, NewLineIsOneBlock) {
  Call(false, [&] {
    h.world.refuseTransmit = true;
    int64_t t0 = h.world.now_ms;
    NewLine();
    EXPECT_EQ(h.world.now_ms, t0);
    h.world.refuseTransmit = false;
  });
  EXPECT_EQ(sent, "\r\n");
}

TEST_F(OutputTest, SendStringWaitsWhenTheDriverTakesNothing) {
  WriteWaitClock clock(h.world);
  Call(false, [&] {
    gClock = &clock;
    h.world.blockLimit = 0;
    SendString("hello");
    gClock = &h.world.clock;
  });
  EXPECT_EQ(sent, "hello");
  EXPECT_EQ(clock.waits, std::vector<bool>{true});
  EXPECT_LT(clock.readings, 100);
}

TEST_F(OutputTest, LocalModeSendsNothingButNewLineStillMovesLocally) {
  h.RunMain([&] {
    Door.AnsiMode = true;
    h.world.sent.clear();
    WriteText(0, 7, 0, "abc");
    NewLine();
    EraseChar(' ');
    EXPECT_EQ(h.world.sent, "");
    EXPECT_EQ(h.Row(1), "abc");
    EXPECT_EQ(LocalScreen.row, 2);
    EXPECT_EQ(LocalScreen.col, 1);
  });
}

TEST_F(OutputTest, WithoutSnoopOnlyEraseCharEchoesLocally) {
  Call(false, [&] {
    Console.Snoop = false;
    WriteText(0, 7, 0, "abc");
    NewLine();
    EXPECT_EQ(h.Row(1), "");
    EXPECT_EQ(LocalScreen.row, 1);
    LocalScreen.GotoXY(5, 1);
    EraseChar('x');
    EXPECT_EQ(h.Row(1), "   x");
    EXPECT_EQ(LocalScreen.col, 4);
  });
  EXPECT_EQ(sent, "abc\r\n\bx\b");
}

TEST_F(OutputTest, LocalWriteSendsOnlyItsColour) {
  Call(true, [&] {
    Console.CurFore = 9;
    LocalWrite(0, 10, 0, "local");
    LocalWriteLine(1, 15, 0, "line");
    EXPECT_EQ(h.Row(1), "localline");
    EXPECT_EQ(At(1, 1).attr, 0x0A);
    EXPECT_EQ(At(6, 1).attr, 0x1F);
    EXPECT_EQ(LocalScreen.row, 2);
    EXPECT_EQ(Console.CurFore, 9);
  });
  EXPECT_EQ(sent, ColorSequence(0, 10, 0) + ColorSequence(1, 15, 0));
}

TEST_F(OutputTest, LocalWriteLineKeepsAboveTheStatusLine) {
  h.RunMain([&] {
    Sysop.StatusLineOn = true;
    FillRows(1, 25);
    std::vector<Cell> before = StatusCells();
    LocalScreen.GotoXY(1, 23);
    LocalWriteLine(0, 7, 0, "last");
    EXPECT_EQ(h.Row(22), "last23");
    EXPECT_EQ(h.Row(23), "");
    EXPECT_EQ(LocalScreen.row, 23);
    EXPECT_EQ(StatusCells(), before);
  });
}

}  // namespace

namespace {

// The exit routine's text to a caller whose line takes nothing.
void StalledGoodbye() { SendString("Goodbye"); }

TEST(OutputExit, ACallerWhoTakesNothingIsGivenUpWhileTheProgramEnds) {
  DoorHarness h;
  h.world.blockLimit = 0;
  int64_t endedAt = -1;
  int code = h.RunMain([&] {
    Door.LocalMode = false;
    Door.ExitHook = StalledGoodbye;
    endedAt = h.world.now_ms;
    Terminate(2);
  });
  EXPECT_EQ(code, 2);
  // About a minute of refusals, then the rest of the text is dropped.
  EXPECT_GE(h.world.now_ms - endedAt, 60000);
  EXPECT_LT(h.world.now_ms - endedAt, 63000);
  EXPECT_EQ(h.world.sent, "");
}

}  // namespace

namespace {

// A line that wraps at column 80 near the bottom scrolls the text area as a
// line end does: nothing of it lands on the status rows.
TEST(OutputWrap, WrapNearTheBottomScrollsAboveTheStatusLine) {
  DoorHarness h;
  EXPECT_EQ(h.RunMain([] {
    Sysop.StatusTopLines[0] = "BAR TOP";
    Sysop.StatusBottomLines[0] = "BAR BOTTOM";
    Sysop.StatusLineOn = true;
    DrawStatusLine();
    LocalScreen.GotoXY(1, 22);
    SendString(std::string(80, 'a') + std::string(80, 'b') + std::string(72, 'c'));
    EXPECT_EQ(LocalScreen.row, 23);
    EXPECT_EQ(LocalScreen.col, 73);
  }),
            0);
  EXPECT_EQ(h.Row(21), std::string(80, 'a'));
  EXPECT_EQ(h.Row(22), std::string(80, 'b'));
  EXPECT_EQ(h.Row(23), std::string(72, 'c'));
  EXPECT_EQ(h.Row(24), " BAR TOP");
  EXPECT_EQ(h.Row(25), " BAR BOTTOM");
}

}  // namespace
