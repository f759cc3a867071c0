// The peaceful main-menu commands: maps, status screen, base upgrade, store.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/console/output.h"
#include "door/base/doorvars.h"
#include "game/battle.h"
#include "game/commands.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

using Lines = std::vector<std::string>;

// The colour sequence of an ANSI caller for foreground fore on black.
std::string Seq(int fore) {
  static const char ansi[] = "04261537";
  return Esc(std::string("[0;") + (fore > 7 ? "1" : "0") + ";3" + ansi[fore & 7] + ";40m");
}

// Fresh game state and a plain caller on the line (LocalMode off, no ANSI).
void PlainCaller() {
  LoadGameState();
  LoadBattleState();
  Door.LocalMode = false;
  Door.AnsiMode = false;
}

// clang-format off
const char* const kUnitPrefix[kUnitKinds] = {"Tx2d Robots:",         "S.C.A.R Tanks:",
                                             "3b7 Fighter Jets:",    "Tss Missle Launchers:",
                                             "M16 Machine Guns:",    "Trs8-1 Robots:",
                                             "Gas Grenade Launchers:"};
// clang-format on

}  // namespace

// Each unit count gives its one fixed text or no line; the rest of the
// screen stays the same.
TEST(StatusScreen, UnitRowsShowTheFixedTextOfTheirCase) {
  struct Case {
    int kind;
    int16_t count;
    const char* line;  // nullptr: no line
  };
  // clang-format off
  const Case cases[] = {
      {0, 1, "Tx2d Robots: 5"},          {0, 2, "Tx2d Robots: 10"},
      {0, 3, "Tx2d Robots: 15"},         {0, 4, nullptr},
      {0, 6, nullptr},                   {0, 10, nullptr},
      {0, 11, "Tx2d Robots: 15+"},       {0, 32767, "Tx2d Robots: 15+"},
      {0, 0, nullptr},                   {0, -1, nullptr},
      {1, 0, nullptr},                   {1, 1, "S.C.A.R Tanks: 1"},
      {1, 3, "S.C.A.R Tanks: 3"},        {1, 5, "S.C.A.R Tanks: 5"},
      {1, 6, "S.C.A.R Tanks: 5+"},       {1, -3, nullptr},
      {2, 0, nullptr},                   {2, 2, "3b7 Fighter Jets: 2"},
      {2, 6, "3b7 Fighter Jets: 5+"},    {3, 4, "Tss Missle Launchers: 4"},
      {3, 7, "Tss Missle Launchers: 5+"}, {3, 0, nullptr},
      {4, 1, "M16 Machine Guns: 10"},    {4, 3, "M16 Machine Guns: 30"},
      {4, 5, "M16 Machine Guns: 50"},    {4, 6, "M16 Machine Guns: 50+"},
      {4, 0, nullptr},                   {5, 1, "Trs8-1 Robots: 5"},
      {5, 4, "Trs8-1 Robots: 20"},       {5, 5, "Trs8-1 Robots: 25"},
      {5, 9, "Trs8-1 Robots: 25+"},      {5, -1, nullptr},
      {6, 5, "Gas Grenade Launchers: 5"}, {6, 100, "Gas Grenade Launchers: 5+"},
      {6, 0, nullptr},                   {6, -32768, nullptr},
  };
  // clang-format on
  DoorHarness h;
  h.world.Sysop(std::string(std::size(cases), ' '));
  std::vector<std::string> streams;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    for (const Case& c : cases) {
      Game.Player = NewRecord("Blaze");
      Game.Player.TxRobots = 0;
      UnitCount(Game.Player, c.kind) = c.count;
      Game.LandOwned = {true, false, false, false, false};
      h.world.sent.clear();
      ShowStatus();
      streams.push_back(h.world.sent);
    }
  }));
  ASSERT_EQ(std::size(cases), streams.size());
  for (size_t i = 0; i < streams.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(kUnitPrefix[c.kind]) + " " + std::to_string(c.count));
    Lines want = {"Alias: Blaze", "Ruler Of: Land Group 1", "Days Survived: ", "0",
                  "Base Level: 1"};
    if (c.line != nullptr) want.push_back(c.line);
    want.push_back("");
    want.push_back("Hit [ANY KEY] To Continue...");
    EXPECT_EQ(std::vector<Lines>{want}, CallerScreens(streams[i]));
  }
}

