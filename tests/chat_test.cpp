// Sysop chat run inside the game's key wait: both sides' keys, the wrap, the
// colours, the hotkeys and watchdogs that go on meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/sysop/chat.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

const std::string kAltC("\0.", 2);
constexpr uint8_t kSysopAttr = 0x0A;
constexpr uint8_t kCallerAttr = 0x0B;

// Keys of both sides at fake times counted from the start of the run.
class Script {
 public:
  explicit Script(FakeWorld& w) : w_(w) {}
  Script& Sysop(const std::string& bytes, int64_t at) {
    w_.Sysop(bytes, at - sysop_);
    sysop_ = at;
    return *this;
  }
  Script& Caller(const std::string& bytes, int64_t at) {
    w_.Caller(bytes, at - caller_);
    caller_ = at;
    return *this;
  }

 private:
  FakeWorld& w_;
  int64_t sysop_ = 0, caller_ = 0;
};

// The door as the game sets it up for a caller on the line; the chat starts
// from Alt-C in a key wait that returns the caller's "Q" after it (ended is
// then set).
int RunChat(DoorHarness& h, bool ansi = true, int16_t minutes = 60, bool* ended = nullptr) {
  return h.RunMain([=] {
    Door.LocalMode = false;
    Door.ComPort = 1;
    OpenFossil();
    Door.AnsiMode = ansi;
    Door.TimeLeft = minutes;
    Sysop.StatusTopLines[0] = "STATUS TOP";
    Sysop.StatusBottomLines[0] = "STATUS BOTTOM";
    Console.SysopKeys[0] = {kAltC, ChatHook};
    Console.UserKeys[0] = {"\x14", TimeHook};
    Console.SysopKeysOn = Console.UserKeysOn = true;
    Sysop.StatusLineOn = true;
    DrawStatusLine();
    WriteLine(0, 7, 0, "main menu");
    while (GetKey() != 'Q') {
    }
    if (ended != nullptr) *ended = true;
  });
}

// The chat's text rows: those after the announcement, up to the farewell.
std::string ChatRows(const DoorHarness& h) {
  std::string out;
  bool in = false;
  for (int r = 1; r <= 23; ++r) {
    std::string row = h.Row(r);
    if (row.find("SYSOP leaving") != std::string::npos) break;
    if (in && !(out.empty() && row.empty())) out += row + "|";  // after the empty row
    if (row.find("SYSOP Breaking In") != std::string::npos) in = true;
  }
  return out;
}

// The first row that holds text, 0 when none does.
int RowOf(const DoorHarness& h, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (h.Row(r).find(text) != std::string::npos) return r;
  return 0;
}

class ChatTest : public ::testing::Test {
 protected:
  int Run(bool ansi = true, int16_t minutes = 60) { return RunChat(h, ansi, minutes, &ended); }
  std::string ChatRows() const { return ::ChatRows(h); }
  int RowOf(const std::string& text) const { return ::RowOf(h, text); }

  DoorHarness h;
  Script s{h.world};
  bool ended = false;
};

TEST_F(ChatTest, AnnouncedOnRow23AndEndedByTheSysopsEscOnly) {
  s.Sysop(kAltC, 1000).Sysop("hi", 2000).Sysop("\x1b", 9000);
  s.Caller("\x1b[Aok", 3000).Caller("Q", 10000);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(ended);
  // The caller's arrow key is taken whole and shows nothing.
  EXPECT_EQ(ChatRows(), "hiok|");
  const std::string& sent = h.world.sent;
  EXPECT_TRUE(
      InOrder(sent, {Esc("[23;1H"), " SYSOP Breaking In For Chat...." + std::string(47, ' '),
                     "\r\n", Esc("[0;1;32;40m") + "h", Esc("[0;1;36;40m") + "o", "\r\n",
                     Esc("[0;1;33;40m") + " SYSOP leaving Chat... "}));
  // The space written before the farewell is the local screen's alone.
  EXPECT_EQ(Count(sent, "k\r\n"), 1u);
  int row = RowOf("hiok");
  ASSERT_GT(row, 0);
  EXPECT_EQ(LocalScreen.At(1, row).attr, kSysopAttr);
  EXPECT_EQ(LocalScreen.At(3, row).attr, kCallerAttr);
  EXPECT_EQ(LocalScreen.At(5, row).ch, ' ');
  EXPECT_EQ(h.Row(24), " STATUS TOP");
  EXPECT_EQ(h.Row(25), " STATUS BOTTOM");
}

