// Enrolment of a new player, run as the whole door: from the question to the
// main menu, with the files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/console/fossil.h"
#include "door/console/output.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "game/enrol.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kKeyGap = 10000;
const char* const kQuestion = "Have you ever used Gravlok Before? (y/n)";
const char* const kClaimPrompt = "Rule Which Land?: (1-5)";
const char* const kFull = "Sorry! There are already 5 players playing! Try Again Later!";

// The land table file: the count and five name and ruler pairs.
std::string Lands(int count, const std::vector<std::string>& rulers,
                  const std::vector<std::string>& names = {"North", "East", "South", "West",
                                                           "Mid"}) {
  std::vector<std::string> lines = {std::to_string(count)};
  for (int n = 0; n < 5; ++n) {
    lines.push_back(names[n]);
    lines.push_back(rulers[n]);
  }
  return CrLf(lines);
}

// A new player's file.
std::string NewPlayerFile(const std::string& alias, int land, const std::string& name = "Dave") {
  return CrLf({alias, "land" + std::to_string(land), "1", "0", "0", "10000", "t", "1", "0", "0",
               "0", "0", "0", "0", name});
}

// A fresh game for the caller "Dave".
void Prepare(DoorHarness& h, const std::string& lands = Lands(0, {"", "", "", "", ""})) {
  DoorSys sys;
  sys.name = "Dave";
  h.WriteFile("DOOR.SYS", sys.Text());
  h.WriteFile("welcome.ans", "WELCOME-SCREEN\r\n");
  h.WriteFile("base1.ans", "BASE-ONE-MENU\r\n");
  h.WriteFile("newday.dat", "\r\n");
  h.WriteFile("list.dat", "");
  h.WriteFile("lands.dat", lands);
}

// The caller presses each key in turn, kKeyGap apart.
void Keys(DoorHarness& h, const std::vector<std::string>& keys) {
  for (const auto& k : keys) h.world.Caller(k, kKeyGap);
}

TEST(Enrol, FullEnrolmentFromTheQuestionToTheMainMenu) {
  DoorHarness h;
  Prepare(h);
  // Any answer but "n" to the one-word question goes on.
  Keys(h, {"n", "Y", "Alpha\r", "3", "y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Alpha", 3));
  EXPECT_EQ(h.ReadFile("list.dat"), "Dave\r\n");
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"", "", "Alpha", "", ""}));
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_TRUE(InOrder(h.world.sent, {kQuestion,
                                     "Is your BBS user-name 1 word? (y/n)",
                                     "What would you like for an alias?:",
                                     "Lands Of War:         Owned By:",
                                     "1: North",
                                     "2: East",
                                     "3: South",
                                     "4: West",
                                     "5: Mid",
                                     "Unowned",
                                     "Unowned",
                                     "Unowned",
                                     "Unowned",
                                     "Unowned",
                                     kClaimPrompt,
                                     "Ok! You Now Are The Ruler Of: South",
                                     "WRITING USER FILE!!",
                                     "Enter \"y\" At The Next Question....",
                                     kQuestion,
                                     "BASE-ONE-MENU"}))
      << h.world.sent;
  EXPECT_EQ(Count(h.world.sent, kQuestion), 2u);
  // "WRITING USER FILE!!" comes in light green with blink.
  EXPECT_NE(h.world.sent.find(ColorSequence(0, 10, 1) + "WRITING USER FILE!!"), std::string::npos);
}

TEST(Enrol, EachLandCanBeClaimedWithItsConfirmation) {
  const char* names[] = {"North", "East", "South", "West", "Mid"};
  for (int land = 1; land <= 5; ++land) {
    DoorHarness h;
    Prepare(h, Lands(2, {"", "", "", "", ""}));
    Keys(h, {"n", "y", "Rex\r", std::to_string(land), "y", "g"});
    EXPECT_EQ(h.Run(), 0) << land;
    const std::string confirm =
        land < 5 ? "Ok! You Now Are The Ruler Of: " : "Ok! You now Are The Ruler Of: ";
    EXPECT_NE(h.world.sent.find(confirm + names[land - 1]), std::string::npos) << land;
    std::vector<std::string> rulers(5);
    rulers[land - 1] = "Rex";
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(3, rulers)) << land;
    EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Rex", land)) << land;
  }
}