// The days value and the base line: fixed texts, or no line at all.
TEST(StatusScreen, DaysAndBaseLevelCases) {
  struct Case {
    int16_t days, level;
    Lines middle;  // between the days label and the unit rows
  };
  // clang-format off
  const Case cases[] = {
      {3, 1, {"3", "Base Level: 1"}},   {10, 2, {"10", "Base Level: 2"}},
      {11, 3, {"10+", "Base Level: 3"}}, {-1, 1, {"Base Level: 1"}},
      {0, 0, {"0"}},                     {32767, 4, {"10+"}},
  };
  // clang-format on
  DoorHarness h;
  h.world.Sysop(std::string(std::size(cases), ' '));
  std::vector<std::string> streams;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    for (const Case& c : cases) {
      Game.Player = NewRecord("Blaze");
      Game.Player.DaysSurvived = c.days;
      Game.Player.BaseLevel = c.level;
      Game.LandOwned = {false, false, true, false, false};
      h.world.sent.clear();
      ShowStatus();
      streams.push_back(h.world.sent);
    }
  }));
  ASSERT_EQ(std::size(cases), streams.size());
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(cases[i].days);
    Lines want = {"Alias: Blaze", "Ruler Of: Land Group 3", "Days Survived: "};
    want.insert(want.end(), cases[i].middle.begin(), cases[i].middle.end());
    want.insert(want.end(), {"Tx2d Robots: 5", "", "Hit [ANY KEY] To Continue..."});
    EXPECT_EQ(std::vector<Lines>{want}, CallerScreens(streams[i]));
  }
}

// Every row in its colour, both land lines for a caller holding two lands.
TEST(StatusScreen, ColoursAndTwoLands) {
  DoorHarness h;
  h.world.Sysop(" ");
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.AnsiMode = true;
    Game.Player = NewRecord("Blaze");
    for (int kind = 0; kind < kUnitKinds; ++kind) UnitCount(Game.Player, kind) = 1;
    Game.Player.DaysSurvived = 7;
    Game.LandOwned = {false, true, false, true, false};
    ShowStatus();
  }));
  // clang-format off
  const std::pair<int, std::string> rows[] = {
      {9, "Alias: Blaze"},          {10, "Ruler Of: Land Group 2"},  {10, "Ruler Of: Land Group 4"},
      {11, "Days Survived: "},      {11, "7"},                       {12, "Base Level: 1"},
      {13, "Tx2d Robots: 5"},       {14, "S.C.A.R Tanks: 1"},        {15, "3b7 Fighter Jets: 1"},
      {9, "Tss Missle Launchers: 1"}, {10, "M16 Machine Guns: 10"},  {11, "Trs8-1 Robots: 5"},
      {12, "Gas Grenade Launchers: 1"}, {14, "Hit [ANY KEY] To Continue..."},
  };
  // clang-format on
  size_t from = 0;
  for (const auto& [fore, text] : rows) {
    size_t at = h.world.sent.find(Seq(fore) + text + Seq(0) + "\r\n", from);
    EXPECT_NE(std::string::npos, at) << text;
    if (at != std::string::npos) from = at;
  }
  EXPECT_EQ(0u, h.world.localKeys.size());
}

