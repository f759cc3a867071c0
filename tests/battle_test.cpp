// The attack menu, the realm choice and the battle: points, odds, the order
// of the random draws, and what reaches which file when.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/console/console.h"
#include "door/console/keys.h"
#include "door/platform/screen.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "game/battle.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "game/random.h"
#include "tests/harness.h"

namespace {

using Lines = std::vector<std::string>;
using Counts = std::array<int16_t, kUnitKinds>;

PlayerRecord WithCounts(PlayerRecord r, const Counts& c) {
  for (int k = 0; k < kUnitKinds; ++k) UnitCount(r, k) = c[k];
  return r;
}

Counts CountsOf(const PlayerRecord& r) {
  Counts c{};
  for (int k = 0; k < kUnitKinds; ++k) c[k] = UnitCount(r, k);
  return c;
}

// The fifteen lines of a player file.
std::string RecordText(const PlayerRecord& r) {
  Lines lines = {r.Alias.str(),
                 r.LandKey.str(),
                 std::to_string(r.BaseLevel),
                 std::to_string(r.BasePoints),
                 std::to_string(r.DaysSurvived),
                 std::to_string(r.Money),
                 std::string(1, r.GiftFlag)};
  for (int k = 0; k < kUnitKinds; ++k) lines.push_back(std::to_string(UnitCount(r, k)));
  lines.push_back(r.CallerName.str());
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The seven unit counts of a player file (lines 8 to 14).
Counts FileCounts(const std::string& text) {
  Lines lines = SplitCrLf(text);
  Counts c{};
  for (int k = 0; k < kUnitKinds; ++k) c[k] = static_cast<int16_t>(std::stoi(lines.at(7 + k)));
  return c;
}

Counts Minus(const Counts& a, const Counts& b) {
  Counts c{};
  for (int k = 0; k < kUnitKinds; ++k) c[k] = Sub16(a[k], b[k]);
  return c;
}

// Seeds by where their first step falls (see WorkedBattle for the rule):
//   0   1           lost at any score
//   9   1212982318  lost at any score, the last seed below 0.3 * 2^32
//   10  1347758131  won from 23, lost below
//   25  3369395326  won from 23, lost below, the last seed below 0.8 * 2^32
//   26  3504171139  won at any score
//   31  4178050204  won at any score, the last seed before the step passes 2^32
//   32  17858721    (4312826017 less 2^32) lost at any score

// Fresh game state and a plain caller Dave on the line (LocalMode off, no ANSI).
void PlainCaller() {
  LoadGameState();
  LoadBattleState();
  Door.UserName = "Dave";
  Door.LocalMode = false;
  Door.AnsiMode = false;
}

const Lines kMenu = {"Attack Menu",           "-----------",       "",
                     "1. Display The Realms", "2. Attack Someone", "3. Main Menu"};
const char kRefusal[] = "Sorry! Gravlok Has Detected An Error!";

// A game folder with two players, the caller Dave ("Blaze") and Eve ("Raven").
struct BattleFolder {
  DoorHarness h;
  BattleFolder() {
    h.WriteFile("list.dat", "Dave\r\nEve\r\n");
    h.WriteFile("war.ans", "WAR\r\n");
    h.WriteFile("win.ans", "WIN\r\n");
    h.WriteFile("loose.ans", "LOOSE\r\n");
    h.WriteFile("noarm.ans", "NOARM\r\n");
    h.WriteFile("Eve.dat", RecordText(NewRecord("Raven", "Eve")));
    h.WriteFile("Dave.dat", RecordText(NewRecord("Blaze", "Dave")));
  }
};

}  // namespace

TEST(Random, HandComputedValuesAndSeedOncePerRun) {
  Game.RandSeed = 167779840;
  EXPECT_EQ(1, Random(10));
  EXPECT_EQ(829986305u, Game.RandSeed);
  EXPECT_EQ(5, Random(6));
  EXPECT_EQ(3703271942u, Game.RandSeed);
  Game.RandSeed = 0;
  EXPECT_EQ(0, Random(0));
  EXPECT_EQ(1u, Game.RandSeed);

  // The system's random source seeds the first battle of a run; later
  // battles go on drawing, whatever the source or the clock say by then.
  FakeWorld w;
  w.Install();
  w.randomNumber = 0x0A001E00u;
  LoadRandomState();
  Randomize();
  EXPECT_EQ(0x0A001E00u, Game.RandSeed);
  Random(10);
  const uint32_t drawn = Game.RandSeed;
  w.randomNumber = 99;
  w.now_ms += 12340;
  Randomize();
  EXPECT_EQ(drawn, Game.RandSeed);
  LoadRandomState();
  Randomize();
  EXPECT_EQ(99u, Game.RandSeed);
}

// The moment of the realm key no longer chooses the draws: calls that
// differ only in it leave the defender the same losses, those of the run's
// seed (the draws followed the clock 3000 ms after the key).
TEST(Random, KeyTimingDoesNotChooseTheDraws) {
  const int64_t gaps[] = {10000, 10010, 13370, 61230};
  for (int64_t gap : gaps) {
    SCOPED_TRACE(gap);
    BattleFolder f;
    f.h.WriteFile("DOOR.SYS", DoorSys{}.Text());
    f.h.WriteFile("newday.dat", "");
    f.h.WriteFile("list.dat", "DAVE\r\nEve\r\n");
    f.h.WritePlayer("DAVE", "Blaze", "land1");
    f.h.world.randomNumber = kLostAtSeed0.seed;
    const std::string eveBefore = f.h.ReadFile("Eve.dat");
    for (const char* key : {"y", "a", "2"}) f.h.world.Caller(key, 10000);
    f.h.world.Caller("2", gap);
    f.h.world.Caller("g", 60000);
    EXPECT_EQ(0, f.h.Run());
    EXPECT_EQ(Minus(FileCounts(eveBefore), kLostAtSeed0.defender),
              FileCounts(f.h.ReadFile("Eve.dat")));
  }
}

// The real random source gives the kernel's numbers, not a fixed one.
TEST(Random, RealSourceVaries) {
  uint32_t first = RealSystemRandom();
  bool differs = false;
  for (int i = 0; i < 8 && !differs; ++i) differs = RealSystemRandom() != first;
  EXPECT_TRUE(differs);
}

TEST(Random, DrawsAreInRangeAndEvenlySpread) {
  for (uint16_t n : {1, 5, 6, 10}) {
    Game.RandSeed = 12345;
    std::vector<int> hits(n);
    const int draws = 1000 * n;
    for (int i = 0; i < draws; ++i) {
      const uint16_t r = Random(n);
      ASSERT_LT(r, n);
      ++hits[r];
    }
    for (uint16_t v = 0; v < n; ++v) {
      EXPECT_GT(hits[v], 900) << "n " << n << " value " << v;
      EXPECT_LT(hits[v], 1100) << "n " << n << " value " << v;
    }
  }
}

// The points table: below, at and above each mark, 0 and negative counts.
TEST(BattlePoints, UnitTableAndBaseLevels) {
  struct Case {
    int kind;
    int16_t count, points;
  };
  // clang-format off
  const Case cases[] = {
      {0, -5, 3},  {0, 0, 3},  {0, 1, 3},   {0, 14, 3},  {0, 15, 4},  {0, 16, 5},  {0, 32767, 5},
      {1, -1, 2},  {1, 0, 2},  {1, 2, 2},   {1, 4, 2},   {1, 5, 3},   {1, 6, 3},
      {2, 0, 2},   {2, 4, 2},  {2, 5, 3},   {2, 6, 4},
      {3, -1, 1},  {3, 0, 3},  {3, 1, 1},   {3, 14, 1},  {3, 15, 0},  {3, 16, 2},
      {4, -32768, 1}, {4, 0, 3}, {4, 1, 1}, {4, 29, 1},  {4, 30, 0},  {4, 31, 2},
      {5, -1, 5},  {5, 0, 5},  {5, 9, 5},   {5, 10, 10}, {5, 11, 10},
      {6, -9, 1},  {6, 0, 3},  {6, 1, 1},   {6, 49, 1},  {6, 50, 0},  {6, 51, 3},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(c.points, UnitPoints(c.kind, c.count)) << "kind " << c.kind << " count " << c.count;

  const std::pair<int16_t, int16_t> levels[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 5}, {3, 10}, {4, 0}};
  for (const auto& [level, points] : levels) EXPECT_EQ(points, BaseLevelPoints(level)) << level;

  EXPECT_EQ(21, ArmyPoints(NewRecord("a", "b")));
  EXPECT_EQ(31, ArmyPoints(WithCounts({}, {16, 5, 6, 0, 0, 10, 0})));
  EXPECT_EQ(12, ArmyPoints(WithCounts({}, {0, 0, 0, 15, 30, 0, 50})));
}

// The score a battle leaves: the attacker's points, minus the defender's base
// level and units, added to what earlier battles of the call left.
TEST(BattleScore, AddsUpOverTheCall) {
  struct Case {
    const char* name;
    int16_t before;
    Counts attacker, defender;
    int16_t defenderLevel;
    int16_t after;
  };
  const Case cases[] = {
      {"two new players", 0, {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, 1, -1},
      {"second battle of the call", -1, {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, 1, -2},
      {"strongest against weakest", 0, {16, 5, 6, 0, 0, 10, 0}, {0, 0, 0, 15, 30, 0, 50}, 0, 19},
      {"level 3 defender", 0, {16, 5, 6, 0, 0, 10, 0}, {0, 2, 5, 15, 30, 0, 50}, 3, 8},
      {"level 4 counts nothing", 5, {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, 4, 5},
      {"wraps at 16 bits", 32767, {16, 5, 6, 0, 0, 10, 0}, {0, 0, 0, 15, 30, 0, 50}, 0, -32750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFolder f;
    PlayerRecord def = WithCounts(NewRecord("Raven", "Eve"), c.defender);
    def.BaseLevel = c.defenderLevel;
    f.h.WriteFile("Eve.dat", RecordText(def));
    int16_t after = 0;
    EXPECT_EQ(0, f.h.RunMain([&] {
      PlainCaller();
      Game.Player = WithCounts(NewRecord("Blaze", "Dave"), c.attacker);
      Game.BattleScore = c.before;
      Game.BattleTarget = "Eve";
      Battle();
      after = Game.BattleScore;
    }));
    EXPECT_EQ(c.after, after);
  }
}

// The two new players of one call fight twice: -1, then -2.
TEST(BattleScore, SecondBattleOfTheCallBuildsOnTheFirst) {
  BattleFolder f;
  std::vector<int16_t> scores;
  EXPECT_EQ(0, f.h.RunMain([&] {
    PlainCaller();
    for (int i = 0; i < 2; ++i) {
      Game.Player = NewRecord("Blaze", "Dave");
      f.h.WriteFile("Eve.dat", RecordText(NewRecord("Raven", "Eve")));
      Game.BattleTarget = "Eve";
      Battle();
      scores.push_back(Game.BattleScore);
    }
  }));
  EXPECT_EQ((std::vector<int16_t>{-1, -2}), scores);
}

// The outcome rule by the score at the draw: 7 in 10 from 23 on, 1 in 5 below.
TEST(BattleOutcome, OddsByScore) {
  struct Case {
    int16_t scoreAtDraw;
    uint32_t seed;  // from the worked seeds above
    bool won;
  };
  // clang-format off
  const Case cases[] = {
      {22, 9, false},  {22, 25, false}, {22, 26, true},  {23, 9, false},
      {23, 10, true},  {23, 26, true},  {-1, 25, false}, {-1, 26, true},
      {35, 10, true},  {35, 0, false},  {-32768, 31, true}, {32767, 32, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.scoreAtDraw) + " seed " + std::to_string(c.seed));
    BattleFolder f;
    std::string sent;
    int16_t score = 0;
    int64_t paused = 0;
    EXPECT_EQ(0, f.h.RunMain([&] {
      PlainCaller();
      Game.Player = NewRecord("Blaze", "Dave");
      Game.BattleScore = static_cast<int16_t>(c.scoreAtDraw + 1);  // two new players: -1
      Game.BattleTarget = "Eve";
      f.h.world.randomNumber = c.seed;
      f.h.world.sent.clear();
      const int64_t start = f.h.world.now_ms;
      Battle();
      paused = f.h.world.now_ms - start;
      sent = f.h.world.sent;
      score = Game.BattleScore;
    }));
    EXPECT_EQ(c.scoreAtDraw, score);
    const std::vector<Lines> lost = {
        {"The Battle Begins!"}, {"And The Result Is....."}, {}, {"LOOSE"}, {}};
    const std::vector<Lines> won = {
        {"The Battle Begins!"}, {"And The Result Is......"}, {}, {"WIN"}};
    EXPECT_EQ(c.won ? won : lost, CallerScreens(sent));
    EXPECT_EQ(8000, paused);
  }
}

// A call that has fought before: 40 left, the battle's own points -5, so
// the draw is made at 35 with 7-in-10 odds (seed 10 wins).
TEST(BattleOutcome, ScoreFortyFightsAtThirtyFive) {
  BattleFolder f;
  PlayerRecord def = NewRecord("Raven", "Eve");
  def.BaseLevel = 2;
  f.h.WriteFile("Eve.dat", RecordText(def));
  std::string sent;
  int16_t score = 0;
  EXPECT_EQ(0, f.h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze", "Dave");
    Game.BattleScore = 40;
    Game.BattleTarget = "Eve";
    f.h.world.randomNumber = 10;
    f.h.world.sent.clear();
    Battle();
    sent = f.h.world.sent;
    score = Game.BattleScore;
  }));
  EXPECT_EQ(35, score);
  EXPECT_NE(std::string::npos, sent.find("WIN"));
}

// The draws in their order: outcome, the defender's seven losses, the
// attacker's seven; both files get their side's losses at once, every other
// field unchanged.
TEST(BattleDraws, OrderFilesAndMemory) {
  for (const WorkedBattle& want : {kLostAtSeed0, kWonAtSeed26}) {
    SCOPED_TRACE(want.seed);
    BattleFolder f;
    PlayerRecord def = WithCounts(NewRecord("Raven", "Eve"), {3, 2, 3, 0, 1, 0, 7});
    def.BasePoints = 1000;
    def.DaysSurvived = 4;
    def.Money = -100;
    def.LandKey = "land2";
    f.h.WriteFile("Eve.dat", RecordText(def));
    const std::string daveBefore = f.h.ReadFile("Dave.dat");
    const Counts attackerBefore = {20, 3, 0, 16, 31, 2, 0};
    Counts attackerAfter{};
    std::string sent;
    EXPECT_EQ(0, f.h.RunMain([&] {
      PlainCaller();
      Game.Player = WithCounts(NewRecord("Blaze", "Dave"), attackerBefore);
      Game.BattleTarget = "Eve";
      // Score at the draw: 5+2+2+2+2+5+3 = 21 against 3+2+2+3+1+5+1 = 17 and level 1.
      const int16_t score = 3;
      f.h.world.randomNumber = want.seed;
      f.h.world.sent.clear();
      Battle();
      EXPECT_EQ(score, Game.BattleScore);
      attackerAfter = CountsOf(Game.Player);
      sent = f.h.world.sent;
    }));
    EXPECT_NE(std::string::npos, sent.find(want.seed == kWonAtSeed26.seed ? "WIN" : "LOOSE"));
    PlayerRecord defAfter = WithCounts(def, Minus(CountsOf(def), want.defender));
    EXPECT_EQ(RecordText(defAfter), f.h.ReadFile("Eve.dat"));
    EXPECT_EQ(Minus(attackerBefore, want.attacker), attackerAfter);
    const PlayerRecord daveAfter =
        WithCounts(NewRecord("Blaze", "Dave"), Minus(FileCounts(daveBefore), want.attacker));
    EXPECT_EQ(RecordText(daveAfter), f.h.ReadFile("Dave.dat"));
  }
}

// The range of every loss, the edge of the worked draws: each of the
// defender's losses runs from 0 to 5, and each of the attacker's from 0 to its
// largest, 6, 9, 6, 7, 6, 5, 9 after a lost battle and 4, 6, 3, 5, 4, 4, 3
// after a won one. Besides the worked seeds 0 and 26, seeds 240, 697, 1545 and
// 1842 draw every largest loss between them (at a score below 23).
TEST(BattleDraws, EachLossRunsUpToItsLargest) {
  BattleFolder f;
  const Counts hundred = {100, 100, 100, 100, 100, 100, 100};
  Counts defenderMost{}, lostMost{}, wonMost{};
  int battles[2] = {0, 0};
  EXPECT_EQ(0, f.h.RunMain([&] {
    PlainCaller();
    for (uint32_t seed : {0u, 26u, 240u, 697u, 1545u, 1842u}) {
      LoadRandomState();
      f.h.world.randomNumber = seed;
      f.h.WriteFile("Eve.dat", RecordText(WithCounts(NewRecord("Raven", "Eve"), hundred)));
      Game.Player = WithCounts(NewRecord("Blaze", "Dave"), hundred);
      Game.BattleScore = 0;
      Game.BattleTarget = "Eve";
      f.h.world.sent.clear();
      Battle();
      const bool won = f.h.world.sent.find("WIN") != std::string::npos;
      ++battles[won];
      const Counts defender = Minus(hundred, FileCounts(f.h.ReadFile("Eve.dat")));
      const Counts attacker = Minus(hundred, CountsOf(Game.Player));
      Counts& most = won ? wonMost : lostMost;
      for (int k = 0; k < kUnitKinds; ++k) {
        defenderMost[k] = std::max(defenderMost[k], defender[k]);
        most[k] = std::max(most[k], attacker[k]);
      }
    }
  }));
  EXPECT_GT(battles[0], 0);
  EXPECT_GT(battles[1], 0);
  EXPECT_EQ((Counts{5, 5, 5, 5, 5, 5, 5}), defenderMost);
  EXPECT_EQ((Counts{6, 9, 6, 7, 6, 5, 9}), lostMost);
  EXPECT_EQ((Counts{4, 6, 3, 5, 4, 4, 3}), wonMost);
}

// In a whole game: both sides' losses are in their files as soon as the
// battle is over, so an attacker who hangs up after it keeps them (he kept
// his army); what he bought before the battle waits for "g" as before.
TEST(BattleDraws, BothSidesKeepTheirLossesAndGSavesTheRest) {
  struct Case {
    bool win, quit;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.win ? "won" : "lost") + (c.quit ? ", g" : ", hang-up"));
    DoorHarness h;
    h.WriteFile("DOOR.SYS", DoorSys{}.Text());  // the caller DAVE
    h.WriteFile("newday.dat", "");
    h.WriteFile("lands.dat",
                "2\r\nNorth\r\nBlaze\r\nSouth\r\nRaven\r\nEast\r\n\r\nWest\r\n\r\nMid\r\n\r\n");
    h.WriteFile("list.dat", "DAVE\r\nEve\r\n");
    h.WriteFile("win.ans", "WIN\r\n");
    h.WriteFile("loose.ans", "LOOSE\r\n");
    h.WriteFile("DAVE.dat",
                RecordText(WithCounts(NewRecord("Blaze", "DAVE"), {9, 9, 9, 9, 9, 9, 9})));
    h.WriteFile("Eve.dat",
                RecordText(WithCounts(NewRecord("Raven", "Eve"), {9, 9, 9, 9, 9, 9, 9})));
    const std::string daveBefore = h.ReadFile("DAVE.dat");
    const std::string eveBefore = h.ReadFile("Eve.dat");
    // 9s give 5 + 3 + 4 + 1 + 1 + 5 + 1 = 20 points on each side, and Eve's level 1 one more: -1.
    const WorkedBattle& d = c.win ? kWonAtSeed26 : kLostAtSeed0;
    h.world.randomNumber = d.seed;
    for (const char* key : {"y", "b", "7", "q", "a", "2", "2"}) h.world.Caller(key, 10000);
    if (c.quit)
      h.world.Caller("g", 60000);
    else
      h.world.carrierDropAt = 200000;
    EXPECT_EQ(c.quit ? 0 : kTermCarrierLost, h.Run());
    EXPECT_NE(std::string::npos, h.world.sent.find(c.win ? "WIN" : "LOOSE"));
    EXPECT_EQ(Minus(FileCounts(eveBefore), d.defender), FileCounts(h.ReadFile("Eve.dat")));
    Counts dave = Minus(FileCounts(daveBefore), d.attacker);
    if (c.quit) dave[6] = Add16(dave[6], 1);  // the gas launcher
    EXPECT_EQ(dave, FileCounts(h.ReadFile("DAVE.dat")));
    EXPECT_EQ(c.quit ? "9700" : "10000", SplitCrLf(h.ReadFile("DAVE.dat")).at(5));
  }
}