TEST(Enrol, CountFiveIsRefusedWithoutAListLineAnyOtherCountGoesOn) {
  struct Case {
    int count;
    bool refused;
  };
  for (const Case c : {Case{5, true}, Case{4, false}, Case{6, false}}) {
    DoorHarness h;
    const std::string lands = Lands(c.count, {"A", "", "C", "D", "E"});
    Prepare(h, lands);
    h.WriteFile("list.dat", "Ann\r\n");
    Keys(h, {"n", "y", "Late\r", "2", "y", "g"});
    EXPECT_EQ(h.Run(), 0) << c.count;
    EXPECT_EQ(h.ReadFile("list.dat"), c.refused ? "Ann\r\n" : "Ann\r\nDave\r\n") << c.count;
    EXPECT_EQ(Count(h.world.sent, kFull), c.refused ? 1u : 0u) << c.count;
    if (c.refused) {
      EXPECT_EQ(h.world.sent.find(kClaimPrompt), std::string::npos);
      EXPECT_FALSE(h.Exists("Dave.dat"));
      EXPECT_EQ(h.ReadFile("lands.dat"), lands);
    } else {
      EXPECT_EQ(h.ReadFile("lands.dat"), Lands(c.count + 1, {"A", "Late", "C", "D", "E"}))
          << c.count;
      EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Late", 2));
    }
  }
}

TEST(Enrol, ClaimedLandAndOtherKeysShowTheTableAgainThenAFreeLandIsTaken) {
  DoorHarness h;
  const std::vector<std::string> names = {"ABCDEFGHIJKLMNOPQRSTUVWXY", "East", "South", "West",
                                          "Mid"};
  Prepare(h, Lands(1, {"Zed", "", "", "", ""}, names));
  Keys(h, {"n", "y", "Bravo\r", "x", "1", "2", "y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(Count(h.world.sent, kClaimPrompt), 3u);
  EXPECT_TRUE(InOrder(h.world.sent,
                      {kClaimPrompt, kClaimPrompt, "Sorry! Zed has already claimed that land!",
                       kClaimPrompt, "Ok! You Now Are The Ruler Of: East"}));
  // The table is written back with the names as read: 20 characters at most.
  std::vector<std::string> cut = names;
  cut[0] = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"Zed", "Bravo", "", "", ""}, cut));
  EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Bravo", 2));
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{false, true, false, false, false}));
}

// An alias keeps only printable characters, and only those are echoed: the
// land table that every later caller is shown carries no control codes
// (a typed bell, form feed, Ctrl-K colour code or 29 to 31 were stored; a
// line feed was echoed but not stored).
TEST(Enrol, AliasKeepsAndEchoesOnlyPrintableCharacters) {
  struct Case {
    const char* name;
    std::string typed, alias;
  };
  const Case cases[] = {
      {"line feed", "Ab\ncd\r", "Abcd"},
      {"bell, form feed, Ctrl-K colour code",
       "\aX\f\x0b"
       "cRed\x07\r",
       "XcRed"},
      {"29 to 31 and a key sequence",
       "\x1d\x1e"
       "A\x1f\x1b[5mB\r",
       "AB"},
      {"code page 437 letters kept",
       "\x8e"
       "lan\xe1\r",
       "\x8e"
       "lan\xe1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    Prepare(h);
    Keys(h, {"n", "y", c.typed, "3", "y", "g"});
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile(c.alias, 3));
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"", "", c.alias, "", ""}));
    // What the caller saw from the prompt to the next screen, colours left out.
    const size_t from = h.world.sent.find("alias?:") + 7;
    std::string echo = h.world.sent.substr(from, h.world.sent.find('\f', from) - from);
    for (size_t esc; (esc = echo.find("\x1b[")) != std::string::npos;)
      echo.erase(esc, echo.find('m', esc) - esc + 1);
    EXPECT_EQ(echo, "\r\n" + c.alias + "\r\n");
  }
}