// On the local screen the days value stands behind its label.
TEST(StatusScreen, LocalScreenPutsTheDaysBehindTheLabel) {
  DoorHarness h;
  h.world.Sysop(" ");
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.LocalMode = true;
    Game.Player = NewRecord("Blaze");
    Game.Player.DaysSurvived = 3;
    Game.LandOwned = {true, false, false, false, false};
    ShowStatus();
  }));
  EXPECT_EQ("Alias: Blaze", h.Row(1));
  EXPECT_EQ("Ruler Of: Land Group 1", h.Row(2));
  EXPECT_EQ("Days Survived: 3", h.Row(3));
  EXPECT_EQ("Base Level: 1", h.Row(4));
  EXPECT_EQ("Tx2d Robots: 5", h.Row(5));
  EXPECT_EQ("Hit [ANY KEY] To Continue...", h.Row(7));
  EXPECT_TRUE(h.world.sent.empty());
}

// The money edges of both upgrades, and the levels that have none.
TEST(UpgradeBase, MoneyEdgesAndLevels) {
  const char* cost1 = "Upgrading Your Base To Level 2 Will Cost $20,000";
  const char* ask1 = "Upgrade To Level 2? (y/n)";
  const char* cost2 = "Upgrading To Level 3 Will Cost: $30,000";
  const char* ask2 = "Upgrade To Level 3? (y/n)";
  const char* poor = "Sorry! You Don\"t Have Enough!";
  struct Case {
    int16_t level, money;
    std::string keys;
    int16_t wantLevel, wantPoints, wantMoney;
    std::vector<Lines> screens;
    int64_t pausedMs;
  };
  const Case cases[] = {
      {1, 20000, "y", 2, 1000, 0, {{cost1, ask1}, {"Upgraded!"}}, 2000},
      {1, 20000, "n", 1, 0, 20000, {{cost1, ask1}}, 0},
      {1, 20000, "Y", 1, 0, 20000, {{cost1, ask1}}, 0},
      {1, 19999, "", 1, 0, 19999, {{cost1, poor}}, 2000},
      {1, -30536, "", 1, 0, -30536, {{cost1, poor}}, 2000},
      {2, 29999, "n", 2, 0, 29999, {{cost2, ask2}}, 0},
      {2, 29999, "y", 2, 0, 29999, {{cost2, ask2}, {poor}}, 2000},
      {2, 30000, "y", 3, 2000, 0, {{cost2, ask2}, {"Upgraded!"}}, 2000},
      {2, 32767, "x", 2, 0, 32767, {{cost2, ask2}}, 0},
      {3, 32767, "", 3, 0, 32767, {{"You\"ve Upgraded To The Highest Level Possible!"}}, 2000},
      {0, 32767, "", 0, 0, 32767, {Lines{}}, 0},
      {4, 32767, "", 4, 0, 32767, {Lines{}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " money " + std::to_string(c.money) +
                 " keys '" + c.keys + "'");
    DoorHarness h;
    h.world.Sysop(c.keys);
    PlayerRecord after;
    int64_t paused = -1;
    EXPECT_EQ(0, h.RunMain([&] {
      PlainCaller();
      Game.Player = NewRecord("Blaze");
      Game.Player.BaseLevel = c.level;
      Game.Player.Money = c.money;
      const int64_t start = h.world.now_ms;
      h.world.sent.clear();
      UpgradeBase();
      paused = h.world.now_ms - start;
      after = Game.Player;
    }));
    EXPECT_EQ(c.wantLevel, after.BaseLevel);
    EXPECT_EQ(c.wantPoints, after.BasePoints);
    EXPECT_EQ(c.wantMoney, after.Money);
    EXPECT_EQ(c.screens, CallerScreens(h.world.sent));
    EXPECT_EQ(c.pausedMs, paused);
    EXPECT_TRUE(h.world.localKeys.empty()) << "a key was left unread";
  }
}

// The messages of the upgrade in their colours.
TEST(UpgradeBase, Colours) {
  DoorHarness h;
  h.world.Sysop("yy");
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.AnsiMode = true;
    Game.Player = NewRecord("Blaze");
    Game.Player.Money = 20000;
    UpgradeBase();
    UpgradeBase();  // level 2 now, with no money left
    Game.Player.BaseLevel = 3;
    UpgradeBase();
  }));
  const std::string& s = h.world.sent;
  for (const std::string& want :
       {Seq(9) + "Upgrading Your Base To Level 2 Will Cost $20,000",
        Seq(11) + "Upgrade To Level 2? (y/n)", Seq(2) + "Upgraded!",
        Seq(6) + "Upgrading To Level 3 Will Cost: $30,000", Seq(3) + "Upgrade To Level 3? (y/n)",
        Seq(15) + "Sorry! You Don\"t Have Enough!",
        Seq(12) + "You\"ve Upgraded To The Highest Level Possible!"}) {
    EXPECT_NE(std::string::npos, s.find(want)) << want;
  }
}

