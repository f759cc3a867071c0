// The caller's character set found by itself (/UTF8:AUTO), against emulated
// terminals that answer as UTF-8 and as code page 437 terminals, late, or not
// at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "door/base/doorvars.h"
#include "door/console/charset.h"
#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "tests/fakes/fake.h"
#include "tests/harness.h"
#include "tests/program.h"
#include "tests/vt.h"

namespace {

enum class Shows { kUtf8, kCp437 };

// A terminal on the far side of the fake line: it draws one row of what it is
// sent (a UTF-8 character or any byte taking one column, as the terminal
// shows them), and answers a cursor position request after answerMs (never
// when negative).
class EmulatedTerminal {
 public:
  EmulatedTerminal(FakeWorld& w, Shows shows, int64_t answerMs)
      : w_(w), shows_(shows), answerMs_(answerMs) {
    w.onSent = [this](uint8_t b) { Draw(b); };
  }
  ~EmulatedTerminal() { w_.onSent = nullptr; }

  std::string row;  // the cells of the cursor's row, '*' where something is drawn
  int column = 1;

 private:
  void Draw(uint8_t b) {
    if (!sequence_.empty() || b == 27) {
      sequence_.push_back(static_cast<char>(b));
      if (sequence_.size() > 2 && b >= 0x40 && b <= 0x7E) Control();
      return;
    }
    if (b == '\r') {
      column = 1;
    } else if (b >= 0x20 && !(shows_ == Shows::kUtf8 && (b & 0xC0) == 0x80)) {
      if (row.size() < static_cast<size_t>(column)) row.resize(static_cast<size_t>(column), ' ');
      row[static_cast<size_t>(column - 1)] = '*';
      ++column;
    }
  }
  void Control() {
    if (sequence_ == "\x1b[6n" && answerMs_ >= 0)
      w_.Caller("\x1b[1;" + std::to_string(column) + "R", answerMs_);
    if (sequence_ == "\x1b[K" && row.size() >= static_cast<size_t>(column))
      row.resize(static_cast<size_t>(column - 1));
    sequence_.clear();
  }
  FakeWorld& w_;
  Shows shows_;
  int64_t answerMs_;
  std::string sequence_;
};

TEST(CallerCharset, FoundByAskingTheTerminal) {
  struct Case {
    const char* name;
    Shows shows;
    int64_t answerMs;
    bool utf8;
    int64_t tookMs;  // fake time the question took
  };
  const Case cases[] = {
      {"a UTF-8 terminal", Shows::kUtf8, 40, true, 40},
      {"a code page 437 terminal", Shows::kCp437, 40, false, 40},
      {"no answer", Shows::kUtf8, -1, false, kCharsetAnswerMs},
      {"an answer too late", Shows::kUtf8, 1500, false, kCharsetAnswerMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    EmulatedTerminal term(h.world, c.shows, c.answerMs);
    bool utf8 = !c.utf8;
    int64_t took = -1;
    char key = 0;
    std::string left = "(not asked)";
    EXPECT_EQ(h.RunMain(
                  [&] {
                    Door.LocalMode = false;
                    Door.ComPort = 1;
                    Door.TimeLeft = 60;
                    const int64_t before = h.world.now_ms;
                    ASSERT_TRUE(OpenFossil());
                    took = h.world.now_ms - before;
                    utf8 = Door.Utf8Caller;
                    left = term.row;
                    h.world.sent.clear();
                    SendString("\xc9\xcd");
                    h.world.Caller("z", 3000);
                    key = GetKey();  // a late answer is no key
                  },
                  {"/UTF8:AUTO"}),
              0);
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(took, c.tookMs);
    EXPECT_EQ(key, 'z');
    // The question left nothing on the caller's screen; what follows is in
    // the character set found.
    EXPECT_EQ(left, "");
    EXPECT_EQ(h.world.sent, c.utf8 ? "\x1b[0;37;40m╔═" : "\xc9\xcd");
  }
}

TEST(CallerCharset, WithoutTheSwitchNothingIsAsked) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/UTF8"}}) {
    DoorHarness h;
    EmulatedTerminal term(h.world, Shows::kUtf8, 40);
    EXPECT_EQ(h.RunMain(
                  [&] {
                    Door.LocalMode = false;
                    Door.ComPort = 1;
                    OpenFossil();
                  },
                  args),
              0);
    EXPECT_EQ(h.world.sent, "");
    EXPECT_EQ(Door.Utf8Caller, !args.empty());
  }
}

TEST(CallerCharset, TheColumnOfACursorReport) {
  struct Case {
    std::string bytes;
    int column;
  };
  const Case cases[] = {
      {"\x1b[1;2R", 2}, {"\x1b[24;3R", 3},  {"x\x1b[5;80R", 80}, {"\x1b[1;2", 0},   {"\x1b[;2R", 0},
      {"\x1b[1;R", 0},  {"\x1b[1;2;3R", 0}, {"\x1b[12R", 0},     {"\x1b[1;x2R", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportedColumn(c.bytes), c.column) << c.bytes.substr(1);
}

// The built program against pyte as the caller's terminal, drawing the
// stream as UTF-8 or as code page 437 and answering the cursor position
// request where pyte has its cursor, or not answering at all.
TEST(CallerCharset, TheProgramAgainstAnEmulator) {
  REQUIRE_VT();
  struct Case {
    const char* emulator;  // vt.py's mode; empty: no answer
    std::string welcome;   // the welcome screen's box corner as the caller gets it
  };
  const Case cases[] = {
      {"utf8", "╔═╗ WELCOME"}, {"bbs", "\xc9\xcd\xbb WELCOME"}, {"", "\xc9\xcd\xbb WELCOME"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.emulator ? c.emulator : "no answer");
    GameFolder g;
    DoorProcess d;
    d.fossil = "stdio:raw";
    d.realTime = true;  // the answer comes within the door's second of real time
    d.args = {"/N1", "/UTF8:AUTO"};
    d.StartOnStdioSocket(g.h.dir, g.program);
    ASSERT_TRUE(d.WaitFor(std::string(kCharsetProbe)));
    EXPECT_EQ(d.seen, kCharsetProbe);  // nothing before the question
    if (*c.emulator) {
      auto shown = VtRender(c.emulator, 80, 25, d.seen);
      ASSERT_FALSE(shown.empty());
      d.Send("\x1b[" + std::to_string(shown.back().cursorRow) + ";" +
             std::to_string(shown.back().cursorCol) + "R");
    }
    ASSERT_TRUE(d.WaitFor(c.welcome)) << d.seen;
    // The question's letter is gone from the caller's screen.
    size_t wipe = d.seen.find(kCharsetWipe);
    ASSERT_NE(wipe, std::string::npos);
    auto after = VtRender(*c.emulator ? c.emulator : "bbs", 80, 25,
                          d.seen.substr(0, wipe + kCharsetWipe.size()));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().Row(1), "");
    d.Signal(SIGTERM);
    EXPECT_EQ(d.Finish(), 1);
  }
}

}  // namespace
