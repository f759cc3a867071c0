// The local ANSI interpreter: colour, cursor and clearing sequences applied to
// the local screen, pushed in through the local mirror.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/codec/ansiparse.h"
#include "door/console/ansi.h"
#include "door/console/console.h"
#include "door/console/output.h"
#include "door/platform/screen.h"

namespace {

class AnsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalScreen.Reset();
    LoadAnsiState();
  }
  // Each text goes through its own mirror call, ESC in front.
  static void Push(const std::vector<std::string>& seqs) {
    for (const auto& s : seqs) LocalMirror("\x1b" + s);
  }
};

struct ColorCase {
  std::vector<std::string> seqs;
  int fore;  // AnsiFore expected
  int back;  // AnsiBack expected
  int attr;  // the screen's attribute expected
};

TEST_F(AnsiTest, ColorSequencesSetInterpreterAndScreenColour) {
  const ColorCase cases[] = {
      // bold is applied after the loop to a colour chosen before it
      {{"[31;1m"}, 12, 0, 0x0C},
      // blink on grey gives 23; a later bold does not brighten it
      {{"[0;37m", "[5m"}, 23, 0, 0x87},
      {{"[0;37m", "[5m", "[1m"}, 23, 0, 0x87},
      // bold stays on until a 0 arrives
      {{"[1m", "[32m"}, 10, 0, 0x0A},
      {{"[1;33m", "[m"}, 7, 0, 0x07},
      {{"[1;33m", "[0m", "[32m"}, 2, 0, 0x02},
      // the sequences the door itself sends
      {{"[0;1;37;40m"}, 15, 0, 0x0F},
      {{"[0;0;30;40m"}, 0, 0, 0x00},
      {{"[1;5;33;44m"}, 30, 1, 0x9E},
      {{"[0;0;37;44m"}, 7, 1, 0x17},
      {{"[0;5;34;41m"}, 17, 4, 0xC1},
      // parameters without an effect
      {{"[0;32m", "[4;7;8m"}, 2, 0, 0x02},
      {{"[0;32m", "[99;38m"}, 2, 0, 0x02},
      // ten parameters are applied, an eleventh is not
      {{"[0;0;0;0;0;0;0;0;0;31m"}, 4, 0, 0x04},
      {{"[0;0;0;0;0;0;0;0;0;0;31m"}, 7, 0, 0x07},
      // only two digits of a parameter are read: 331 is 33
      {{"[0;331m"}, 6, 0, 0x06},
      // a parameter is its leading digits; the first is read after any
      // first character, "[" or not
      {{"[0;32m", "[1;3x3m"}, 10, 0, 0x0A},
      {{"X1m"}, 8, 0, 0x08},
      // a sequence left unfinished at the end of a text is not applied
      {{"[1;33"}, 0, 0, 0x07},
      {{"[0;32m", "[1;33"}, 2, 0, 0x02},
  };
  for (const auto& c : cases) {
    std::string name = c.seqs.back();
    // Through the mirror as art arrives, and each sequence straight into
    // the interpreter: both readings agree.
    for (bool mirrored : {true, false}) {
      SetUp();
      if (mirrored) {
        Push(c.seqs);
      } else {
        for (const auto& seq : c.seqs)
          if (seq.back() == 'm') AnsiInterpret(seq);
      }
      EXPECT_EQ(Console.AnsiFore, c.fore) << name << (mirrored ? " mirrored" : " interpreted");
      EXPECT_EQ(Console.AnsiBack, c.back) << name << (mirrored ? " mirrored" : " interpreted");
      EXPECT_EQ(LocalScreen.attr, c.attr) << name << (mirrored ? " mirrored" : " interpreted");
    }
  }
}

struct CursorCase {
  int col, row;          // cursor before
  std::string seq;       // after ESC
  int wantCol, wantRow;  // cursor after
};

TEST_F(AnsiTest, CursorMovesAndPositions) {
  // clang-format off
  const CursorCase cases[] = {
      {1, 1, "[100C", 11, 1},  // only "10" is read
      {5, 3, "[5A", 5, 3},     // beyond the top: no move at all
      {5, 3, "[2A", 5, 1},
      {5, 3, "[A", 5, 2},
      {5, 3, "[0A", 5, 3},
      {5, 25, "[B", 5, 25},
      {5, 24, "[B", 5, 25},
      {1, 1, "[80C", 1, 1},
      {1, 1, "[79C", 80, 1},
      {5, 1, "[3D", 2, 1},
      {5, 1, "[5D", 5, 1},
      {5, 1, "[D", 4, 1},
      {40, 12, "[H", 1, 1},
      {1, 1, "[12;40H", 40, 12},
      {1, 1, "[12;40f", 40, 12},
      {3, 3, "[5H", 1, 5},
      {3, 3, "[5;H", 3, 3},    // column 0 lies outside: ignored
      {3, 3, "[30;1H", 3, 3},
      {3, 3, "[;5H", 5, 1},
      {3, 3, "[25;80H", 80, 25},
  };
  // clang-format on
  for (const auto& c : cases) {
    SetUp();
    LocalScreen.GotoXY(c.col, c.row);
    LocalMirror("\x1b" + c.seq);
    EXPECT_EQ(LocalScreen.col, c.wantCol) << c.seq << " from " << c.col << "," << c.row;
    EXPECT_EQ(LocalScreen.row, c.wantRow) << c.seq << " from " << c.col << "," << c.row;
  }
}