// A caller whose alias is not his BBS name finds his own list entry, in any
// letter case, as his own: no battle, and his file stays as it was (the
// fault was a battle against his own saved file).
TEST(BattleDraws, OwnListEntryIsTheCallersWhateverHisAlias) {
  for (const char* entry : {"DAVE", "dave", "Dave"}) {
    SCOPED_TRACE(entry);
    DoorHarness h;
    h.WriteFile("DOOR.SYS", DoorSys{}.Text());  // the caller DAVE
    h.WriteFile("newday.dat", "");
    h.WriteFile("list.dat", std::string(entry) + "\r\nEve\r\n");
    h.WritePlayer("DAVE", "Blaze", "land1");
    const std::string before = h.ReadFile("DAVE.dat");
    for (const char* key : {"y", "a", "2", "1", "3", "g"}) h.world.Caller(key, 10000);
    EXPECT_EQ(0, h.Run());
    EXPECT_NE(std::string::npos, h.world.sent.find("You OWN That Land!"));
    EXPECT_EQ(std::string::npos, h.world.sent.find("The Battle Begins!"));
    EXPECT_EQ(before, h.ReadFile("DAVE.dat"));
  }
}

// The realm choice: the list entries, the caller's alias and the order of
// the two tests.
TEST(ChooseRealm, MessagesByEntryAndAlias) {
  struct Case {
    const char* list;
    const char* alias;
    char key;
    const char* message;  // nullptr: straight back to the attack menu
  };
  // The caller is Dave; only Dave.dat exists, so other entries are empty realms.
  const Case cases[] = {
      {"Dave\r\nEve\r\nFinn\r\n", "Blaze", '4', "No One Owns Land Group 4!"},
      {"Dave\r\nEve\r\nFinn\r\n", "Blaze", '5', "No One Owns Land Group 5!"},
      {"", "Blaze", '1', "No One Owns Land Group 1!"},
      {"Dave\r\n", "Blaze", '1', "You OWN That Land!"},
      {"Eve\r\nDAVE\r\n", "Blaze", '2', "You OWN That Land!"},
      {"Eve\r\ndave\r\n", "Dave", '2', "You OWN That Land!"},
      {"Eve\r\nDaveX\r\n", "Blaze", '2', "No One Owns Land Group 2!"},
      {"", "", '1', "No One Owns Land Group 1!"},
      {"Eve\r\n", "", '2', "No One Owns Land Group 2!"},
      {"", "", '5', "No One Owns Land Group 5!"},
      {"Eve\r\n", "Blaze", '2', "No One Owns Land Group 2!"},
      // A list line left without a player file (a caller who hung up in
      // the middle of his enrolment) is an empty realm; it ended the call
      // with "File not found".
      {"Ghost\r\nEve\r\n", "Blaze", '1', "No One Owns Land Group 1!"},
      {"Dave\r\nGhost\r\n", "Blaze", '2', "No One Owns Land Group 2!"},
      {"Dave\r\nlands\r\n", "Blaze", '2', "No One Owns Land Group 2!"},
      {"Dave\r\n", "Blaze", 'x', nullptr},
      {"Dave\r\n", "Blaze", '0', nullptr},
      {"Dave\r\n", "Blaze", '6', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.key + " alias '" + c.alias + "'");
    DoorHarness h;
    h.WriteFile("list.dat", c.list);
    h.WriteFile("lands.dat", "0\r\n");
    h.WritePlayer("Dave");
    h.world.Sysop(std::string(1, c.key));
    std::string sent, target;
    int64_t paused = -1;
    bool leave = true;
    char choice = 0;
    EXPECT_EQ(0, h.RunMain([&] {
      PlainCaller();
      Door.UserName = "Dave";
      Game.Player = NewRecord(c.alias, "Dave");
      h.world.sent.clear();
      const int64_t start = h.world.now_ms;
      ChooseRealm();
      paused = h.world.now_ms - start;
      sent = h.world.sent;
      target = Game.BattleTarget.str();
      leave = Game.LeaveAttackMenu;
      choice = Game.RealmChoice;
    }));
    std::vector<Lines> want = {{"Which Realm? (1-5):"}, {}};
    if (c.message != nullptr) want.back().push_back(c.message);
    EXPECT_EQ(want, CallerScreens(sent));
    EXPECT_EQ(c.message != nullptr ? 2000 : 0, paused);
    EXPECT_EQ("", target);
    EXPECT_FALSE(leave);
    EXPECT_EQ(c.key, choice);
  }
}