// Every item at its price: bought with exactly the price, refused one dollar short.
TEST(Store, EveryItemAtItsPrice) {
  struct Item {
    char key;
    int16_t price;
    int kind;
    int16_t added;
    int colour;
    const char* message;
  };
  const Item items[] = {
      {'1', 10000, 0, 5, 12, "Sold!"}, {'2', 5000, 1, 1, 13, "Sold!"},
      {'3', 2000, 2, 1, 3, "Sold!"},   {'4', 500, 3, 1, 4, "Sold!"},
      {'5', 1000, 4, 1, 11, "Sold!"},  {'6', 20000, 5, 1, 5, "Woah! SOLD!"},
      {'7', 300, 6, 1, 2, "Sold!"},
  };
  DoorHarness h;
  h.WriteFile("store.ans", "STORE\r\n");
  for (const Item& it : items) h.world.Sysop(std::string{it.key, 'q', it.key, 'q'});
  struct Outcome {
    PlayerRecord rich, poor;
    std::string richSent, poorSent;
    int64_t richMs, poorMs;
  };
  std::vector<Outcome> out;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Door.AnsiMode = true;
    for (const Item& it : items) {
      Outcome o;
      Game.Player = NewRecord("Blaze");
      Game.Player.Money = it.price;
      h.world.sent.clear();
      int64_t start = h.world.now_ms;
      Store();
      o.richMs = h.world.now_ms - start;
      o.rich = Game.Player;
      o.richSent = h.world.sent;
      Game.Player = NewRecord("Blaze");
      Game.Player.Money = static_cast<int16_t>(it.price - 1);
      h.world.sent.clear();
      start = h.world.now_ms;
      Store();
      o.poorMs = h.world.now_ms - start;
      o.poor = Game.Player;
      o.poorSent = h.world.sent;
      out.push_back(o);
    }
  }));
  ASSERT_EQ(std::size(items), out.size());
  const PlayerRecord fresh = NewRecord("Blaze");
  for (size_t i = 0; i < out.size(); ++i) {
    const Item& it = items[i];
    const Outcome& o = out[i];
    SCOPED_TRACE(std::string("item ") + it.key);
    EXPECT_EQ(0, o.rich.Money);
    for (int kind = 0; kind < kUnitKinds; ++kind) {
      const int16_t want =
          static_cast<int16_t>(UnitCount(fresh, kind) + (kind == it.kind ? it.added : 0));
      EXPECT_EQ(want, UnitCount(o.rich, kind)) << kUnitPrefix[kind];
      EXPECT_EQ(UnitCount(fresh, kind), UnitCount(o.poor, kind)) << kUnitPrefix[kind];
    }
    EXPECT_NE(std::string::npos, o.richSent.find(Seq(it.colour) + it.message + Seq(0) + "\r\n"));
    EXPECT_EQ(std::string::npos, o.richSent.find("Wheres Da Cash Man?"));
    EXPECT_EQ(it.price - 1, o.poor.Money);
    EXPECT_NE(std::string::npos,
              o.poorSent.find(Seq(15) + "Wheres Da Cash Man?" + Seq(0) + "\r\n"));
    EXPECT_EQ(std::string::npos, o.poorSent.find(it.message));
    EXPECT_EQ(2000, o.richMs);
    EXPECT_EQ(2000, o.poorMs);
  }
  EXPECT_TRUE(h.world.localKeys.empty());
}

