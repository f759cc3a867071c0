// Line input: editing, the length limit, the modes, the echo character and
// the character classes, as the caller's terminal sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/console/lineinput.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "tests/harness.h"

namespace {

struct LineCase {
  const char* name;
  std::string typed;
  std::string echo;
  uint16_t mode, maxlen;
  std::string result;
  std::string sent;  // what the caller's terminal got
};

// What a line input left: its result, the caller's bytes, local row 1.
struct Typed {
  std::string result, sent, row;
};

// Runs InputLine for a caller on the line (plain mode) typing the keys.
Typed TypeLineOnScreen(const std::string& typed, const std::string& echo, uint16_t mode,
                       uint16_t maxlen) {
  DoorHarness h;
  h.world.Caller(typed, 500);
  std::string result = "(not returned)";
  EXPECT_EQ(h.RunMain([&] {
    Door.LocalMode = false;
    Door.TimeLeft = 60;
    result = InputLine(echo, mode, maxlen);
  }),
            0);
  return {result, h.world.sent, h.Row(1)};
}

std::pair<std::string, std::string> TypeLine(const std::string& typed, const std::string& echo,
                                             uint16_t mode, uint16_t maxlen) {
  Typed t = TypeLineOnScreen(typed, echo, mode, maxlen);
  return {t.result, t.sent};
}

TEST(LineInput, EditingLimitModesAndEcho) {
  const std::string a20(20, 'a');
  const LineCase cases[] = {
      {"plain", "Blaze\r", "", 0, 20, "Blaze", "Blaze\r\n"},
      {"empty line", "\r", "", 0, 20, "", "\r\n"},
      {"21st character rings and is dropped", a20 + "bc\r", "", 0, 20, a20, a20 + "\a\a\r\n"},
      {"backspace makes room again", a20 + "b\bc\r", "", 0, 20, std::string(19, 'a') + "c",
       a20 + "\a\b \bc\r\n"},
      {"erase keys on an empty line send nothing", "\b\x10\x7fx\r", "", 0, 20, "x", "x\r\n"},
      {"Ctrl-P and Delete erase",
       "abc\x10\x7f"
       "d\r",
       "", 0, 20, "ad", "abc\b \b\b \bd\r\n"},
      {"Tab and 128 to 255 ignored", "a\tb\x80\xff\xe9\r", "", 0, 20, "ab", "ab\r\n"},
      {"bell, LF, VT, FF stored", "\a\n\v\f\r", "", 0, 20, "\a\n\v\f", "\a\n\v\f\r\n"},
      {"mode 1 makes letters upper case", "abZ1-\xe4\r", "", 1, 20, "ABZ1-", "ABZ1-\r\n"},
      {"mode 2 keeps digits only", "1a2 b3\b\r", "", 2, 20, "12", "123\b \b\r\n"},
      {"mode 2 at the limit", "12345\r", "", 2, 3, "123", "123\a\a\r\n"},
      {"echo character", "pw1\r", "*x", 0, 20, "pw1", "***\r\n"},
      {"echo character at the limit", "pw1\r", "*", 0, 2, "pw", "**\a\r\n"},
      {"maxlen 0", "a\r", "", 0, 0, "", "\a\r\n"},
      // Printable only: control codes neither stored nor echoed (mode 0
      // stored the bell and echoed a line feed it did not keep in an alias).
      {"printable: controls dropped", "a\ab\nc\vd\f\x0b\x1d\x1e\x1f\x1b[5me\r", "", 3, 20, "abcde",
       "abcde\r\n"},
      {"printable: 128 to 254 kept, 255 and 127 not", "\x80\xe9\xfe\xffz\x7f\r", "", 3, 20,
       "\x80\xe9\xfe", "\x80\xe9\xfez\b \b\r\n"},
      {"printable: editing and the limit", "ab\bcd\r", "", 3, 2, "ac", "ab\b \bc\a\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto [result, sent] = TypeLine(c.typed, c.echo, c.mode, c.maxlen);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(sent, c.sent);
  }
}

TEST(LineInput, EchoShowsAlikeOnBothScreens) {
  struct Case {
    const char* name;
    std::string typed, echo;
    uint16_t mode;
    std::string result, sent, row;
  };
  const Case cases[] = {
      {"typed characters", "ab\bc\r", "", 0, "ac", "ab\b \bc\r\n", "ac"},
      {"echo character", "pw1\r", "*", 0, "pw1", "***\r\n", "***"},
      {"echo character, erased", "pw\b1\r", "#", 0, "p1", "##\b \b#\r\n", "##"},
      {"upper case", "ab\r", "", 1, "AB", "AB\r\n", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typed t = TypeLineOnScreen(c.typed, c.echo, c.mode, 20);
    EXPECT_EQ(t.result, c.result);
    EXPECT_EQ(t.sent, c.sent);
    EXPECT_EQ(t.row, c.row);
  }
}

TEST(LineInput, EveryCodeByItsClass) {
  // Every code but Enter and the erase keys, then Enter: only the ordinary ones stay.
  std::string typed, ordinary;
  for (int c = 0; c < 256; ++c) {
    if (c == 8 || c == 13 || c == 16 || c == 127) continue;
    typed.push_back(static_cast<char>(c));
    if (c == 7 || c == 10 || c == 11 || c == 12 || (c >= 29 && c <= 126))
      ordinary.push_back(static_cast<char>(c));
  }
  auto [result, sent] = TypeLine(typed + "\r", "", 0, 254);
  EXPECT_EQ(result, ordinary);
  EXPECT_EQ(sent, ordinary + "\r\n");
}

TEST(LineInput, MaxlenAbove254IsTreatedAs254) {
  auto [result, sent] = TypeLine(std::string(256, 'q') + "\r", "", 0, 1000);
  EXPECT_EQ(result, std::string(254, 'q'));
  EXPECT_EQ(sent, std::string(254, 'q') + "\a\a\r\n");
}

// A stand-in for the time-remaining hotkey: a line end and a text.
void TimeLine() {
  Console.UserKeysOn = false;
  NewLine();
  WriteText(Console.CurBack, Console.CurFore, Console.CurBlink, "T!");
  NewLine();
  Console.UserKeysOn = true;
}

TEST(LineInput, HotkeysAndSysopKeysNeverReachTheLine) {
  DoorHarness h;
  h.world.Caller(
      "a\x14"
      "b",
      500);
  h.world.SysopExtended(72, 2000);  // cursor up on the local keyboard
  h.world.Caller("c\r", 3000);
  std::string result;
  EXPECT_EQ(h.RunMain([&] {
    Door.LocalMode = false;
    Door.TimeLeft = 60;
    Console.UserKeys[0] = {"\x14", TimeLine};
    Console.UserKeysOn = true;
    result = InputLine("", 0, 20);
  }),
            0);
  EXPECT_EQ(result, "abc");
  EXPECT_EQ(h.world.sent, "a\r\nT!\r\nbc\r\n");
}

TEST(LineInput, LocalModeEchoesOnTheLocalScreenOnly) {
  DoorHarness h;
  h.world.Sysop("Zed" + std::string(1, '\b') + "x!\r", 500);
  std::string result;
  int row = 0;
  unsigned bells = 0;
  EXPECT_EQ(h.RunMain([&] {
    Door.TimeLeft = 60;
    LocalScreen.GotoXY(1, 5);
    unsigned before = LocalScreen.bells;
    result = InputLine("", 0, 3);
    row = LocalScreen.row;
    bells = LocalScreen.bells - before;
  }),
            0);
  EXPECT_EQ(bells, 1u);  // the "!" beyond the limit, on the local speaker
  EXPECT_EQ(result, "Zex");
  EXPECT_EQ(h.world.sent, "");
  EXPECT_EQ(h.Row(5), "Zex");
  EXPECT_EQ(row, 6);  // the line end
}

}  // namespace