// A filled entry that is not the caller's BBS name is fought, also for an
// empty alias and for an alias spelled like that entry.
TEST(ChooseRealm, EntryBecomesTheTarget) {
  for (const char* alias : {"", "Eve", "Blaze"}) {
    SCOPED_TRACE(alias);
    BattleFolder f;
    f.h.world.Sysop("2");
    std::string target;
    bool leave = false;
    EXPECT_EQ(0, f.h.RunMain([&] {
      PlainCaller();
      Door.UserName = "Dave";
      Game.Player = NewRecord(alias, "Dave");
      ChooseRealm();
      target = Game.BattleTarget.str();
      leave = Game.LeaveAttackMenu;
    }));
    EXPECT_EQ("Eve", target);
    EXPECT_TRUE(leave);
    EXPECT_NE(RecordText(NewRecord("Raven", "Eve")), f.h.ReadFile("Eve.dat"));
  }
}

// The refusals of Battle: no target, a target the list no longer holds (only
// five entries count), a name that is no plain file name. Nothing is opened.
TEST(BattleRefusal, MissingTargetAndBadNames) {
  struct Case {
    const char* list;
    const char* target;
  };
  // clang-format off
  const Case cases[] = {
      {"Dave\r\nEve\r\n", ""},
      {"Dave\r\nEve\r\n", "Zed"},
      {"Dave\r\nEve\r\n", "eve"},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nZed\r\n", "Zed"},
      {"Dave\r\nx/y\r\n", "x/y"},
      {"c:evil\r\n", "c:evil"},
      {"a\\b\r\n", "a\\b"},
      {"..\r\n", ".."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("target '") + c.target + "'");
    BattleFolder f;
    f.h.WriteFile("list.dat", c.list);
    f.h.WriteFile("Zed.dat", RecordText(NewRecord("Zorro", "Zed")));
    const std::string zedBefore = f.h.ReadFile("Zed.dat");
    std::string sent;
    int64_t paused = -1;
    bool leave = false;
    int16_t score = 0;
    EXPECT_EQ(0, f.h.RunMain([&] {
      PlainCaller();
      Game.Player = NewRecord("Blaze", "Dave");
      Game.BattleScore = 7;
      Game.BattleTarget = c.target;
      const int64_t start = f.h.world.now_ms;
      f.h.world.sent.clear();
      Battle();
      paused = f.h.world.now_ms - start;
      sent = f.h.world.sent;
      leave = Game.LeaveAttackMenu;
      score = Game.BattleScore;
    }));
    EXPECT_EQ((std::vector<Lines>{{kRefusal}}), CallerScreens(sent));
    EXPECT_EQ(3000, paused);
    EXPECT_TRUE(leave);
    EXPECT_EQ(7, score);
    EXPECT_EQ(zedBefore, f.h.ReadFile("Zed.dat"));
  }
}

