// Enrolments on two nodes at once: the land table is read again under its
// lock before a claim is written, so no claim is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kKeyGap = 10000;
const char* const kTaken3 = " has already claimed that land!";
const char* const kFull = "Sorry! There are already 5 players playing! Try Again Later!";

// The land table file with the five names of the test game.
std::string Lands(int count, const std::vector<std::string>& rulers) {
  const char* names[] = {"North", "East", "South", "West", "Mid"};
  std::vector<std::string> lines = {std::to_string(count)};
  for (int n = 0; n < 5; ++n) {
    lines.push_back(names[n]);
    lines.push_back(rulers[n]);
  }
  return CrLf(lines);
}

// A new player's file.
std::string NewPlayerFile(const std::string& alias, int land, const std::string& name) {
  return CrLf({alias, "land" + std::to_string(land), "1", "0", "0", "10000", "t", "1", "0", "0",
               "0", "0", "0", "0", name});
}

// A fresh game folder; the caller's name goes into DOOR.SYS.
void Prepare(DoorHarness& h) {
  h.WriteFile("welcome.ans", "WELCOME\r\n");
  h.WriteFile("base1.ans", "BASE-ONE-MENU\r\n");
  h.WriteFile("newday.dat", "");
  h.WriteFile("list.dat", "");
  h.WriteFile("lands.dat", Lands(0, {"", "", "", "", ""}));
}

// The caller named in DOOR.SYS.
void Caller(DoorHarness& h, const std::string& name) {
  DoorSys sys;
  sys.name = name;
  h.WriteFile("DOOR.SYS", sys.Text());
}

// A caller who answers "n", types the alias, wants land 3 and, when that is
// taken, land 4; then "y" and "g". A caller who got land 3 reads the "4" at
// the question, which asks again.
void ClaimScript(DoorHarness& h, const std::string& alias,
                 const std::vector<std::string>& keys = {"n", "y", "", "3", "4", "y", "g"}) {
  for (const std::string& k : keys) h.world.Caller(k.empty() ? alias + "\r" : k, kKeyGap);
}

class EnrolRaceTest : public ::testing::Test {
 protected:
  void TearDown() override { BeforeLockHook = nullptr; }
};

// Another node's new ruler takes land n (from 1) meanwhile, the count
// raised by one.
void OtherNodeRules(int n, const char* alias) {
  BeforeLockHook = nullptr;
  LandTable t;
  ReadLandTable(t);
  t.PlayerCount = Add16(t.PlayerCount, 1);
  t.LandRuler[n - 1] = alias;
  WriteLandTable(t);
}
void OtherNodeClaimsLand3() { OtherNodeRules(3, "Other"); }
void OtherNodeClaimsLand5() { OtherNodeRules(5, "Other"); }
void OtherNodeRulesAsAlpha() { OtherNodeRules(1, "Alpha"); }

// Other nodes fill the game meanwhile.
void OtherNodesFillTheGame() {
  BeforeLockHook = nullptr;
  LandTable t;
  ReadLandTable(t);
  t.PlayerCount = 5;
  t.LandRuler[0] = "P1";
  WriteLandTable(t);
}

TEST_F(EnrolRaceTest, ClaimTakenMeanwhileSendsTheCallerBackToTheClaimLoop) {
  DoorHarness h;
  Prepare(h);
  Caller(h, "Dave");
  ClaimScript(h, "Alpha");
  BeforeLockHook = OtherNodeClaimsLand3;
  EXPECT_EQ(h.Run(), 0);
  EXPECT_NE(h.world.sent.find("Sorry! Other has already claimed that land!"), std::string::npos);
  EXPECT_NE(h.world.sent.find("Ok! You Now Are The Ruler Of: West"), std::string::npos);
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"", "", "Other", "Alpha", ""}));
  EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Alpha", 4, "Dave"));
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{false, false, false, true, false}));
}

