// Two nodes at once, the built program on each: an online defender and an
// attacker who fights him, quitting in either order or at the very moment
// the battle writes the defender's file. Both keep every change of theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness.h"
#include "tests/program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUnits = 7;
using Units = std::array<int, kUnits>;

// When the defender quits with "g".
enum class Order { DefenderFirst, AtTheBattlesSave, AttackerFirst, BothAtOnce };
const char* const kOrderNames[] = {"the defender quits before the battle",
                                   "the defender quits as the battle writes his file",
                                   "the attacker quits first", "both quit at once"};

// A player's money and units in his file.
struct Holdings {
  int money = 0;
  Units units{};
};
Holdings Read(const DoorHarness& h, const std::string& name) {
  const Lines lines = SplitCrLf(h.ReadFile(name + ".dat"));
  Holdings out;
  if (lines.size() < 15) return out;
  out.money = std::stoi(lines[5]);
  for (int k = 0; k < kUnits; ++k) out.units[k] = std::stoi(lines[7 + k]);
  return out;
}

// A purchase of one gas launcher ($300, the last unit kind) on top of holdings.
Holdings WithGas(Holdings h) {
  h.money -= 300;
  h.units[kUnits - 1] += 1;
  return h;
}

// The losses from one holding to another: each from 0 to at most max.
::testing::AssertionResult LossesWithin(const Holdings& before, const Holdings& after, int max) {
  if (after.money != before.money) return ::testing::AssertionFailure() << "money " << after.money;
  for (int k = 0; k < kUnits; ++k) {
    const int loss = before.units[k] - after.units[k];
    if (loss < 0 || loss > max)
      return ::testing::AssertionFailure() << "unit " << k << " lost " << loss;
  }
  return ::testing::AssertionSuccess();
}

// One node's call: the player and his drop-file folder.
struct Node {
  DoorProcess d;
  // Start the program for the caller name in the game folder, with a drop
  // file of its own.
  void Start(GameFolder& g, const std::string& name) {
    const std::string folder = g.h.dir + "node-" + name;
    fs::create_directory(folder);
    DoorSys sys;
    sys.name = name;
    g.h.WriteFile("node-" + name + "/DOOR.SYS", sys.Text());
    d.args = {"/P" + folder};
    d.StartOnPipes(g.h.dir, g.program);
  }
  // "y", then a gas launcher from the store, back at the main menu.
  void LoadAndBuy() {
    ASSERT_TRUE(d.WaitFor(kQuestion)) << d.seen;
    d.Send("y");
    ASSERT_TRUE(d.WaitFor(kMenuMark)) << d.seen;
    d.Send("b");
    ASSERT_TRUE(d.WaitFor("STORE")) << d.seen;
    d.Send("7");
    ASSERT_TRUE(d.WaitFor("STORE", 30000, 2)) << d.seen;
    d.Send("q");
    ASSERT_TRUE(d.WaitFor(kMenuMark, 30000, 2)) << d.seen;
  }
  // Quit with "g" and end with code 0.
  void Quit() {
    d.Send("g");
    EXPECT_EQ(d.Finish(), 0) << d.seen;
  }
};

class TwoNodes : public ::testing::TestWithParam<int> {};