// An attacker without a unit above 0 sees the no-army screen and goes back
// to the attack menu; the defender's file is never opened.
TEST(BattleRefusal, NoArmyBackToTheAttackMenu) {
  for (const Counts& army : {Counts{0, 0, 0, 0, 0, 0, 0}, Counts{-1, -9, 0, -3, 0, -32768, -2}}) {
    DoorHarness h;
    h.WriteFile("list.dat", "Dave\r\nEve\r\n");
    h.WritePlayer("Eve", "Raven", "land2");
    const std::string eve = h.ReadFile("Eve.dat");
    h.WriteFile("war.ans", "WAR\r\n");
    h.WriteFile("noarm.ans", "NOARM\r\n");
    h.world.Sysop("223");
    std::string sent;
    int16_t score = 1;
    int64_t paused = -1;
    EXPECT_EQ(0, h.RunMain([&] {
      PlainCaller();
      Game.Player = WithCounts(NewRecord("Blaze", "Dave"), army);
      h.world.sent.clear();
      const int64_t start = h.world.now_ms;
      AttackMenu();
      paused = h.world.now_ms - start;
      sent = h.world.sent;
      score = Game.BattleScore;
    }));
    const std::vector<Lines> want = {{}, {"WAR"}, kMenu,     {"Which Realm? (1-5):"},
                                     {}, {},      {"NOARM"}, kMenu};
    EXPECT_EQ(want, CallerScreens(sent));
    EXPECT_EQ(8000, paused);
    EXPECT_EQ(0, score);
    EXPECT_EQ(eve, h.ReadFile("Eve.dat"));
  }
}