// A caller on a UTF-8 terminal (/UTF8) types an accented alias: the files
// hold its code page 437 bytes, and the echo goes back to him as UTF-8.
TEST(Enrol, Utf8CallersAccentedAliasIsStoredInCodePage437) {
  DoorHarness h;
  Prepare(h);
  Keys(h, {"n", "y", "Zo\xc3\xa9 \xc3\x91u\r", "3", "y", "g"});  // "Zoé Ñu"
  EXPECT_EQ(h.Run({"/UTF8"}), 0);
  EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Zo\x82 \xa5u", 3));
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"", "", "Zo\x82 \xa5u", "", ""}));
  const size_t from = h.world.sent.find("alias?:");
  ASSERT_NE(from, std::string::npos);
  EXPECT_NE(h.world.sent.find("\xc3\xa9", from), std::string::npos);
  EXPECT_EQ(h.world.sent.find("\x82", from), std::string::npos);
}

// An empty or blank alias asks again (it left the ruler line empty, so a
// second caller could claim the same land).
TEST(Enrol, EmptyOrBlankAliasIsAskedAgain) {
  const std::vector<std::string> cases[] = {{"\r"}, {"   \r"}, {"\a\x0b\r"}, {"\r", " \r"}};
  for (const auto& empties : cases) {
    SCOPED_TRACE(empties.size());
    DoorHarness h;
    Prepare(h);
    Keys(h, {"n", "y"});
    Keys(h, empties);
    Keys(h, {" Zed\r", "3", "y", "g"});
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(Count(h.world.sent, "What would you like for an alias?:"), empties.size() + 1);
    EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile(" Zed", 3));
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"", "", " Zed", "", ""}));
    EXPECT_EQ(h.ReadFile("list.dat"), "Dave\r\n");
  }
}