TEST_P(TwoNodes, DefenderOnlineAndAttackerBothKeepTheirChanges) {
  const Order order = static_cast<Order>(GetParam() % 4);
  SCOPED_TRACE(kOrderNames[GetParam() % 4]);
  GameFolder g(/*withDoorSys=*/false);
  DoorHarness& h = g.h;
  h.WriteFile("store.ans", "STORE\r\n");
  for (const char* screen : {"war.ans", "win.ans", "loose.ans"}) h.WriteFile(screen, "SCREEN\r\n");
  h.WriteFile("lands.dat",
              CrLf({"2", "North", "Blaze", "East", "Raven", "South", "", "West", "", "Mid", ""}));
  h.WriteFile("list.dat", "Dave\r\nEve\r\n");
  Lines dave = {"Blaze", "land1", "1", "0", "0", "10000", "t"},
        eve = {"Raven", "land2", "1", "0", "0", "10000", "t"};
  for (int k = 0; k < kUnits; ++k) {
    dave.push_back("9");
    eve.push_back("9");
  }
  dave.push_back("Dave");
  eve.push_back("Eve");
  h.WriteFile("Dave.dat", CrLf(dave));
  h.WriteFile("Eve.dat", CrLf(eve));
  const Holdings start = Read(h, "Eve");

  // The defender is online with a purchase in memory; the attacker has one
  // too and stands at the realm prompt.
  Node defender, attacker;
  defender.Start(g, "Eve");
  attacker.Start(g, "Dave");
  ASSERT_NO_FATAL_FAILURE(defender.LoadAndBuy());
  ASSERT_NO_FATAL_FAILURE(attacker.LoadAndBuy());
  attacker.d.Send("a");
  ASSERT_TRUE(attacker.d.WaitFor("Attack Menu")) << attacker.d.seen;
  attacker.d.Send("2");
  ASSERT_TRUE(attacker.d.WaitFor("Which Realm?")) << attacker.d.seen;

  // Eve's file after the battle and Dave's, when they can be read before a "g".
  Holdings eveAfterBattle, daveAfterBattle;
  bool eveSeen = false;
  const auto battle = [&] {
    attacker.d.Send("2");  // Eve's realm
    ASSERT_TRUE(attacker.d.WaitFor(kMenuMark, 30000, 3)) << attacker.d.seen;
    daveAfterBattle = Read(h, "Dave");
  };
  switch (order) {
    case Order::DefenderFirst:
      defender.Quit();
      EXPECT_EQ(Read(h, "Eve").units, WithGas(start).units);
      ASSERT_NO_FATAL_FAILURE(battle());
      attacker.Quit();
      break;
    case Order::AtTheBattlesSave: {
      // A battle writes the defender's file right before the screen that
      // follows "The Battle Begins!" is cleared.
      attacker.d.Send("2");
      ASSERT_TRUE(attacker.d.WaitFor("The Battle Begins!")) << attacker.d.seen;
      ASSERT_TRUE(attacker.d.WaitFor("\x0c", 30000, attacker.d.Count("\x0c") + 1))
          << attacker.d.seen;
      defender.d.Send("g");
      ASSERT_TRUE(attacker.d.WaitFor(kMenuMark, 30000, 3)) << attacker.d.seen;
      daveAfterBattle = Read(h, "Dave");
      EXPECT_EQ(defender.d.Finish(), 0) << defender.d.seen;
      attacker.Quit();
      break;
    }
    case Order::AttackerFirst:
    case Order::BothAtOnce:
      ASSERT_NO_FATAL_FAILURE(battle());
      eveAfterBattle = Read(h, "Eve");
      eveSeen = true;
      if (order == Order::AttackerFirst) {
        attacker.Quit();
        defender.Quit();
        break;
      }
      defender.d.Send("g");
      attacker.d.Send("g");
      EXPECT_EQ(defender.d.Finish(), 0) << defender.d.seen;
      EXPECT_EQ(attacker.d.Finish(), 0) << attacker.d.seen;
      break;
  }

  // The defender: his purchase and the battle's losses (0 to 5 of each).
  const Holdings eveEnd = Read(h, "Eve");
  EXPECT_TRUE(LossesWithin(WithGas(start), eveEnd, 5));
  if (eveSeen) {
    EXPECT_TRUE(LossesWithin(start, eveAfterBattle, 5));
    EXPECT_EQ(eveEnd.units, WithGas(eveAfterBattle).units);
  }
  // Seven draws of 0 to 5 that are all 0 come once in 280,000 battles.
  EXPECT_NE(eveEnd.units, WithGas(start).units) << "the battle's losses are gone";
  // The attacker: his losses saved by the battle, his purchase by "g".
  EXPECT_TRUE(LossesWithin(start, daveAfterBattle, 9));
  EXPECT_EQ(Read(h, "Dave").units, WithGas(daveAfterBattle).units);
  EXPECT_EQ(Read(h, "Dave").money, 9700);
  for (const auto& e : fs::directory_iterator(h.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// One round of each order in every test run.
INSTANTIATE_TEST_SUITE_P(Rounds, TwoNodes, ::testing::Range(0, 4));

// The soak: as many rounds as GRAVLOK_SOAK_ROUNDS says (make stress sets it),
// none otherwise.
int SoakRounds() {
  const char* rounds = std::getenv("GRAVLOK_SOAK_ROUNDS");
  return rounds == nullptr ? 0 : std::max(0, std::atoi(rounds));
}
INSTANTIATE_TEST_SUITE_P(Soak, TwoNodes, ::testing::Range(0, SoakRounds()));

}  // namespace