// The attack menu: other keys show it again, the land table is shown as
// it is stored, another key at the realm prompt comes back, "3" leaves.
TEST(AttackMenu, KeysAndTheRealmTable) {
  DoorHarness h;
  h.WriteFile("war.ans", "WAR\r\n");
  h.WriteFile("list.dat", "Dave\r\n");
  const std::string lands =
      "1\r\nNorth\r\nBlaze\r\nSouth\r\n\r\nEast\r\n\r\nWest\r\n\r\nMid\r\n\r\n";
  h.WriteFile("lands.dat", lands);
  h.world.Sysop("xA1 2x3");
  std::string sent;
  int64_t paused = -1;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze", "Dave");
    h.world.sent.clear();
    const int64_t start = h.world.now_ms;
    AttackMenu();
    paused = h.world.now_ms - start;
    sent = h.world.sent;
  }));
  Lines table = SplitCrLf(lands);
  table.push_back("Hit [ANY KEY] To Continue...");
  const std::vector<Lines> want = {
      {}, {"WAR"}, kMenu, kMenu, kMenu, {}, table, kMenu, {"Which Realm? (1-5):"}, {}, kMenu};
  EXPECT_EQ(want, CallerScreens(sent));
  EXPECT_EQ(4000, paused);
  EXPECT_TRUE(h.world.localKeys.empty());
}

