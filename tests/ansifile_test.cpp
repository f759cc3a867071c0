// Display of ANSI screen files: line rules, the error line, letter case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "door/console/ansifile.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/dosfile.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "tests/harness.h"

namespace {

// The cells of the status line's rows 24 and 25.
std::vector<Cell> StatusRows() {
  std::vector<Cell> v;
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) v.push_back(LocalScreen.At(c, r));
  return v;
}

class AnsiFileTest : public ::testing::Test {
 protected:
  // Shows name to a plain (or ANSI) caller on the line; keeps what was sent.
  void Show(const std::string& name, bool ansi = false) {
    h.RunMain([&] {
      Door.LocalMode = false;
      Door.AnsiMode = ansi;
      Sysop.StatusLineOn = false;
      LocalScreen.GotoXY(1, 5);
      LocalScreen.Write("before");
      LocalScreen.GotoXY(1, 1);
      h.world.sent.clear();
      ShowAnsiFile(name);
      sent = h.world.sent;
      screen = h.Screen();
      firstAttr = LocalScreen.At(1, 1).attr;
    });
  }

  DoorHarness h;
  std::string sent, screen;
  uint8_t firstAttr = 0;
};

struct FileCase {
  const char* what;
  std::string content;
  std::string wantSent;  // after the form feed of the clear
  std::string wantScreen;
};

TEST_F(AnsiFileTest, LinesAreShownByTheFileRules) {
  const std::string longLine(300, 'x');
  const FileCase cases[] = {
      {"CR LF and CR end lines", "one\r\ntwo\rthree\r\n", "one\r\ntwo\r\nthree\r\n",
       "one\ntwo\nthree"},
      {"last line without CR", "one\r\nlast", "one\r\nlast\r\n", "one\nlast"},
      {"Ctrl-Z ends the file", "art\r\n\x1atrailer\r\n", "art\r\n", "art"},
      {"Ctrl-Z inside a line", "ar\x1at\r\n", "ar\r\n", "ar"},
      {"empty file", "", "", ""},
      {"empty lines", "\r\n\r\nz\r\n", "\r\n\r\nz\r\n", "\n\nz"},
      {"LF without CR is a character", "a\nb\r\n", "a\nb\r\n", "a\n b"},
      {"CR CR LF is two lines", "a\r\r\nb", "a\r\n\r\nb\r\n", "a\n\nb"},
      {"a long line shows 255", longLine + "\r\nnext\r\n", std::string(255, 'x') + "\r\nnext\r\n",
       std::string(80, 'x') + "\n" + std::string(80, 'x') + "\n" + std::string(80, 'x') + "\n" +
           std::string(15, 'x') + "\nnext"},
  };
  for (const auto& c : cases) {
    h.WriteFile("screen.ans", c.content);
    Show("screen.ans");
    EXPECT_EQ(sent, "\x0c" + c.wantSent) << c.what;
    EXPECT_EQ(screen, c.wantScreen) << c.what;
  }
}

TEST_F(AnsiFileTest, LineEndAcrossTheReadBufferIsOneLineEnd) {
  // The CR is the last byte of the first 4096-byte block, its LF the first
  // of the next.
  std::string content = std::string(4000, 'a') + "\r\n" + std::string(93, 'b') + "\r\nend";
  ASSERT_EQ(content[4095], '\r');
  ASSERT_EQ(content[4096], '\n');
  h.WriteFile("big.ans", content);
  Show("big.ans");
  EXPECT_EQ(sent, "\x0c" + std::string(255, 'a') + "\r\n" + std::string(93, 'b') + "\r\nend\r\n");
}

// The file is read in runs of ScreenFile::kRun bytes: the line rules hold
// where a run ends. Each tail starts back bytes before the end of the first
// run, after one long filler line (shown cut to 255).
TEST_F(AnsiFileTest, LineRulesHoldAcrossTheEndOfARun) {
  struct RunCase {
    const char* what;
    std::size_t back;
    std::string tail, wantSent;  // wantSent after the filler's line
  };
  const RunCase cases[] = {
      {"CR last of a run, LF first of the next", 1, "\r\nend", "\r\nend\r\n"},
      {"a line running on into the next run", 100, std::string(300, 'x') + "\r\nend",
       std::string(255, 'x') + "\r\nend\r\n"},
      {"a short line running on", 2, "abcd\r\nend", "abcd\r\nend\r\n"},
      {"Ctrl-Z first of a run", 0, "\x1atrailer\r\n", ""},
      {"Ctrl-Z in a line after the run's end", 10, std::string(20, 'y') + "\x1amore",
       std::string(20, 'y') + "\r\n"},
      {"the last line ends with the run, without a CR", 3, "abc", "abc\r\n"},
  };
  const std::string filled = std::string(255, 'f') + "\r\n";
  for (const RunCase& c : cases) {
    std::string content = std::string(ScreenFile::kRun - c.back - 2, 'f') + "\r\n" + c.tail;
    ASSERT_EQ(content.substr(ScreenFile::kRun - c.back, c.tail.size()), c.tail) << c.what;
    h.WriteFile("big.ans", content);
    Show("big.ans");
    EXPECT_EQ(sent, "\x0c" + filled + c.wantSent) << c.what;
  }
}

