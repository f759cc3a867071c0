// The local screen shows what the caller sees: the caller's byte stream,
// drawn by a terminal emulator we did not write (pyte) as an ANSI BBS
// terminal of 23 rows draws it, equals rows 1 to 23 of the local screen cell
// by cell at every wait and pause: every kit screen, a real game's status,
// store and battle screens, and a chat both ways.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/console/ansifile.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/platform/tty.h"
#include "door/base/doorvars.h"
#include "door/sysop/statusline.h"
#include "door/sysop/sysop.h"
#include "game/battle.h"
#include "game/gravlok.h"
#include "tests/harness.h"
#include "tests/vt.h"

namespace {

const std::string kAltC("\0.", 2);

// The local screen and how much of the stream the caller had, at one moment.
struct Shot {
  TextScreen screen;
  size_t sent;
};

// A clock that runs a step at every pause and wait, then passes the time on.
class EveryWaitClock : public Clock {
 public:
  EveryWaitClock(FakeWorld& w, std::function<void()> step) : w_(w), step_(std::move(step)) {}
  DateTime Now() override { return w_.clock.Now(); }
  void Pause(uint32_t ms) override {
    step_();
    w_.clock.Pause(ms);
  }
  void Wait(uint32_t ms, bool wantWrite) override {
    step_();
    w_.clock.Wait(ms, wantWrite);
  }

 protected:
  FakeWorld& w_;

 private:
  std::function<void()> step_;
};

// A clock that notes a shot at every pause and wait.
class ShotClock : public EveryWaitClock {
 public:
  explicit ShotClock(FakeWorld& w) : EveryWaitClock(w, [this] { Note(); }) {}
  // A shot now, unless nothing changed since the last. Before the first
  // clear screen sent to the caller there is none: the door information
  // window and the line's start-up lines are the local screen's alone.
  void Note() {
    if (w_.sent.find('\f') == std::string::npos) return;
    if (!shots.empty() && shots.back().sent == w_.sent.size() &&
        std::memcmp(shots.back().screen.cells, LocalScreen.cells, sizeof LocalScreen.cells) == 0)
      return;
    shots.push_back({LocalScreen, w_.sent.size()});
  }
  std::vector<Shot> shots;
};

// Compare every shot with the emulator's picture of the stream at that moment.
void ExpectCallerSeesTheLocalScreen(const std::string& sent, const std::vector<Shot>& shots) {
  std::vector<std::string> events;
  for (const Shot& s : shots) events.push_back("show@" + std::to_string(s.sent));
  std::vector<VtScreen> vt = VtRender("bbs", 80, 23, sent, events);
  ASSERT_EQ(vt.size(), shots.size() + 1);
  int compared = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    const TextScreen& local = shots[i].screen;
    const VtScreen& caller = vt[i];
    // Rule kept: the game moves the local cursor alone (LocalCursorTo) to line
    // up its columns; the caller's text follows on the next line instead. When
    // the two cursors differ, the rows from the first that differs down are left out.
    bool movedAlone = caller.cursorCol != local.col || caller.cursorRow != local.row;
    for (int r = 1; r <= 23; ++r) {
      std::vector<std::string> glyphs = Glyphs(caller.text[r - 1]);
      bool rowMatches = true;
      std::string why;
      for (int c = 1; c <= 80 && rowMatches; ++c) {
        const Cell& cell = local.At(c, r);
        const std::string& g = glyphs[c - 1];
        uint8_t attr = caller.attrs[r - 1][c - 1];
        // A blank shows only its background; pyte keeps no blink.
        bool same = g == Cp437Glyph(cell.ch) &&
                    (g == " " ? ((attr ^ cell.attr) & 0x70) == 0 : (attr ^ cell.attr) & 0x7F) == 0;
        if (g == " " && Cp437Glyph(cell.ch) == " ") same = ((attr ^ cell.attr) & 0x70) == 0;
        if (!same) {
          rowMatches = false;
          why = "column " + std::to_string(c) + ": caller '" + g + "' " + std::to_string(attr) +
                ", local '" + std::string(Cp437Glyph(cell.ch)) + "' " + std::to_string(cell.attr);
        }
      }
      if (!rowMatches && movedAlone) break;
      ++compared;
      EXPECT_TRUE(rowMatches) << "shot " << i << " at byte " << shots[i].sent << ", row " << r
                              << ", " << why << "\n caller: " << caller.Row(r)
                              << "\n local:  " << local.RowText(r);
    }
  }
  EXPECT_GT(compared, static_cast<int>(shots.size()) * 10);
}

// The door as the game sets it up, for a caller with ANSI on the line.
void CallerOnTheLine() {
  Door.LocalMode = false;
  Door.ComPort = 1;
  OpenFossil();
  Door.AnsiMode = true;
  Sysop.StatusLineOn = true;
  DrawStatusLine();
}