// An alias another node's new ruler took meanwhile, in another letter case,
// is asked for again once the table is read under the lock; then the land.
TEST_F(EnrolRaceTest, AliasTakenMeanwhileIsAskedForAgain) {
  DoorHarness h;
  Prepare(h);
  Caller(h, "Dave");
  ClaimScript(h, "alpha", {"n", "y", "", "3", "Beta\r", "3", "y", "g"});
  BeforeLockHook = OtherNodeRulesAsAlpha;
  EXPECT_EQ(h.Run(), 0);
  EXPECT_TRUE(
      InOrder(h.world.sent, {"WRITING USER FILE!!", "Sorry! That Alias Is Already In Use!",
                             "What would you like for an alias?:", "Rule Which Land?: (1-5)",
                             "Ok! You Now Are The Ruler Of: South"}));
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"Alpha", "", "Beta", "", ""}));
  EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Beta", 3, "Dave"));
  EXPECT_EQ(h.ReadFile("list.dat"), "Dave\r\n");
}

TEST_F(EnrolRaceTest, GameFilledMeanwhileIsRefusedWithoutAPlayerFile) {
  DoorHarness h;
  Prepare(h);
  Caller(h, "Dave");
  ClaimScript(h, "Alpha");
  BeforeLockHook = OtherNodesFillTheGame;
  EXPECT_EQ(h.Run(), 0);
  EXPECT_NE(h.world.sent.find("Sorry! There are already 5 players playing! Try Again Later!"),
            std::string::npos);
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(5, {"P1", "", "", "", ""}));
  EXPECT_FALSE(h.Exists("Dave.dat"));
  EXPECT_EQ(h.ReadFile("list.dat"), "");
}

// The file whose save a killed enrolment dies in.
std::string killIn;

// Kill the program when the temporary file of killIn is written, before it
// replaces the old file.
void KillInTheSave(const std::string& temp) {
  if (temp.find("." + killIn + ".tmp") != std::string::npos) ::raise(SIGKILL);
}

