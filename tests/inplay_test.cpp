// One player on one node at a time: a second node of a player who plays now
// is turned away before any file of his is read; a node that ends, however it
// ends, lets him play elsewhere at once; and whether anyone plays can be asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/platform/sharedfile.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"
#include "tests/program.h"

namespace {

namespace fs = std::filesystem;

const char* const kSecondNode =
    "Sorry! You Are Already Playing Gravlok On Another Node! Try Again Later!";
constexpr int64_t kKeyGap = 10000;

// Every file of the game folder and its content.
std::map<std::string, std::string> Folder(const DoorHarness& h) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(h.dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file()) out[name] = h.ReadFile(name);
  }
  return out;
}

// A game folder with the caller DAVE's file and a menu.
void Prepare(DoorHarness& h) {
  h.WriteFile("DOOR.SYS", DoorSys{}.Text());
  h.WriteFile("welcome.ans", "WELCOME\r\n");
  h.WriteFile("base1.ans", "BASE-ONE\r\n");
  h.WriteFile("newday.dat", "");
  h.WriteFile("list.dat", "DAVE\r\n");
  h.WritePlayer("DAVE", "Blaze", "land1", 1, 100, 'f');
}

}  // namespace

// A player held by another node, in any letter case of his BBS name, is
// told so and his call ends with code 0 at once: no welcome, no question,
// no file written or made (his second call was paid the gift again). Another
// player held elsewhere does not stop him.
TEST(InPlay, SecondNodeOfAPlayerIsTurnedAwayTouchingNoFile) {
  struct Case {
    const char* held;
    bool turnedAway;
  };
  for (const Case c :
       {Case{"DAVE", true}, Case{"dave", true}, Case{"Dave", true}, Case{"Eve", false}}) {
    SCOPED_TRACE(c.held);
    DoorHarness h;
    Prepare(h);
    const OtherNode other(h, c.held);
    ASSERT_TRUE(other.held);
    const auto before = Folder(h);
    for (const char* k : {"y", "g"}) h.world.Caller(k, kKeyGap);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(Count(h.world.sent, kSecondNode), c.turnedAway ? 1u : 0u);
    EXPECT_EQ(h.world.sent.find("WELCOME") == std::string::npos, c.turnedAway);
    if (c.turnedAway) {
      EXPECT_EQ(Folder(h), before);
    } else {
      EXPECT_NE(h.ReadFile("DAVE.dat"), before.at("DAVE.dat"));  // the gift saved
    }
  }
}

// The hold ends with the call, however it ends: another node takes the
// player at once after a "g", a hang-up, the time limit or a run-time error.
TEST(InPlay, EveryEndOfTheCallReleasesThePlayer) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool hangUp;
    int minutes;  // the caller's time
    int code;
  };
  const Case cases[] = {
      {"g", {"y", "g"}, false, 60, 0},
      {"hang-up at the menu", {"y"}, true, 60, kTermCarrierLost},
      {"time limit at the menu", {"y"}, false, 1, kTermTimeLimit},
      {"no player file", {"y"}, false, 60, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    Prepare(h);
    if (c.code == 2) fs::remove(h.dir + "DAVE.dat");
    DoorSys sys;
    sys.minutes = c.minutes;
    h.WriteFile("DOOR.SYS", sys.Text());
    for (const auto& k : c.keys) h.world.Caller(k, kKeyGap);
    if (c.hangUp) h.world.carrierDropAt = 60000;
    EXPECT_EQ(h.Run(), c.code);
    const OtherNode other(h, "DAVE");
    EXPECT_TRUE(other.held);
  }
}

// Whether anyone plays: no lock file (none is made by asking), a lock file
// and nobody, another node's player, this node's own, and after it ends.
TEST(InPlay, AnyPlayerInPlayTellsWhetherANodePlaysNow) {
  DoorHarness h;
  Prepare(h);
  std::vector<bool> seen;
  const auto ask = [&] { h.RunMain([&] { seen.push_back(AnyPlayerInPlay()); }); };
  ask();
  EXPECT_FALSE(h.Exists("inplay.lck"));
  {
    const OtherNode other(h, "Eve");
    ask();
  }
  ask();
  h.RunMain([&] {
    EXPECT_TRUE(TakePlayer("DAVE"));
    seen.push_back(AnyPlayerInPlay());
    ReleasePlayer();
    seen.push_back(AnyPlayerInPlay());
  });
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false}));
}