// A caller whose player file exists is not enrolled again: a line says he
// plays already, a pause, and the question again (a level-3 player with
// $25,000 and an army of 9s who answered "n" was rewritten as a fresh
// player, while his old land kept his old alias; a caller who enrolled twice
// in one call held two lands).
TEST(Enrol, AnExistingPlayerIsNotEnrolledAgain) {
  const std::string veteran = CrLf({"Warlord", "land2", "3", "3000", "7", "25000", "t", "9", "9",
                                    "9", "9", "9", "9", "9", "Dave"});
  const std::string kPlaying = "You Are Already Playing Gravlok! Enter \"y\" At The Question....";
  struct Case {
    const char* name;
    bool hasFile;
    std::vector<std::string> keys;
    std::string file, lands, list;
  };
  const Case cases[] = {
      {"a veteran answers n",
       true,
       {"n", "y", "g"},
       veteran,
       Lands(1, {"", "Warlord", "", "", ""}),
       "Dave\r\n"},
      {"a second enrolment in one call",
       false,
       {"n", "y", "Alpha\r", "2", "n", "y", "g"},
       NewPlayerFile("Alpha", 2),
       Lands(1, {"", "Alpha", "", "", ""}),
       "Dave\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    Prepare(h, c.hasFile ? Lands(1, {"", "Warlord", "", "", ""}) : Lands(0, {"", "", "", "", ""}));
    if (c.hasFile) {
      h.WriteFile("Dave.dat", veteran);
      h.WriteFile("list.dat", "Dave\r\n");
    }
    SnapshotClock clock(h.world.clock);
    Keys(h, c.keys);
    EXPECT_EQ(h.RunMain([&] {
      LoadGameState();
      gClock = &clock;
      GravlokMain();
    }),
              0);
    gClock = &h.world.clock;
    EXPECT_EQ(Count(h.world.sent, kPlaying), 1u);
    EXPECT_TRUE(InOrder(h.world.sent, {kQuestion, kPlaying, kQuestion})) << h.world.sent;
    EXPECT_EQ(h.ReadFile("Dave.dat"), c.file);
    EXPECT_EQ(h.ReadFile("lands.dat"), c.lands);
    EXPECT_EQ(h.ReadFile("list.dat"), c.list);
    // The line stands alone on the screen for 3000 ms.
    bool shown = false;
    for (size_t i = 0; i < clock.shots.size(); ++i)
      shown = shown || (clock.pauses[i] == 3000 && clock.shots[i].RowText(1) == kPlaying);
    EXPECT_TRUE(shown);
  }
}

TEST(Enrol, NotOneWordEndsTheCallWithoutWritingAnything) {
  DoorHarness h;
  Prepare(h);
  Keys(h, {"n", "n", "Alpha\r"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(InOrder(h.world.sent, {"Sorry But Your BBS User-Name MUST Be One Word!",
                                     "Please Fix This And Try Again!"}));
  EXPECT_EQ(h.world.sent.find("What would you like for an alias?:"), std::string::npos);
  EXPECT_EQ(h.ReadFile("list.dat"), "");
  EXPECT_FALSE(h.Exists("Dave.dat"));
}

// A hang-up at the claim prompt leaves no list line (it left one without a
// player file, which ended the call of whoever attacked that realm); a game
// folder without lands.dat or list.dat ends with "File not found" before
// anything is written.
TEST(Enrol, EndsBeforeTheClaimLeaveNothing) {
  DoorHarness h;
  const std::string lands = Lands(0, {"", "", "", "", ""});
  Prepare(h, lands);
  Keys(h, {"n", "y", "Alpha\r"});
  h.world.carrierDropAt = 6 * kKeyGap;
  EXPECT_EQ(h.Run(), 1);
  EXPECT_NE(h.world.sent.find(kClaimPrompt), std::string::npos);
  EXPECT_EQ(h.ReadFile("list.dat"), "");
  EXPECT_EQ(h.ReadFile("lands.dat"), lands);
  EXPECT_FALSE(h.Exists("Dave.dat"));

  DoorHarness missing;
  Prepare(missing);
  fs::remove(missing.dir + "lands.dat");
  Keys(missing, {"n", "y", "Alpha\r", "1"});
  EXPECT_EQ(missing.Run(), 2);
  EXPECT_EQ(missing.ReadFile("list.dat"), "");
  EXPECT_FALSE(missing.Exists("Dave.dat"));

  DoorHarness noList;
  Prepare(noList);
  fs::remove(noList.dir + "list.dat");
  Keys(noList, {"n", "y", "Alpha\r", "1"});
  EXPECT_EQ(noList.Run(), 2);
  EXPECT_FALSE(noList.Exists("list.dat"));
  EXPECT_EQ(noList.ReadFile("lands.dat"), lands);
  EXPECT_FALSE(noList.Exists("Dave.dat"));
}

TEST(Enrol, LandTableScreenPutsTheOwnersBesideTheirLandsLocally) {
  DoorHarness h;
  LandTable table;
  const char* names[] = {"North", "East", "South", "West", "Mid"};
  for (int n = 0; n < 5; ++n) table.LandName[n] = names[n];
  table.LandRuler[1] = "Queen";
  table.LandRuler[4] = "Zed";
  std::string rows[8];
  uint8_t ownerAttr[5] = {}, landAttr[5] = {};
  h.RunMain([&] {
    Door.LocalMode = false;
    Door.AnsiMode = true;
    ASSERT_TRUE(OpenFossil());
    ShowLandTable(table);
    for (int r = 1; r <= 7; ++r) rows[r] = h.Row(r);
    for (int n = 0; n < 5; ++n) {
      ownerAttr[n] = LocalScreen.At(23, 3 + n).attr;
      landAttr[n] = LocalScreen.At(1, 3 + n).attr;
    }
  });
  EXPECT_EQ(rows[1], "Lands Of War:         Owned By:");
  EXPECT_EQ(rows[2], "");
  // Column 23: 22 characters before the owner.
  auto beside = [](std::string land, const std::string& owner) {
    return land.append(22 - land.size(), ' ') + owner;
  };
  EXPECT_EQ(rows[3], beside("1: North", "Unowned"));
  EXPECT_EQ(rows[4], beside("2: East", "Queen"));
  EXPECT_EQ(rows[5], beside("3: South", "Unowned"));
  EXPECT_EQ(rows[7], beside("5: Mid", "Zed"));
  const uint8_t landColours[5] = {9, 10, 11, 12, 14};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(landAttr[n] & 0x0F, landColours[n]) << n;
    EXPECT_EQ(ownerAttr[n] & 0x0F, table.LandRuler[n].empty() ? 4 : 8) << n;
  }
  // The caller gets the owners as five lines under the land list.
  EXPECT_TRUE(InOrder(h.world.sent, {"5: Mid", "Unowned", "Queen", "Unowned", "Unowned", "Zed"}));
}

}  // namespace

namespace {

const char* const kAliasInUse = "Sorry! That Alias Is Already In Use!";

}  // namespace

// An alias that reads as the land table's word for an empty land, or as
// another ruler's alias, letter case and the blanks around it ignored, is
// asked for again after a line that says so (they were accepted, so a
// caller could pose as an empty land or as that ruler); every other alias
// goes through as before, code page 437 letters, inner blanks and all.
TEST(Enrol, AliasThatReadsAsAnEmptyLandOrAnotherRulerIsAskedAgain) {
  struct Case {
    std::string typed;  // as the caller's terminal sends it
    bool utf8;          // the caller is on /UTF8
    bool refused;
  };
  // The rulers: "Ace", "Zo\x89" (Zoë in code page 437), "Queen".
  const Case cases[] = {
      {"Unowned", false, true},
      {"UNOWNED", false, true},
      {"unOWNed", false, true},
      {" Unowned  ", false, true},
      {"Ace", false, true},
      {"ace", false, true},
      {"ACE", false, true},
      {"  aCe ", false, true},
      {"queen", false, true},
      {"Un\xe2\x80\x8bowned", true, true},  // a zero-width space, which code page 437 lacks
      {"Zo\x89", false, true},
      {"ZO\x89", false, true},
      {"Zo\xc3\xab", true, true},
      {"Unowned1", false, false},
      {"Un owned", false, false},
      {"Unowne", false, false},
      {"Aces", false, false},
      {"A ce", false, false},
      {"Ac\x82", false, false},
      {"Zo\xc3\xa9", true, false},
      {"Owned", false, false},
      {"Queen Ace", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DoorHarness h;
    Prepare(h, Lands(3, {"Ace", "Zo\x89", "Queen", "", ""}));
    Keys(h, {"n", "y", c.typed + "\r"});
    if (c.refused) Keys(h, {"Fresh\r"});
    Keys(h, {"4", "y", "g"});
    EXPECT_EQ(h.Run(c.utf8 ? std::vector<std::string>{"/UTF8"} : std::vector<std::string>{}), 0);
    EXPECT_EQ(Count(h.world.sent, kAliasInUse), c.refused ? 1u : 0u);
    EXPECT_EQ(Count(h.world.sent, "What would you like for an alias?:"), c.refused ? 2u : 1u);
    // The one accepted UTF-8 alias, "Zoé", is stored in code page 437.
    const std::string alias = c.refused ? "Fresh" : c.utf8 ? "Zo\x82" : c.typed;
    EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile(alias, 4));
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(4, {"Ace", "Zo\x89", "Queen", alias, ""}));
  }
}