namespace {
std::string capturedRow1, capturedRow20;
// A user hotkey that notes two rows of the local screen while a key is awaited.
void CaptureRows() {
  capturedRow1 = LocalScreen.RowText(1);
  capturedRow20 = LocalScreen.RowText(20);
}
}  // namespace

// On the local screen the land table starts at the top and the prompt for
// a key stands on row 20.
TEST(AttackMenu, RealmTablePromptOnRowTwenty) {
  DoorHarness h;
  h.WriteFile("lands.dat", "0\r\nNorth\r\n\r\nSouth\r\n\r\nEast\r\n\r\nWest\r\n\r\nMid\r\n\r\n");
  h.world.Sysop("1\x01 3");
  capturedRow1.clear();
  capturedRow20.clear();
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.LocalMode = true;
    Console.UserKeys[0].Key = "\x01";
    Console.UserKeys[0].Handler = CaptureRows;
    Console.UserKeysOn = true;
    Game.Player = NewRecord("Blaze", "Dave");
    AttackMenu();
    Console.UserKeys[0] = HotkeySlot{};
    Console.UserKeysOn = false;
  }));
  EXPECT_EQ("0", capturedRow1);
  EXPECT_EQ("Hit [ANY KEY] To Continue...", capturedRow20);
  EXPECT_TRUE(h.world.localKeys.empty());
}