TEST(CallerSeesTheLocalScreen, EveryKitScreen) {
  REQUIRE_VT();
  DoorHarness h;
  h.InstallKit();
  ShotClock clock(h.world);
  int screens = 0;
  EXPECT_EQ(h.RunMain([&] {
    gClock = &clock;
    CallerOnTheLine();
    for (const auto& e : std::filesystem::directory_iterator(GRAVLOK_KIT_DIR)) {
      if (e.path().extension() != ".ans") continue;
      ClearScreen();
      ShowAnsiFile(e.path().filename().string());
      clock.Note();
      ++screens;
    }
  }),
            0);
  EXPECT_EQ(screens, 14);
  ExpectCallerSeesTheLocalScreen(h.world.sent, clock.shots);
}

TEST(CallerSeesTheLocalScreen, ARealGameAndAChatBothWays) {
  REQUIRE_VT();
  DoorHarness h;
  h.InstallKit();
  h.WriteFile("DOOR.SYS", DoorSys{}.Text());
  h.WriteFile("list.dat", "DAVE\r\nEVE\r\n");
  h.WritePlayer("DAVE", "Blaze", "land1");
  h.WritePlayer("EVE", "Raven", "land2");
  // Welcome, the question, the status screen, a map, a purchase in the
  // store, the realms, a battle against realm 2, a chat, and the quit.
  const char* keys[] = {"y", "s", " ", "m", " ", "b", "1", "x",
                        "a", "1", " ", "2", "2", " ", " ", " "};
  int64_t at = 10000;
  for (const char* k : keys) {
    h.world.Caller(k, at == 10000 ? at : 15000);
    at += 15000;
  }
  h.world.Sysop(kAltC, at + 5000);
  h.world.Sysop("hello caller, how is the war going today", 2000);
  h.world.Caller("fine thanks sysop, the robots are winning", 10000 + 15000);
  h.world.Sysop("\r", 20000);
  h.world.Sysop(std::string(70, 'z'), 1000);
  h.world.Sysop("\x1b", 2000);
  h.world.Caller("g", 30000);
  ShotClock clock(h.world);
  EXPECT_EQ(h.RunMain(
                [&] {
                  gClock = &clock;
                  GravlokMain();
                },
                {}),
            0);
  // The caller's text without its colour sequences: every part was there.
  std::string text;
  for (size_t i = 0; i < h.world.sent.size(); ++i) {
    if (h.world.sent[i] != '\x1b') {
      text += h.world.sent[i];
      continue;
    }
    while (i < h.world.sent.size() &&
           !std::isalpha(static_cast<unsigned char>(h.world.sent[i + 1])))
      ++i;
    ++i;
  }
  EXPECT_TRUE(
      InOrder(text, {"Days Survived", "Sold!", "Which Realm?", "The Battle Begins!",
                     "SYSOP Breaking In", "hello caller", "fine thanks sysop", "SYSOP leaving"}));
  ExpectCallerSeesTheLocalScreen(h.world.sent, clock.shots);
}

// The local screen's own stream (what a LOCALTTY terminal or recording gets),
// drawn by the emulator on 80 x 25, equals all 25 rows of the local screen at
// every paint of a real game.
TEST(LocalScreenStream, TheEmulatorDrawsTheLocalScreen) {
  REQUIRE_VT();
  DoorHarness h;
  h.InstallKit();
  h.WriteFile("DOOR.SYS", DoorSys{}.Text());
  h.WritePlayer("DAVE", "Blaze", "land1");
  const char* keys[] = {"y", "s", " ", "m", " ", "b", "1", "x", "a", "1", " ", "3", "g"};
  for (size_t i = 0; i < sizeof keys / sizeof *keys; ++i)
    h.world.Caller(keys[i], i == 0 ? 10000 : 15000);
  std::string painted;
  TtyPresenter presenter([&](std::string_view s) -> long {
    painted.append(s);
    return static_cast<long>(s.size());
  });
  struct Paint {
    TextScreen screen;
    size_t at;
  };
  std::vector<Paint> paints;
  // Paint at every pause and wait, as the real clock does.
  EveryWaitClock clock(h.world, [&] {
    presenter.Present(LocalScreen);
    if (paints.empty() || paints.back().at != painted.size())
      paints.push_back({LocalScreen, painted.size()});
  });
  EXPECT_EQ(h.RunMain([&] {
    gClock = &clock;
    GravlokMain();
  }),
            0);
  std::vector<std::string> events;
  for (const Paint& p : paints) events.push_back("show@" + std::to_string(p.at));
  std::vector<VtScreen> vt = VtRender("utf8", 80, 25, painted, events);
  ASSERT_EQ(vt.size(), paints.size() + 1);
  ASSERT_GT(paints.size(), 20u);
  for (size_t i = 0; i < paints.size(); ++i) {
    const TextScreen& local = paints[i].screen;
    for (int r = 1; r <= 25; ++r) {
      ASSERT_EQ(vt[i].text[r - 1], LocalRowGlyphs(local, r)) << "paint " << i << ", row " << r;
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(vt[i].attrs[r - 1][c - 1], local.At(c, r).attr & 0x7F)
            << "paint " << i << ", row " << r << ", column " << c;
    }
    EXPECT_EQ(vt[i].cursorCol, local.col) << "paint " << i;
    EXPECT_EQ(vt[i].cursorRow, local.row) << "paint " << i;
  }
}

}  // namespace