// An enrolment killed in any of its saves leaves no land without a player
// and no list line without a file: the next call enrols or loads him, and
// his land, the count and his list line are recorded once; what the killed
// save left is removed by the next save of that file. (The land table was
// written first: a kill before the player file left land 3 claimed by
// nobody, so "y" ended with "File not found" and an enrolment took a second
// land.)
TEST_F(EnrolRaceTest, AKilledEnrolmentIsCompletedByTheNextCall) {
  struct Case {
    const char*
        killIn;  // the file whose save is killed; "" for a list line lost by a kill after the table
    std::vector<std::string> next;  // the next call's keys
  };
  const Case cases[] = {
      {"Dave.dat", {"n", "y", "Alpha\r", "3", "y", "g"}},
      {"lands.dat", {"y", "g"}},
      {"lands.dat", {"n", "y", "g"}},  // answering "n" by mistake
      {"", {"y", "g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.killIn) + " then " + c.next.front());
    DoorHarness h;
    Prepare(h);
    Caller(h, "Dave");
    if (*c.killIn != '\0') {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        killIn = c.killIn;
        BeforeReplaceHook = KillInTheSave;
        for (const std::string k : {"n", "y", "Alpha\r", "3"}) h.world.Caller(k, kKeyGap);
        h.Run();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      EXPECT_EQ(h.TempFilesOf(c.killIn, child).size(), 1u);
      EXPECT_EQ(h.ReadFile("list.dat"), "");
    } else {
      h.WriteFile("Dave.dat", NewPlayerFile("Alpha", 3, "Dave"));
      h.WriteFile("lands.dat", Lands(1, {"", "", "Alpha", "", ""}));
    }
    for (const auto& k : c.next) h.world.Caller(k, kKeyGap);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(h.world.sent.find("File not found"), std::string::npos);
    EXPECT_EQ(h.ReadFile("Dave.dat"), NewPlayerFile("Alpha", 3, "Dave"));
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"", "", "Alpha", "", ""}));
    EXPECT_EQ(h.ReadFile("list.dat"), "Dave\r\n");
    for (const auto& e : fs::directory_iterator(h.dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// The pipes of one node process: it says when it is at the lock, then waits
// for the word to go on.
int atLockFd = -1, goFd = -1;

// Both nodes stop here with the table read and the table file open, so
// neither has written before both have read.
void WaitAtTheLock() {
  BeforeLockHook = nullptr;
  char c = 'r';
  if (::write(atLockFd, &c, 1) != 1) ::_exit(90);
  if (::read(goFd, &c, 1) != 1) ::_exit(91);
}

struct Node {
  pid_t pid = -1;
  int atLock = -1;  // parent's ends
  int go = -1;
};

// Start a node process that enrols name with alias on the shared folder
// (keys as ClaimScript takes them). Its exit status: the door's exit code,
// plus 10 when it was sent back to the claim loop, plus 20 when it was told
// the game is full.
Node StartNode(DoorHarness& h, const std::string& name, const std::string& alias,
               const std::vector<std::string>& keys = {"n", "y", "", "3", "4", "y", "g"}) {
  int atLock[2], go[2];
  if (::pipe(atLock) != 0 || ::pipe(go) != 0) return {};
  Caller(h, name);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(atLock[0]);
    ::close(go[1]);
    atLockFd = atLock[1];
    goFd = go[0];
    ClaimScript(h, alias, keys);
    BeforeLockHook = WaitAtTheLock;
    int code = h.Run();
    bool sentBack = h.world.sent.find(kTaken3) != std::string::npos;
    bool full = h.world.sent.find(kFull) != std::string::npos;
    ::_exit(code + (sentBack ? 10 : 0) + (full ? 20 : 0));
  }
  ::close(atLock[1]);
  ::close(go[0]);
  return {pid, atLock[0], go[1]};
}

// Anna ("Alpha") and Bert ("Bravo") enrol on two node processes with the
// same keys; both stop at the lock with the table read (Anna has read
// DOOR.SYS and the table before Bert's DOOR.SYS is written), then both go
// on. Their exit statuses as StartNode gives them.
void Race(DoorHarness& h, const std::vector<std::string>& keys, int& annaCode, int& bertCode) {
  Node anna = StartNode(h, "Anna", "Alpha", keys);
  ASSERT_GT(anna.pid, 0);
  char c;
  ASSERT_EQ(::read(anna.atLock, &c, 1), 1);
  Node bert = StartNode(h, "Bert", "Bravo", keys);
  ASSERT_GT(bert.pid, 0);
  ASSERT_EQ(::read(bert.atLock, &c, 1), 1);
  ASSERT_EQ(::write(anna.go, "g", 1), 1);
  ASSERT_EQ(::write(bert.go, "g", 1), 1);
  int annaStatus = 0, bertStatus = 0;
  ASSERT_EQ(::waitpid(anna.pid, &annaStatus, 0), anna.pid);
  ASSERT_EQ(::waitpid(bert.pid, &bertStatus, 0), bert.pid);
  for (int fd : {anna.atLock, anna.go, bert.atLock, bert.go}) ::close(fd);
  ASSERT_TRUE(WIFEXITED(annaStatus));
  ASSERT_TRUE(WIFEXITED(bertStatus));
  annaCode = WEXITSTATUS(annaStatus);
  bertCode = WEXITSTATUS(bertStatus);
}

TEST_F(EnrolRaceTest, TwoNodesRacingForOneLandBothEnrol) {
  DoorHarness h;
  Prepare(h);
  int annaCode = -1, bertCode = -1;
  // Both read a table with land 3 free, then both go for the lock.
  ASSERT_NO_FATAL_FAILURE(Race(h, {"n", "y", "", "3", "4", "y", "g"}, annaCode, bertCode));
  // Exactly one got land 3; the other was sent back and took land 4.
  ASSERT_TRUE((annaCode == 0 && bertCode == 10) || (annaCode == 10 && bertCode == 0))
      << annaCode << " " << bertCode;
  const bool annaWon = annaCode == 0;
  const std::string winner = annaWon ? "Alpha" : "Bravo", loser = annaWon ? "Bravo" : "Alpha";
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"", "", winner, loser, ""}));
  EXPECT_EQ(h.ReadFile("Anna.dat"), NewPlayerFile("Alpha", annaWon ? 3 : 4, "Anna"));
  EXPECT_EQ(h.ReadFile("Bert.dat"), NewPlayerFile("Bravo", annaWon ? 4 : 3, "Bert"));
  // Each list line is added once its player's land is in the table.
  EXPECT_EQ(h.ReadFile("list.dat"), annaWon ? "Anna\r\nBert\r\n" : "Bert\r\nAnna\r\n");
  for (const auto& e : fs::directory_iterator(h.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Four players and land 5 free: two callers press "5" together, both having
// read the table before either took the lock. One rules land 5; the other's
// call ends as a full game's does, with no file of his (he was put back at
// the land question with no land free, and every key was refused).
TEST_F(EnrolRaceTest, TheCallerWhoLosesTheLastLandEndsAsInAFullGame) {
  DoorHarness h;
  Prepare(h);
  h.WriteFile("lands.dat", Lands(4, {"P1", "P2", "P3", "P4", ""}));
  h.WriteFile("list.dat", "A\r\nB\r\nC\r\nD\r\n");
  int annaCode = -1, bertCode = -1;
  ASSERT_NO_FATAL_FAILURE(Race(h, {"n", "y", "", "5", "y", "g"}, annaCode, bertCode));
  // The loser's call ends with the full game's code 0, never put back.
  ASSERT_TRUE((annaCode == 0 && bertCode == 20) || (annaCode == 20 && bertCode == 0))
      << annaCode << " " << bertCode;
  const bool annaWon = annaCode == 0;
  const std::string winner = annaWon ? "Anna" : "Bert", loser = annaWon ? "Bert" : "Anna";
  EXPECT_EQ(h.ReadFile("lands.dat"),
            Lands(5, {"P1", "P2", "P3", "P4", annaWon ? "Alpha" : "Bravo"}));
  EXPECT_EQ(h.ReadFile(winner + ".dat"), NewPlayerFile(annaWon ? "Alpha" : "Bravo", 5, winner));
  EXPECT_FALSE(h.Exists(loser + ".dat"));
  EXPECT_EQ(h.ReadFile("list.dat"), "A\r\nB\r\nC\r\nD\r\n" + winner + "\r\n");
}

// The same whatever the order: the last land claimed while the caller looks
// at the table, with the count raised or left behind, or no land free
// although the count is below 5. The call ends as a full game's does.
TEST_F(EnrolRaceTest, NoFreeLandEndsTheLandQuestionAsAFullGame) {
  struct Case {
    const char* name;
    std::string lands;
    Hook meanwhile;  // another node's write before this caller's lock
  };
  const Case cases[] = {
      {"the last land claimed meanwhile", Lands(4, {"P1", "P2", "P3", "P4", ""}),
       OtherNodeClaimsLand5},
      {"the last land claimed, the count left at 4", Lands(3, {"P1", "P2", "P3", "P4", ""}),
       OtherNodeClaimsLand5},
      {"every land ruled, the count at 4", Lands(4, {"P1", "P2", "P3", "P4", "P5"}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    Prepare(h);
    h.WriteFile("lands.dat", c.lands);
    Caller(h, "Dave");
    // A caller put back at the land question would be given up for inactivity.
    ClaimScript(h, "Alpha", {"n", "y", "", "5", "1", "2", "y", "g"});
    BeforeLockHook = c.meanwhile;
    const std::string before = c.meanwhile != nullptr ? "" : h.ReadFile("lands.dat");
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(Count(h.world.sent, kFull), 1u);
    EXPECT_EQ(h.world.sent.find(kTaken3), std::string::npos);
    // A table without a free land is not offered at all.
    EXPECT_EQ(h.world.sent.find("Rule Which Land?") != std::string::npos, c.meanwhile != nullptr);
    EXPECT_FALSE(h.Exists("Dave.dat"));
    EXPECT_EQ(h.ReadFile("list.dat"), "");
    if (c.meanwhile == nullptr) {
      EXPECT_EQ(h.ReadFile("lands.dat"), before);
    }
  }
}

}  // namespace