namespace {

// One node's call of the player DAVE on the built program, with a drop-file
// folder of its own.
struct Node {
  DoorProcess d;
  void Start(GameFolder& g, int node) {
    const std::string folder = g.h.dir + "node" + std::to_string(node);
    fs::create_directory(folder);
    g.h.WriteFile("node" + std::to_string(node) + "/DOOR.SYS", DoorSys{}.Text());
    d.args = {"/N" + std::to_string(node), "/P" + folder};
    d.StartOnPipes(g.h.dir, g.program);
  }
};

// What the one call does at the main menu (its keys, and what it waits for
// before each), and the player file before and after it.
struct Play {
  const char* name;
  int level, money;
  char gift;
  const char* command;  // the menu key, or nullptr
  struct Step {
    const char* text;  // wait for the text's times-th time, then send
    int times;
    const char* send;
  };
  std::vector<Step> steps;
  int levelAfter, pointsAfter, moneyAfter, trsAfter;
};

// The player file of DAVE.
std::string DaveFile(int level, int points, int money, char gift, int trs) {
  return CrLf({"Blaze", "land1", std::to_string(level), std::to_string(points), "0",
               std::to_string(money), std::string(1, gift), "1", "0", "0", "0", "0",
               std::to_string(trs), "0", "DAVE"});
}

const Play kPlays[] = {
    {"upgrade to level 2 with $32767",
     1,
     32767,
     't',
     "u",
     {{"Upgrade To Level 2? (y/n)", 1, "y"}},
     2,
     1000,
     12767,
     0},
    {"upgrade to level 3",
     2,
     30000,
     't',
     "u",
     {{"Upgrade To Level 3? (y/n)", 1, "y"}},
     3,
     1000 + 2000,
     0,
     0},
    {"a Trs8-1 robot for $20000",
     1,
     20000,
     't',
     "b",
     {{"STORE", 1, "6"}, {"STORE", 2, "q"}},
     1,
     0,
     0,
     1},
    {"the $5000 gift", 1, 100, 'f', nullptr, {}, 1, 0, 5100, 0},
};

class InPlayNodes : public ::testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

// Two or three nodes of one player: the first plays, every other is turned
// away while he does, and the file ends as his one call leaves it (each
// node's "g" added its own upgrade, robot or gift).
TEST_P(InPlayNodes, OnlyTheFirstNodePlays) {
  const Play& p = kPlays[std::get<0>(GetParam())];
  const int nodes = std::get<1>(GetParam());
  SCOPED_TRACE(std::string(p.name) + ", " + std::to_string(nodes) + " nodes");
  GameFolder g(/*withDoorSys=*/false);
  g.h.WriteFile("base2.ans", std::string(kMenuMark) + "\r\n");
  g.h.WriteFile("base3.ans", std::string(kMenuMark) + "\r\n");
  g.h.WriteFile("store.ans", "STORE\r\n");
  g.h.WriteFile("DAVE.dat", DaveFile(p.level, p.level == 2 ? 1000 : 0, p.money, p.gift, 0));
  const std::string before = g.h.ReadFile("DAVE.dat");

  std::vector<std::unique_ptr<Node>> n;
  for (int i = 0; i < nodes; ++i) n.push_back(std::make_unique<Node>());
  n[0]->Start(g, 1);
  ASSERT_TRUE(n[0]->d.WaitFor(kQuestion)) << n[0]->d.seen;
  n[0]->d.Send("y");
  ASSERT_TRUE(n[0]->d.WaitFor(kMenuMark)) << n[0]->d.seen;
  for (int i = 1; i < nodes; ++i) {
    n[i]->Start(g, i + 1);
    n[i]->d.Send("y");  // as his first node's call did
    EXPECT_EQ(n[i]->d.Finish(), 0) << n[i]->d.seen;
    EXPECT_NE(n[i]->d.seen.find(kSecondNode), std::string::npos) << n[i]->d.seen;
    EXPECT_EQ(n[i]->d.seen.find(kQuestion), std::string::npos) << n[i]->d.seen;
    EXPECT_EQ(g.h.ReadFile("DAVE.dat"), before);
  }
  if (p.command != nullptr) n[0]->d.Send(p.command);
  for (const Play::Step& step : p.steps) {
    ASSERT_TRUE(n[0]->d.WaitFor(step.text, 30000, step.times)) << n[0]->d.seen;
    n[0]->d.Send(step.send);
  }
  ASSERT_TRUE(n[0]->d.WaitFor(kMenuMark, 30000, p.command != nullptr ? 2 : 1)) << n[0]->d.seen;
  n[0]->d.Send("g");
  EXPECT_EQ(n[0]->d.Finish(), 0) << n[0]->d.seen;
  EXPECT_EQ(g.h.ReadFile("DAVE.dat"),
            DaveFile(p.levelAfter, p.pointsAfter, p.moneyAfter, 't', p.trsAfter));
}

INSTANTIATE_TEST_SUITE_P(Plays, InPlayNodes,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Values(2, 3)));

// A node killed in the middle of the call lets the player in at once on
// another node.
TEST(InPlayProgram, AKilledNodeReleasesThePlayerAtOnce) {
  GameFolder g(/*withDoorSys=*/false);
  Node first, second;
  first.Start(g, 1);
  ASSERT_TRUE(first.d.WaitFor(kQuestion)) << first.d.seen;
  first.d.Send("y");
  ASSERT_TRUE(first.d.WaitFor(kMenuMark)) << first.d.seen;
  first.d.Signal(SIGKILL);
  EXPECT_EQ(first.d.Finish(), 128 + SIGKILL);
  second.Start(g, 2);
  ASSERT_NO_FATAL_FAILURE(PlayToTheMenuAndOut(second.d, g));
  EXPECT_EQ(second.d.seen.find(kSecondNode), std::string::npos);
}
