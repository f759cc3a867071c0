// The UTF-8 caller (/UTF8): code page 437 out as Unicode, split writes, the
// clear screen, UTF-8 typed in as code page 437, and the kit's screens drawn
// by a terminal emulator of its own.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/console/ansifile.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "tests/harness.h"

namespace {

class Utf8Test : public ::testing::Test {
 protected:
  // Runs body with a caller on the fake line, with /UTF8 when utf8; what the
  // caller was sent during body.
  std::string Call(bool utf8, bool ansi, const std::function<void()>& body,
                   bool statusLine = false) {
    std::string sent;
    h.RunMain(
        [&] {
          Door.LocalMode = false;
          Door.AnsiMode = ansi;
          OpenFossil();
          Sysop.StatusLineOn = statusLine;
          h.world.sent.clear();
          body();
          sent = h.world.sent;
        },
        utf8 ? std::vector<std::string>{"/UTF8"} : std::vector<std::string>{});
    return sent;
  }
  DoorHarness h;
};

// Code page 437 text and the UTF-8 a caller's terminal shows it as.
struct Glyphs {
  std::string cp437, utf8;
};
const Glyphs kBox = {"\xc9\xcd\xbb \x82t\x82 \xb0\xb1\xb2\xdb \xe1\xe3\xf1 \x9c\xff|",
                     "╔═╗ été ░▒▓█ ßπ± £\u00a0|"};

// The colours named before the first thing drawn: light grey on black.
const std::string kGrey = "\x1b[0;37;40m";

TEST_F(Utf8Test, TheCallerGetsUnicodeAndTheLocalScreenKeepsCodePage437) {
  // ASCII and control codes go as they are, a colour with the bright form
  // of a bold foreground.
  const std::string controls = "\x1b[0;1;33;40m\a\b\r\n\x01\x7f";
  std::string sent = Call(true, false, [&] {
    SendString(kBox.cp437);
    EXPECT_EQ(h.Row(1), kBox.cp437);
    SendChar('\xcd');
    EraseChar('\xb1');
    SendString(controls);
  });
  EXPECT_EQ(sent, kGrey + kBox.utf8 + "═\b▒\b" + "\x1b[0;1;93;40m\a\b\r\n\x01\x7f");
  // Without the switch every byte goes as it is.
  EXPECT_EQ(Call(false, false,
                 [&] {
                   SendString(kBox.cp437);
                   SendChar('\xcd');
                 }),
            kBox.cp437 + "\xcd");
}

TEST_F(Utf8Test, ALineThatTakesPartOfACharacterGetsTheRestNext) {
  for (uint16_t limit : {1, 2, 3, 5, 7}) {
    h.world.blockLimit = limit;
    EXPECT_EQ(Call(true, false, [&] { SendString(kBox.cp437 + kBox.cp437); }),
              kGrey + kBox.utf8 + kBox.utf8)
        << limit;
    // A colour sequence taken in part goes out whole, named in full, once.
    EXPECT_EQ(
        Call(true, false,
             [&] {
               SendString(kBox.cp437 + "\x1b[0;1m" + kBox.cp437 + "\x1b[2J\x1b[34");
               SendString("m" + kBox.cp437);
             }),
        kGrey + kBox.utf8 + "\x1b[0;1;97;40m" + kBox.utf8 + "\x1b[2J\x1b[0;1;94;40m" + kBox.utf8)
        << limit;
  }
}

// Every colour a UTF-8 caller gets names both colours; a reset is light grey
// on black, a bold foreground also its bright form; other sequences go as
// they came.
TEST_F(Utf8Test, ColoursNamedInFull) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\x1b[0mx", "\x1b[0;37;40mx"},
      {"\x1b[mx", "\x1b[0;37;40mx"},
      {"\x1b[0;1mx", "\x1b[0;1;97;40mx"},
      {"\x1b[0;34mx", "\x1b[0;34;40mx"},
      {"\x1b[0;1;37;40mx", "\x1b[0;1;97;40mx"},
      {"\x1b[0;0;30;40mx", "\x1b[0;30;40mx"},
      {"\x1b[1;5;33;44mx", "\x1b[0;1;5;93;44mx"},
      {"\x1b[1;31m\x1b[22mx", "\x1b[0;1;91;40m\x1b[0;31;40mx"},
      {"\x1b[32;45m\x1b[39;49mx", "\x1b[0;32;45m\x1b[0;37;40mx"},
      {"\x1b[96;7mx", "\x1b[0;1;7;96;40mx"},
      {"\x1b[2J\x1b[1;1Hx", kGrey + "\x1b[2J\x1b[1;1Hx"},
      {"\x1b[?7hx", kGrey + "\x1b[?7hx"},
      {std::string("\x1b") + "7x", kGrey + "\x1b" + "7x"},
      {"\x1b[1\rx", kGrey + "\x1b[1\rx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(true, false, [&] { SendString(c.in); }), c.out) << c.in;
    // A code page 437 caller gets the bytes as they are.
    EXPECT_EQ(Call(false, false, [&] { SendString(c.in); }), c.in) << c.in;
  }
}

TEST_F(Utf8Test, AClearScreenIsTheAnsiClearAndHome) {
  struct Case {
    bool utf8, ansi, statusLine;
    std::string sent;
  };
  const std::string white = Esc("[0;1;37;40m");
  const Case cases[] = {
      {true, true, true, kGrey + "\x1b[2J\x1b[H"},
      {false, true, true, "\x0c"},
      {true, false, true, kGrey + "\x1b[2J\x1b[H"},
      {false, false, true, "\x0c"},
      {true, true, false, Esc("[0;1;97;40m") + "\x1b[2J\x1b[H"},
      {false, true, false, white + "\x1b[2J"},
      {true, false, false, kGrey + "\x1b[2J\x1b[H"},
      {false, false, false, "\x0c"},
  };
  for (const auto& c : cases) {
    std::string row1;
    EXPECT_EQ(Call(
                  c.utf8, c.ansi,
                  [&] {
                    LocalScreen.GotoXY(5, 9);
                    LocalScreen.Write("old");
                    ClearScreen();
                    row1 = h.Row(9) + "|" + std::to_string(LocalScreen.col) + "," +
                           std::to_string(LocalScreen.row);
                  },
                  c.statusLine),
              c.sent)
        << c.utf8 << c.ansi << c.statusLine;
    EXPECT_EQ(row1, "|1,1") << c.utf8 << c.ansi << c.statusLine;
  }
}

TEST_F(Utf8Test, TypedUtf8ArrivesAsCodePage437) {
  // é, a, the euro (none in code page 437), the glyphs of Ctrl-A and of
  // Delete (no control codes from UTF-8), a broken sequence before b, a lone
  // continuation byte, a four-byte character, the no-break space, Ñ, an
  // Enter as CR LF, z.
  const std::string typed =
      "é"
      "a"
      "€"
      "☺"
      "⌂"
      "\xc3"
      "b"
      "\xa9"
      "😀"
      "\u00a0"
      "Ñ"
      "\r\n"
      "z";
  const std::string want =
      "\x82"
      "a"
      "b"
      "\xff"
      "\xa5"
      "\r"
      "z";
  std::string keys;
  h.world.Caller(typed);
  Call(true, false, [&] {
    while (keys.size() < want.size()) keys += GetKey();
  });
  EXPECT_EQ(keys, want);

  // A character the translation holds ends the key wait at once, though
  // the line itself has nothing left.
  h.world.Caller("é");
  int64_t waited = -1;
  Call(true, false, [&] {
    const int64_t before = h.world.now_ms;
    EXPECT_EQ(GetKey(), '\x82');
    waited = h.world.now_ms - before;
  });
  EXPECT_EQ(waited, 0);

  DoorHarness plain;
  plain.world.Caller("é");
  std::string raw;
  plain.RunMain([&] {
    Door.LocalMode = false;
    OpenFossil();
    raw += GetKey();
    raw += GetKey();
  });
  EXPECT_EQ(raw, "é");
}

// The UTF-8 of each code page 437 character from 128 to 255 as the C
// library's own converter (glibc's IBM437) has it; empty when it has none.
std::vector<std::string> LibcUpperGlyphs() {
  std::vector<std::string> glyphs;
  iconv_t cd = ::iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return glyphs;
  for (int ch = 128; ch < 256; ++ch) {
    char in = static_cast<char>(ch), out[8] = {};
    char *from = &in, *to = out;
    size_t inLeft = 1, outLeft = sizeof out;
    if (::iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) break;
    glyphs.emplace_back(out, sizeof out - outLeft);
  }
  ::iconv_close(cd);
  return glyphs;
}

// Each of the 128 upper glyphs reaches the caller as the C library's table
// has it, and typed as UTF-8 arrives as its code page 437 character.
TEST_F(Utf8Test, EveryUpperCharacterAsTheCLibrarysCodePage437HasIt) {
  const std::vector<std::string> glyphs = LibcUpperGlyphs();
  ASSERT_EQ(glyphs.size(), 128u) << "glibc's IBM437 converter is missing";
  std::string upper, typed;
  for (int ch = 128; ch < 256; ++ch) {
    upper += static_cast<char>(ch);
    upper += '|';
    typed += glyphs[ch - 128];
  }
  // In texts of at most 255 characters.
  const std::string sent = Call(true, false, [&] {
    for (size_t at = 0; at < upper.size(); at += 128) SendString(upper.substr(at, 128));
  });
  std::string keys;
  h.world.Caller(typed);
  Call(true, false, [&] {
    while (keys.size() < 128) keys += GetKey();
  });
  ASSERT_EQ(keys.size(), 128u);
  // The call begins by naming its colours (light grey on black).
  size_t at = 0;
  if (sent.rfind("\x1b[", 0) == 0) at = sent.find('m') + 1;
  for (int ch = 128; ch < 256; ++ch) {
    const size_t bar = sent.find('|', at);
    ASSERT_NE(bar, std::string::npos) << sent;
    EXPECT_EQ(sent.substr(at, bar - at), glyphs[ch - 128]) << "character " << ch;
    at = bar + 1;
    EXPECT_EQ(static_cast<uint8_t>(keys[ch - 128]), ch) << "typed " << glyphs[ch - 128];
  }
}

// Where the emulator check runs: Debian's python3 with python3-pyte.
constexpr const char* kPython = "/usr/bin/python3";

TEST_F(Utf8Test, EveryKitScreenDrawsTheSamePictureOnAUtf8Terminal) {
  if (std::system((std::string(kPython) + " -c 'import pyte' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-pyte for /usr/bin/python3 is not installed (.ci/run installs it)";
  h.InstallKit();
  // The caller's stream of a screen as the game shows it: status line on, a
  // clear, then the file.
  auto stream = [&](bool utf8, const std::vector<std::string>& files) {
    DoorHarness run;
    run.InstallKit();
    std::string sent;
    run.RunMain(
        [&] {
          Door.LocalMode = false;
          Door.AnsiMode = true;
          OpenFossil();
          Sysop.StatusLineOn = true;
          for (const auto& f : files) {
            ClearScreen();
            ShowAnsiFile(f);
          }
          sent = run.world.sent;
        },
        utf8 ? std::vector<std::string>{"/UTF8"} : std::vector<std::string>{});
    return sent;
  };
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(GRAVLOK_KIT_DIR)) {
    if (e.path().extension() != ".ans") continue;
    std::string name = e.path().filename().string();
    h.WriteFile(name + ".cp437", stream(false, {name}));
    h.WriteFile(name + ".utf8", stream(true, {name}));
    names += " " + name;
  }
  ASSERT_FALSE(names.empty());
  h.WriteFile("clear.utf8", stream(true, {"map1.ans", "base1.ans"}));
  h.WriteFile("second.utf8", stream(true, {"base1.ans"}));
  const std::string out = h.dir + "pyte.out";
  int status = std::system((std::string(kPython) + " " GRAVLOK_TESTS_DIR "/pyte_screens.py " +
                            h.dir + names + " > " + out + " 2>&1")
                               .c_str());
  EXPECT_EQ(status, 0) << h.ReadFile("pyte.out");
  EXPECT_NE(h.ReadFile("pyte.out").find(" screens compared, 0 failures"), std::string::npos)
      << h.ReadFile("pyte.out");
}

}  // namespace