namespace {
TextScreen capturedScreen;
// A user hotkey that keeps the local screen while a key is awaited.
void CaptureScreen() { capturedScreen = LocalScreen; }
}  // namespace

// The attack menu cell by cell: each line in its own colour on black, the
// rest of the screen blank in light grey.
TEST(AttackMenu, EachLineInItsColour) {
  DoorHarness h;
  h.WriteFile("war.ans", "WAR\r\n");
  h.world.Sysop("\x01");  // the screen kept
  h.world.Sysop("3");
  capturedScreen = TextScreen{};
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.AnsiMode = true;
    Console.UserKeys[0] = {"\x01", CaptureScreen};
    Console.UserKeysOn = true;
    Game.Player = NewRecord("Blaze", "Dave");
    AttackMenu();
    Console.UserKeys[0] = HotkeySlot{};
    Console.UserKeysOn = false;
  }));
  // White, yellow, light magenta (an empty line), light red, light cyan, light green.
  const uint8_t colours[] = {0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A};
  TextScreen want;
  for (int r = 1; r <= static_cast<int>(kMenu.size()); ++r)
    for (size_t c = 0; c < kMenu[r - 1].size(); ++c)
      want.cells[r - 1][c] = Cell{static_cast<uint8_t>(kMenu[r - 1][c]), colours[r - 1]};
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    EXPECT_EQ(capturedScreen.RowText(r), want.RowText(r)) << "row " << r;
    EXPECT_EQ(RowColours(capturedScreen, r), RowColours(want, r)) << "row " << r;
  }
}

// A battle ends the attack menu: back to the main menu, no key read.
TEST(AttackMenu, BattleReturnsToTheMainMenu) {
  BattleFolder f;
  f.h.world.Sysop("22");
  EXPECT_EQ(0, f.h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze", "Dave");
    AttackMenu();
  }));
  EXPECT_NE(RecordText(NewRecord("Raven", "Eve")), f.h.ReadFile("Eve.dat"));
  EXPECT_TRUE(f.h.world.localKeys.empty());
}