// One item per key until the money runs out; negative money buys nothing;
// any key that is no item leaves; counts wrap at 16 bits.
TEST(Store, KeysMoneyAndWrap) {
  DoorHarness h;
  h.WriteFile("store.ans", "STORE\r\n");
  h.world.Sysop("111q");
  h.world.Sysop("1234567x");
  h.world.Sysop("8");
  h.world.Sysop("1Q");
  int16_t tx1 = 0, money1 = 0, money2 = 0, tx4 = 0, money4 = 0;
  PlayerRecord neg;
  std::string negSent, leaveSent;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze");
    Game.Player.Money = 20000;
    Store();
    tx1 = Game.Player.TxRobots;
    money1 = Game.Player.Money;

    Game.Player = NewRecord("Blaze");
    Game.Player.Money = -30536;
    h.world.sent.clear();
    Store();
    neg = Game.Player;
    negSent = h.world.sent;

    h.world.sent.clear();
    Store();  // "8" is no item
    leaveSent = h.world.sent;
    money2 = Game.Player.Money;

    Game.Player = NewRecord("Blaze");
    Game.Player.TxRobots = 32765;
    Game.Player.Money = 10000;
    Store();
    tx4 = Game.Player.TxRobots;
    money4 = Game.Player.Money;
  }));
  EXPECT_EQ(11, tx1);
  EXPECT_EQ(0, money1);
  EXPECT_EQ(-30536, neg.Money);
  const PlayerRecord fresh = NewRecord("Blaze");
  for (int kind = 0; kind < kUnitKinds; ++kind)
    EXPECT_EQ(UnitCount(fresh, kind), UnitCount(neg, kind));
  size_t refusals = 0;
  for (size_t at = negSent.find("Wheres Da Cash Man?"); at != std::string::npos;
       at = negSent.find("Wheres Da Cash Man?", at + 1))
    ++refusals;
  EXPECT_EQ(7u, refusals);
  EXPECT_EQ("\f\fSTORE\r\n", leaveSent);  // the store screen, then straight out
  EXPECT_EQ(-30536, money2);
  EXPECT_EQ(-32766, tx4);
  EXPECT_EQ(0, money4);
  EXPECT_TRUE(h.world.localKeys.empty());
}

// The map of the lower land of two; no map and no key without a land.
TEST(ShowMaps, LowerLandOnlyAndNoneWithoutLand) {
  DoorHarness h;
  for (int n = 1; n <= 5; ++n)
    h.WriteFile("map" + std::to_string(n) + ".ans", "MAP " + std::to_string(n) + "\r\n");
  h.world.Sysop(" ");
  std::string twoLands, noLand;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze");
    Game.LandOwned = {false, true, false, true, false};
    h.world.sent.clear();
    ShowMaps();
    twoLands = h.world.sent;
    Game.LandOwned = {false, false, false, false, false};
    h.world.sent.clear();
    h.world.Sysop(" ");
    ShowMaps();
    noLand = h.world.sent;
  }));
  EXPECT_EQ("\f\fMAP 2\r\n\r\nHit [ANY KEY] To Continue....\r\n\f", twoLands);
  EXPECT_EQ("\f", noLand);
  EXPECT_EQ(1u, h.world.localKeys.size()) << "no key is read without a land";
}

// A missing map shows the console's error line and the command goes on.
TEST(ShowMaps, MissingMapFileGoesOn) {
  DoorHarness h;
  h.world.Sysop(" ");
  std::string sent;
  EXPECT_EQ(0, h.RunMain([&] {
    PlainCaller();
    Game.Player = NewRecord("Blaze");
    Game.LandOwned = {false, false, false, false, true};
    h.world.sent.clear();
    ShowMaps();
    sent = h.world.sent;
  }));
  EXPECT_EQ("\fError :2 File Not Found...\r\n\r\nHit [ANY KEY] To Continue....\r\n\f", sent);
}
