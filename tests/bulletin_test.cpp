// The score bulletin: its plain and its ANSI text, and when a call writes it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "door/console/output.h"
#include "game/bulletin.h"
#include "tests/harness.h"

namespace {

constexpr int64_t kKeyGap = 10000;

// A table of two rulers and their files: Blaze (DAVE) on land 1, Ghost on
// land 4 with a stronger army and base level 3; land 2 names a ruler who
// has no file, land 3 is unowned.
struct Realm {
  LandTable table;
  std::vector<PlayerFileEntry> files;
  Realm() {
    table.PlayerCount = 3;
    const char* names[] = {"North", "East", "South", "West", "A Name Of Twenty Char"};
    const char* rulers[] = {"Blaze", "Lost", "", "Ghost", ""};
    for (int n = 0; n < 5; ++n) {
      table.LandName[n] = names[n];
      table.LandRuler[n] = rulers[n];
    }
    PlayerFileEntry dave{"DAVE", NewRecord("Blaze", "DAVE"), true};
    dave.Record.LandKey = "land1";
    PlayerFileEntry bob{"BOB", NewRecord("Ghost", "BOB"), true};
    bob.Record.LandKey = "land4";
    bob.Record.BaseLevel = 3;
    bob.Record.TrsRobots = 10;  // 10 points instead of 5
    files = {dave, bob};
  }
};

const Lines kPlain = {
    "",
    "  The Realms of Gravlok",
    "",
    "  Land                    Ruler                 Base Level  Army Strength",
    "  ----------------------  --------------------  ----------  -------------",
    "  1 North                 Blaze                          1             21",
    "  2 East                  Lost                           -              -",
    "  3 South                 (no ruler)                     -              -",
    "  4 West                  Ghost                          3             26",
    "  5 A Name Of Twenty Cha  (no ruler)                     -              -",
};

// A text with its escape sequences taken out.
std::string WithoutSequences(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  }
  return out;
}

TEST(Bulletin, PlainTextOfTheFiveLands) {
  Realm r;
  EXPECT_EQ(ScoresText(r.table, r.files), CrLf(kPlain));
}

TEST(Bulletin, AnsiInTheGameColoursSaysWhatThePlainTextSays) {
  Realm r;
  const std::string ansi = ScoresAnsi(r.table, r.files);
  EXPECT_EQ(ansi.rfind(ColorSequence(0, 7, 0) + "\x1b[2J\x1b[H", 0), 0u);
  EXPECT_EQ(WithoutSequences(ansi), CrLf(kPlain) + "\r\n");
  for (const std::string& part :
       {ColorSequence(0, 14, 0) + "  The Realms of Gravlok", ColorSequence(0, 11, 0) + "  Land  ",
        ColorSequence(0, 10, 0) + "  1 North", ColorSequence(0, 15, 0) + "Ghost",
        ColorSequence(0, 14, 0) + "         3"}) {
    EXPECT_NE(ansi.find(part), std::string::npos) << part;
  }
}

// A game folder of our own for Dave, who plays land 2 as Blaze.
void Prepare(DoorHarness& h) {
  DoorSys sys;
  sys.name = "Dave";
  h.WriteFile("DOOR.SYS", sys.Text());
  h.WriteFile("newday.dat", "day\r\n");
  h.WriteFile("list.dat", CrLf({"Dave"}));
  h.WriteFile("lands.dat",
              CrLf({"1", "North", "", "East", "Blaze", "South", "", "West", "", "Mid", ""}));
  h.WritePlayer("Dave", "Blaze", "land2");
}

TEST(Bulletin, ACallEndedWithGWritesItAndNoOtherEndDoes) {
  DoorHarness h;
  Prepare(h);
  for (const auto& k : {"y", "g"}) h.world.Caller(k, kKeyGap);
  EXPECT_EQ(h.Run(), 0);
  EXPECT_NE(
      h.ReadFile("scores.txt").find("  2 East                  Blaze                          1"),
      std::string::npos)
      << h.ReadFile("scores.txt");
  EXPECT_NE(h.ReadFile("scores.ans").find("Blaze"), std::string::npos);

  DoorHarness hungUp;
  Prepare(hungUp);
  hungUp.world.Caller("y", kKeyGap);
  hungUp.world.carrierDropAt = 3 * kKeyGap;
  EXPECT_EQ(hungUp.Run(), 1);
  EXPECT_FALSE(hungUp.Exists("scores.txt"));
  EXPECT_FALSE(hungUp.Exists("scores.ans"));
}

}  // namespace