namespace {

// Where a battle's call ended, by what the caller had been shown.
enum class EndedAt { BeforeTheResult, AtTheResultLine, AtTheOutcomeScreen, AfterTheBattle };

// How the call of one battle ended: its code, where, and whether both files
// hold the battle (true), neither does (false), or only one (a failure).
struct BattleEnd {
  int code = -1;
  EndedAt at = EndedAt::BeforeTheResult;
  bool saved = false;
};

// One battle of Dave against Eve with a worked draw, cut off by cut (run
// right before the battle); what it left.
BattleEnd CutBattle(const WorkedBattle& d, const std::function<void(FakeWorld&)>& cut) {
  BattleFolder f;
  const Counts army = {9, 9, 9, 9, 9, 9, 9};
  f.h.WriteFile("Eve.dat", RecordText(WithCounts(NewRecord("Raven", "Eve"), army)));
  f.h.WriteFile("Dave.dat", RecordText(WithCounts(NewRecord("Blaze", "Dave"), army)));
  const std::string eveBefore = f.h.ReadFile("Eve.dat"), daveBefore = f.h.ReadFile("Dave.dat");
  f.h.world.randomNumber = d.seed;
  size_t from = 0;
  BattleEnd end;
  end.code = f.h.RunMain([&] {
    PlainCaller();
    Door.AnsiMode = true;  // every clear screen is output that looks at the line
    Game.Player = WithCounts(NewRecord("Blaze", "Dave"), army);
    Game.PlayerAtLoad = Game.Player;
    Game.BattleTarget = "Eve";
    from = f.h.world.sent.size();
    cut(f.h.world);
    Battle();
  });
  const std::string sent = f.h.world.sent.substr(std::min(from, f.h.world.sent.size()));
  const bool won = d.seed == kWonAtSeed26.seed;
  if (sent.find(won ? "WIN" : "LOOSE") != std::string::npos)
    end.at = end.code == 0 ? EndedAt::AfterTheBattle : EndedAt::AtTheOutcomeScreen;
  else if (sent.find("And The Result Is") != std::string::npos)
    end.at = EndedAt::AtTheResultLine;
  const bool eveChanged = f.h.ReadFile("Eve.dat") != eveBefore,
             daveChanged = f.h.ReadFile("Dave.dat") != daveBefore;
  EXPECT_EQ(eveChanged, daveChanged) << "one side saved without the other";
  end.saved = eveChanged && daveChanged;
  if (end.saved) {
    EXPECT_EQ(Minus(army, d.defender), FileCounts(f.h.ReadFile("Eve.dat")));
    EXPECT_EQ(Minus(army, d.attacker), FileCounts(f.h.ReadFile("Dave.dat")));
  }
  return end;
}

// Every end of a call shown any of the result has both sides' losses in
// their files; ends before the result are found too, and at each point
// (the result line and its pause; the loss screen, which a lost battle
// clears again, while a won one writes nothing after its screen).
void ExpectEveryEndCountsTheBattle(const std::vector<BattleEnd>& ends, int code, bool lost) {
  std::array<int, 4> at{};
  for (const BattleEnd& e : ends) {
    ++at[static_cast<int>(e.at)];
    if (e.at == EndedAt::AfterTheBattle) {
      EXPECT_EQ(0, e.code);
    } else {
      EXPECT_EQ(code, e.code);
    }
    if (e.at != EndedAt::BeforeTheResult) {
      EXPECT_TRUE(e.saved) << "ended at " << static_cast<int>(e.at);
    }
  }
  for (int a = 0; a < (lost ? 3 : 2); ++a) EXPECT_GT(at[a], 0) << "no call ended at point " << a;
}

}  // namespace

// A caller who hangs up once the outcome is drawn keeps the battle: his
// losses and the defender's are in their files, whichever byte of the
// result he hangs up at (after a lost battle both files kept their armies:
// the losses were drawn only after the result line, its pause and the
// loss screen).
TEST(BattleSave, AHangUpAtAnyByteOfTheResultCountsTheBattle) {
  for (const WorkedBattle& d : {kLostAtSeed0, kWonAtSeed26}) {
    SCOPED_TRACE(d.seed);
    std::vector<BattleEnd> ends;
    for (size_t bytes = 0;; ++bytes) {
      ends.push_back(
          CutBattle(d, [&](FakeWorld& w) { w.carrierDropAfterBytes = w.sent.size() + bytes; }));
      if (ends.back().at == EndedAt::AfterTheBattle) break;
      ASSERT_LT(bytes, 400u);
    }
    ExpectEveryEndCountsTheBattle(ends, kTermCarrierLost, d.seed == kLostAtSeed0.seed);
  }
}

// The same for a hang-up at any moment of the battle's pauses, and for the
// time limit falling at any moment: the call ends at the next output, and
// one that ends before the outcome is drawn leaves both files as they were.
TEST(BattleSave, AHangUpOrTheTimeLimitAtAnyMomentCountsTheBattle) {
  for (const WorkedBattle& d : {kLostAtSeed0, kWonAtSeed26}) {
    for (const bool timeLimit : {false, true}) {
      SCOPED_TRACE(std::to_string(d.seed) + (timeLimit ? " time limit" : " hang-up"));
      std::vector<BattleEnd> ends;
      for (int64_t ms = 0; ms <= 9000; ms += 250) {
        ends.push_back(CutBattle(d, [&](FakeWorld& w) {
          if (!timeLimit) {
            w.carrierDropAt = w.now_ms + ms;
            return;
          }
          // The last minute of the call ends ms into the battle.
          w.now_ms = 30000 - ms;  // the clock starts at 10:00:30
          Console.LastMinuteStamp = 10 * 60;
          Door.TimeLeft = 1;
        }));
        // Up to the end of "The Battle Begins!" nothing is drawn: nothing changes.
        if (ms <= 3000) {
          EXPECT_FALSE(ends.back().saved) << ms;
        }
      }
      ExpectEveryEndCountsTheBattle(ends, timeLimit ? kTermTimeLimit : kTermCarrierLost,
                                    d.seed == kLostAtSeed0.seed);
    }
  }
}