TEST_F(ChatTest, WrapAtTheSixtySixthCharacter) {
  struct Case {
    const char* name;
    std::string sysop, caller;  // the sysop types first, then the caller
    std::string rows;
    std::string erased;  // what the caller's stream holds before the new line
  };
  const std::string a60(60, 'a'), x65(65, 'x');
  const Case cases[] = {
      {"last word moves", a60 + " bb", "bbc", a60 + "|bbbbc|", "\b \b\b \b\b \b\b \b\b \b\r\n"},
      {"no space: breaks at the limit", x65, "yz", x65 + "|yz|", "x\r\n"},
      {"a space as the 66th starts an empty line", x65, " q", x65 + "|q|", "x\r\n"},
      {"sides counted together", a60.substr(0, 30) + " ", std::string(34, 'c') + "d",
       a60.substr(0, 30) + "|" + std::string(34, 'c') + "d|", "\b \b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness fresh;
    Script f(fresh.world);
    f.Sysop(kAltC, 1000).Sysop(c.sysop, 2000).Sysop("\x1b", 9000);
    f.Caller(c.caller, 3000).Caller("Q", 10000);
    EXPECT_EQ(RunChat(fresh), 0);
    EXPECT_EQ(::ChatRows(fresh), c.rows);
    EXPECT_NE(fresh.world.sent.find(c.erased), std::string::npos);
  }
}

TEST_F(ChatTest, ColoursFollowTheSideThatTyped) {
  s.Sysop(kAltC, 1000).Sysop(std::string(30, 's') + " ss", 2000).Sysop("\x1b", 9000);
  s.Caller(std::string(33, 'c'), 3000).Caller("Q", 10000);
  EXPECT_EQ(Run(), 0);
  // The last word, begun by the sysop, moves with the caller's 66th
  // character and is written again in the caller's colour.
  int row = RowOf("sscccc");
  ASSERT_GT(row, 0);
  EXPECT_EQ(h.Row(row), "ss" + std::string(33, 'c'));
  EXPECT_EQ(LocalScreen.At(1, row).attr, kCallerAttr);
  EXPECT_EQ(h.Row(row - 1), std::string(30, 's'));
  EXPECT_EQ(LocalScreen.At(1, row - 1).attr, kSysopAttr);
}

TEST_F(ChatTest, BackspaceReturnAndAnEmptyLine) {
  s.Sysop(kAltC, 1000).Sysop("\b", 2000).Sysop("ab\bc\rd", 2100).Sysop("\x1b", 9000);
  s.Caller(std::string("\x7f\b\be\x7f") + "f", 3000).Caller("Q", 10000);
  EXPECT_EQ(Run(), 0);
  // Backspace on the empty line still erases on both sides; the line stays
  // empty. The caller's DEL erases as Backspace does.
  EXPECT_EQ(ChatRows(), "ac|f|");
  const std::string& sent = h.world.sent;
  size_t chat = sent.find("Chat....");
  ASSERT_NE(chat, std::string::npos);
  EXPECT_TRUE(InOrder(sent.substr(chat), {"\r\n\b \b", "a", "b", "\b \b", "c", "\r\n", "d",
                                          "\b \b\b \b\b \b", "e", "\b \b", "f"}));
}

TEST_F(ChatTest, CtrlTShowsTheTimeInTheMiddleOfTheChat) {
  s.Sysop(kAltC, 1000).Sysop("x", 2000).Sysop("y", 4000).Sysop("\x1b", 9000);
  s.Caller("\x14", 3000).Caller("Q", 10000);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(InOrder(h.Screen(), {"SYSOP Breaking In", "x", "Time Remaining : ", " Minutes", "y",
                                   "SYSOP leaving Chat"}));
}

TEST_F(ChatTest, WatchdogsEndTheProgramFromInsideTheChat) {
  struct Case {
    const char* name;
    int16_t minutes;
    bool dropCarrier;
    int code;
  };
  const Case cases[] = {
      {"time limit", 3, false, kTermTimeLimit},
      {"inactivity", 60, false, kTermInactivity},
      {"carrier", 60, true, kTermCarrierLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness fresh;
    fresh.world.Sysop(kAltC, 1000);
    if (c.dropCarrier) fresh.world.carrierDropAt = 5000;
    bool over = false;
    EXPECT_EQ(RunChat(fresh, true, c.minutes, &over), c.code);
    EXPECT_FALSE(over);
    EXPECT_NE(fresh.world.sent.find("SYSOP Breaking In"), std::string::npos);
    EXPECT_EQ(fresh.world.sent.find("SYSOP leaving"), std::string::npos);
  }
}

TEST_F(ChatTest, ChatStaysAboveTheStatusLine) {
  // A plain caller: the chat starts where the cursor stands, on row 23.
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line" + std::to_string(i) + "\r";
  s.Sysop(kAltC, 1000).Sysop(lines + std::string(70, 'w'), 2000).Sysop("\x1b", 9000);
  s.Caller("Q", 10000);
  LocalScreen.GotoXY(1, 23);
  EXPECT_EQ(Run(/*ansi=*/false), 0);
  EXPECT_EQ(h.Row(24), " STATUS TOP");
  EXPECT_EQ(h.Row(25), " STATUS BOTTOM");
  EXPECT_EQ(h.Row(23), " SYSOP leaving Chat...");
  EXPECT_EQ(h.Row(22), std::string(5, 'w'));
  EXPECT_EQ(h.Row(21), std::string(65, 'w'));
  EXPECT_EQ(h.Row(20), "line29");
  EXPECT_LE(LocalScreen.row, 23);
}

}  // namespace