TEST_F(AnsiFileTest, AnsiArtGoesToTheCallerUnchangedAndThroughTheInterpreter) {
  const std::string art = "\x1b[0;1;31;40mRED\x1b[3;5HX";
  h.WriteFile("art.ans", art + "\r\n");
  Show("art.ans", true);
  EXPECT_EQ(sent, "\x1b[0;1;37;40m\x1b[2J" + art + "\r\n");
  EXPECT_EQ(screen, "RED\n\n    X");
  EXPECT_EQ(firstAttr, 0x0C);
}

TEST_F(AnsiFileTest, NameIsFoundWhateverItsLetterCase) {
  h.WriteFile("WELCOME.ANS", "hello\r\n");
  Show("welcome.ans");
  EXPECT_EQ(sent, "\x0chello\r\n");
}

TEST_F(AnsiFileTest, MissingFileWritesTheErrorLineInYellow) {
  Show("welcome.ans");
  EXPECT_EQ(sent, "Error :2 File Not Found...\r\n");
  EXPECT_EQ(screen, "Error :2 File Not Found...\n\n\n\nbefore") << "the screen is not cleared";
  EXPECT_EQ(firstAttr, 0x0E);
  Show("welcome.ans", true);
  EXPECT_EQ(sent, "\x1b[0;1;33;40mError :2 File Not Found...\x1b[0;0;30;40m\r\n\x1b[0;1;33;40m");
}

TEST_F(AnsiFileTest, OtherOpenErrorsGiveTheirNumbers) {
  Show("nofolder/welcome.ans");
  EXPECT_EQ(sent, "Error :3 File Not Found...\r\n");
  h.WriteFile("plain", "x");
  Show("plain/welcome.ans");
  EXPECT_EQ(sent, "Error :3 File Not Found...\r\n");
  ASSERT_EQ(::mkdir((h.dir + "folder.ans").c_str(), 0755), 0);
  Show("folder.ans");
  EXPECT_EQ(sent, "Error :5 File Not Found...\r\n");
}

// A screen whose name is a symbolic link (to a file outside the game folder,
// or dangling) is not shown: the program ends with run-time error 5, whose
// report names the link.
TEST(AnsiFileLinks, AScreenAtASymbolicLinkEndsTheProgram) {
  for (const std::optional<std::string>& target :
       {std::optional<std::string>("SECRET\r\n"), std::optional<std::string>()}) {
    DoorHarness h;
    OutsideFolder outside;
    outside.Plant(h, "welcome.ans", target);
    bool after = false;
    const int exit = h.RunMain([&] {
      Door.LocalMode = false;
      ShowAnsiFile("welcome.ans");
      after = true;
    });
    EXPECT_EQ(exit, 5);
    EXPECT_FALSE(after);
    EXPECT_EQ(h.world.sent.find("SECRET"), std::string::npos);
    EXPECT_EQ(h.world.sent.find("File Not Found"), std::string::npos);
    EXPECT_EQ(ErrorDetail, "Refused: welcome.ans is a symbolic link");
    EXPECT_TRUE(outside.Untouched());
  }
}

TEST_F(AnsiFileTest, StatusLineOnClearsTheCallerWithFormFeed) {
  h.WriteFile("s.ans", "\x1b[2Jtop\r\n");
  h.RunMain([&] {
    Door.LocalMode = false;
    Door.AnsiMode = true;
    Sysop.StatusLineOn = true;
    DoorTick();  // this 5-second slot's redraw is done
    DrawStatusLine();
    const std::vector<Cell> bar = StatusRows();
    ASSERT_EQ(bar.front().attr, 0x70);
    h.world.sent.clear();
    ShowAnsiFile("s.ans");
    EXPECT_EQ(h.world.sent, "\x0c\x1b[2Jtop\r\n");
    EXPECT_EQ(h.Row(1), "top");
    // The file's own clear takes the status line's rows too, until its next redraw.
    for (const Cell& c : StatusRows()) ASSERT_EQ(c, (Cell{' ', 0x07}));
    gClock->Pause(5000);
    DoorTick();
    EXPECT_EQ(StatusRows(), bar);
    EXPECT_EQ(h.Row(1), "top");
  });
}

}  // namespace