TEST_F(AnsiTest, SavedPositionLastsFromOneCallToTheNext) {
  LocalMirror("\x1b[u");
  EXPECT_EQ(LocalScreen.col, 1);
  EXPECT_EQ(LocalScreen.row, 1);
  LocalScreen.GotoXY(7, 9);
  LocalMirror("\x1b[s");
  LocalMirror("\x1b[20;60H");
  LocalMirror("\x1b[u");
  EXPECT_EQ(LocalScreen.col, 7);
  EXPECT_EQ(LocalScreen.row, 9);
  LocalMirror("\x1b[1;1H\x1b[u");
  EXPECT_EQ(LocalScreen.col, 7);
  EXPECT_EQ(LocalScreen.row, 9);
}

TEST_F(AnsiTest, ClearScreenTakesAllRowsInCurrentAttribute) {
  LocalScreen.Write("top");
  LocalScreen.GotoXY(1, 25);
  LocalScreen.Write("status");
  LocalScreen.GotoXY(30, 10);
  LocalMirror("\x1b[0;1;33;44m\x1b[2J");
  EXPECT_EQ(LocalScreen.RowText(1), "");
  EXPECT_EQ(LocalScreen.RowText(25), "");
  EXPECT_EQ(LocalScreen.At(80, 25).attr, 0x1E);
  EXPECT_EQ(LocalScreen.col, 1);
  EXPECT_EQ(LocalScreen.row, 1);
}

TEST_F(AnsiTest, ClearToEndOfLineKeepsTheStartOfTheRow) {
  LocalScreen.Write(std::string(80, 'x'));
  LocalScreen.GotoXY(10, 1);
  LocalMirror("\x1b[0;0;37;41m\x1b[K");
  EXPECT_EQ(LocalScreen.RowText(1), std::string(9, 'x'));
  EXPECT_EQ(LocalScreen.At(10, 1).attr, 0x47);
  EXPECT_EQ(LocalScreen.At(9, 1).attr, 0x07);
  EXPECT_EQ(LocalScreen.col, 10);
}

TEST_F(AnsiTest, InterpretDirectlyWithoutEsc) {
  AnsiInterpret("[0;1;32;40m");
  EXPECT_EQ(LocalScreen.attr, 0x0A);
  AnsiInterpret("[3;4H");
  EXPECT_EQ(LocalScreen.col, 4);
  EXPECT_EQ(LocalScreen.row, 3);
  AnsiInterpret("");  // nothing to do
  AnsiInterpret("[?7h");
  EXPECT_EQ(LocalScreen.col, 4);
  EXPECT_EQ(LocalScreen.attr, 0x0A);
}

TEST_F(AnsiTest, ResetClearsBoldAndBlinkOnly) {
  AnsiInterpret("[1;5;31m");
  AnsiReset();
  EXPECT_FALSE(Console.AnsiBold);
  EXPECT_FALSE(Console.AnsiBlink);
  EXPECT_EQ(Console.AnsiFore, 28);
  AnsiInterpret("[32m");
  EXPECT_EQ(Console.AnsiFore, 2);
}

TEST(AnsiNumberTest, LeadingDigitsOfTwoCharacters) {
  const std::pair<std::string, int> cases[] = {
      {"37", 37}, {"1;", 1}, {"5m", 5}, {"m", 0}, {";5", 0}, {"", 0}, {"123", 12}, {"07", 7},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(AnsiNumber(text), want) << text;
}

// The parser alone: a sequence in, the command and its numbers out.
TEST(AnsiParseTest, SequencesReadIntoCommands) {
  struct Case {
    const char* seq;
    AnsiCommand::Kind kind;
    std::vector<int>
        numbers;  // colours: the parameters; a move: the places; a position: row, column
  };
  const Case cases[] = {
      {"[0;1;32;40m", AnsiCommand::kColors, {0, 1, 32, 40}},
      {"[m", AnsiCommand::kColors, {0}},
      {"[1;2;3;4;5;6;7;8;9;10;11;12m", AnsiCommand::kColors, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"[123m", AnsiCommand::kColors, {12}},
      {"[2J", AnsiCommand::kClear, {}},
      {"[K", AnsiCommand::kClearToEol, {}},
      {"[A", AnsiCommand::kMove, {1}},
      {"[5C", AnsiCommand::kMove, {5}},
      {"[0D", AnsiCommand::kMove, {0}},
      {"[3;4H", AnsiCommand::kPosition, {3, 4}},
      {"[H", AnsiCommand::kPosition, {1, 1}},
      {"[0;0f", AnsiCommand::kPosition, {1, 0}},
      {"[7H", AnsiCommand::kPosition, {7, 1}},
      {"[s", AnsiCommand::kSave, {}},
      {"[u", AnsiCommand::kRestore, {}},
      {"[?7h", AnsiCommand::kNone, {}},
      {"", AnsiCommand::kNone, {}},
  };
  for (const Case& c : cases) {
    const AnsiCommand cmd = ParseAnsi(c.seq);
    EXPECT_EQ(cmd.kind, c.kind) << c.seq;
    std::vector<int> numbers;
    if (cmd.kind == AnsiCommand::kColors) numbers.assign(cmd.params, cmd.params + cmd.paramCount);
    if (cmd.kind == AnsiCommand::kMove) numbers = {cmd.count};
    if (cmd.kind == AnsiCommand::kPosition) numbers = {cmd.row, cmd.col};
    EXPECT_EQ(numbers, c.numbers) << c.seq;
  }
  EXPECT_EQ(ParseAnsi("[4B").direction, 'B');
}

}  // namespace
