// Whole games from a fresh copy of the kit: five callers enrol one after the
// other in one game folder, a sixth is refused, then they shop, upgrade and
// attack each other, one hangs up; after every call each file of the folder
// is compared with what the game's rules say it must hold. Last, the built
// program enrols a caller over FOSSIL=stdio in real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "door/base/termination.h"
#include "game/gravlok.h"
#include "tests/harness.h"
#include "tests/program.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using Units = std::array<int16_t, 7>;

// Fake milliseconds between two keys: longer than any pause of the game
// between them, far shorter than the inactivity limit.
constexpr int64_t kKeyGap = 10000;

const char kOneWord[] = "Is your BBS user-name 1 word? (y/n)";
const char kAliasPrompt[] = "What would you like for an alias?:";
const char kClaimPrompt[] = "Rule Which Land?: (1-5)";
const char kFull[] = "Sorry! There are already 5 players playing! Try Again Later!";
const char kWarning1[] = "If Gravlok Crashes It\"s Because Your File Was Not Found";
const char kWarning2[] = "Or Your BBS USER NAME Was Not One Word...";
const char kNotEnough[] = "Sorry! You Don\"t Have Enough!";
const char kNoCash[] = "Wheres Da Cash Man?";

// ---------------------------------------------------------------- streams

// The text without its ANSI control sequences (Esc "[" ... final byte).
std::string StripAnsi(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7e)) ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The caller's screens: the stream cut at every form feed (the text before
// the first one dropped), ANSI sequences removed, each as its CR LF lines.
std::vector<Lines> Screens(const std::string& sent) {
  const std::string plain = StripAnsi(sent);
  std::vector<Lines> screens;
  for (size_t ff = plain.find('\f'); ff != std::string::npos;) {
    const size_t next = plain.find('\f', ff + 1);
    screens.push_back(SplitCrLf(
        plain.substr(ff + 1, next == std::string::npos ? std::string::npos : next - ff - 1)));
    ff = next;
  }
  return screens;
}

// Whether a screen holds the text anywhere.
bool Shows(const Lines& screen, const std::string& text) {
  for (const auto& l : screen)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The one-line screens of a call whose line is one of these texts, in order.
Lines OneLiners(const std::vector<Lines>& screens, const std::set<std::string>& texts) {
  Lines out;
  for (const auto& s : screens)
    if (s.size() == 1 && texts.count(s[0])) out.push_back(s[0]);
  return out;
}

// ------------------------------------------------------------- the model

// A player file as the rules say it must read.
struct Player {
  std::string alias, land;
  int16_t level = 1, points = 0, days = 0, money = 10000;
  char gift = 't';
  Units units{1, 0, 0, 0, 0, 0, 0};
  std::string name;

  std::string Text() const {
    Lines lines = {alias,
                   land,
                   std::to_string(level),
                   std::to_string(points),
                   std::to_string(days),
                   std::to_string(money),
                   std::string(1, gift)};
    for (int16_t u : units) lines.push_back(std::to_string(u));
    lines.push_back(name);
    return CrLf(lines);
  }
};

// The losses of one side taken from its counts, with 16-bit wrap.
void Lose(Units& units, const Units& losses) {
  for (size_t k = 0; k < units.size(); ++k) units[k] = static_cast<int16_t>(units[k] - losses[k]);
}

// Every file the game folder must hold, and the game data behind them.
struct GameModel {
  std::map<std::string, std::string> files;  // name -> exact content
  std::array<std::string, 5> landNames;
  std::array<std::string, 5> rulers;
  int count = 0;
  Lines list;
  std::map<std::string, Player> players;  // by BBS name

  // The data files from the model.
  void Sync() {
    files["list.dat"] = CrLf(list);
    Lines lands = {std::to_string(count)};
    for (int n = 0; n < 5; ++n) {
      lands.push_back(landNames[n]);
      lands.push_back(rulers[n]);
    }
    files["lands.dat"] = CrLf(lands);
    for (const auto& [name, p] : players) files[name + ".dat"] = p.Text();
    // The locks of the players in play, made by the first call; never any data.
    files["inplay.lck"] = "";
  }
};

// The folder holds exactly the model's files, nothing more (the linked
// program and the score bulletin aside: bulletin_test.cpp checks that).
void ExpectFolder(const DoorHarness& h, GameModel& g) {
  g.Sync();
  std::set<std::string> seen;
  for (const auto& e : fs::directory_iterator(h.dir)) {
    const std::string name = e.path().filename().string();
    if (name == "gravlok" || name == "scores.ans" || name == "scores.txt") continue;
    seen.insert(name);
    const auto it = g.files.find(name);
    if (it == g.files.end()) {
      ADD_FAILURE() << "unexpected file " << name << ":\n" << h.ReadFile(name);
      continue;
    }
    EXPECT_EQ(it->second, h.ReadFile(name)) << name;
  }
  for (const auto& [name, content] : g.files) EXPECT_TRUE(seen.count(name)) << "missing " << name;
}

// A fresh game: the kit copied into the folder, its land table read for the
// names (a fresh kit has count 0 and no rulers).
void FreshGame(DoorHarness& h, GameModel& g) {
  h.InstallKit();
  for (const auto& e : fs::directory_iterator(h.dir))
    g.files[e.path().filename().string()] = h.ReadFile(e.path().filename().string());
  const Lines lands = SplitCrLf(h.ReadFile("lands.dat"));
  ASSERT_EQ(11u, lands.size()) << "the kit's lands.dat";
  ASSERT_EQ("0", lands[0]);
  for (int n = 0; n < 5; ++n) {
    g.landNames[n] = lands[1 + 2 * n];
    ASSERT_FALSE(g.landNames[n].empty());
    ASSERT_LE(g.landNames[n].size(), 20u);
    ASSERT_EQ("", lands[2 + 2 * n]);
  }
  ASSERT_EQ("", h.ReadFile("list.dat"));
  ASSERT_TRUE(h.Exists("newday.dat"));
}

// --------------------------------------------------------------- battles

// Each call that fights is seeded with a battle worked out by hand (see
// WorkedBattle), and the points of each army are added up in the comments.

// ----------------------------------------------------------------- calls

// One call of the whole game: DOOR.SYS for the caller (on COM1, so the fake
// line is his), his keys with fake time between them, then the run.
class Call {
 public:
  Call(DoorHarness& h, GameModel& g, const std::string& name) : h_(h) {
    DoorSys sys;
    sys.name = name;
    h.WriteFile("DOOR.SYS", sys.Text());
    g.files["DOOR.SYS"] = sys.Text();
    h.world.carrierDropAt.reset();
    from_ = h.world.sent.size();
  }

  // The caller types bytes gap fake ms after his previous key; the fake time they arrive.
  int64_t Type(const std::string& bytes, int64_t gap = kKeyGap) {
    h_.world.Caller(bytes, gap);
    return h_.world.callerInput.back().at_ms;
  }
  // Each key in turn, kKeyGap apart.
  void Keys(const Lines& keys) {
    for (const auto& k : keys) Type(k);
  }

  // The run's battles draw from this seed.
  void Seed(const WorkedBattle& first) { h_.world.randomNumber = first.seed; }
  // "a", "2" and the realm.
  void Attack(int realm) { Keys({"a", "2", std::to_string(realm)}); }

  // The carrier drops this long after the last key typed so far.
  void HangUpAfter(int64_t ms) { h_.world.carrierDropAt = h_.world.callerInput.back().at_ms + ms; }

  // Run the game; every key typed must have been read.
  int Run() {
    const int code = h_.Run();
    EXPECT_TRUE(h_.world.callerInput.empty()) << h_.world.callerInput.size() << " keys left unread";
    h_.world.callerInput.clear();
    sent = h_.world.sent.substr(from_);
    screens = Screens(sent);
    return code;
  }

  std::string sent;            // what this call sent the caller
  std::vector<Lines> screens;  // the same, as screens

 private:
  DoorHarness& h_;
  size_t from_ = 0;
};

// A new caller: his BBS name, the alias he types and the lands he asks for
// at the claim prompt (the last one is free).
struct Caller {
  std::string name, alias;
  std::vector<int> claims;
};

// clang-format off
const Caller kCallers[] = {
    {"Ann", "Vixen", {3}},
    {"Bob", "Bob", {1}},  // alias and BBS name alike
    {"Cyd", "Grim Reaper", {5}},
    {"Dee", "Nova", {3, 1, 2}},  // two taken lands first
    {"Eli", "Tor", {4}},
};
// clang-format on

// The claim screen as the caller sees it: lands, then owners, then the prompt.
Lines ClaimScreen(const GameModel& g) {
  Lines s = {"Lands Of War:         Owned By:", ""};
  for (int n = 0; n < 5; ++n) s.push_back(std::to_string(n + 1) + ": " + g.landNames[n]);
  for (int n = 0; n < 5; ++n) s.push_back(g.rulers[n].empty() ? "Unowned" : g.rulers[n]);
  s.insert(s.end(), {"", "", kClaimPrompt});
  return s;
}

// The caller answers "n", "y", types his alias, claims his land, answers
// "y" and quits with "g"; the model follows. Checks the screens from the
// first claim to the main menu.
void Enrol(DoorHarness& h, GameModel& g, const Caller& c) {
  SCOPED_TRACE("enrolment of " + c.name);
  Call call(h, g, c.name);
  call.Keys({"n", "y", c.alias + "\r"});
  for (int land : c.claims) call.Type(std::to_string(land));
  call.Keys({"y", "g"});
  const Lines claimScreen = ClaimScreen(g);
  EXPECT_EQ(0, call.Run());

  const int land = c.claims.back();
  g.list.push_back(c.name);
  g.count += 1;
  g.rulers[land - 1] = c.alias;
  Player p;
  p.alias = c.alias;
  p.land = "land" + std::to_string(land);
  p.name = c.name;
  g.players[c.name] = p;
  ExpectFolder(h, g);

  std::vector<Lines> want;
  for (int n : c.claims) {
    want.push_back(claimScreen);
    if (n != land)
      want.push_back({"Sorry! " + g.rulers[n - 1] + " has already claimed that land!"});
  }
  want.push_back({(land < 5 ? "Ok! You Now Are The Ruler Of: " : "Ok! You now Are The Ruler Of: ") +
                  g.landNames[land - 1]});
  want.push_back({"WRITING USER FILE!!"});
  want.push_back({"Enter \"y\" At The Next Question...."});
  want.push_back({kQuestion});
  want.push_back({kWarning1, kWarning2});
  size_t first = 0;
  while (first < call.screens.size() && call.screens[first] != claimScreen) ++first;
  ASSERT_LT(first, call.screens.size()) << call.sent;
  ASSERT_GT(call.screens.size(), first + want.size()) << call.sent;
  const std::vector<Lines> got(call.screens.begin() + first,
                               call.screens.begin() + first + want.size());
  EXPECT_EQ(want, got);
  // Before the claim: the question, then the one-word question and the alias prompt.
  ASSERT_GE(first, 1u);
  ASSERT_GE(call.screens[first - 1].size(), 3u);
  EXPECT_EQ((Lines{kQuestion, kOneWord, kAliasPrompt}),
            Lines(call.screens[first - 1].begin(), call.screens[first - 1].begin() + 3));
  // Then the main menu: the first base screen (the file display clears once more).
  size_t menu = first + want.size();
  while (menu < call.screens.size() && call.screens[menu].empty()) ++menu;
  ASSERT_LT(menu, call.screens.size());
  EXPECT_TRUE(Shows(call.screens[menu], "Base Level 1"));
}

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshGame(h, g); }
  void EnrolAll() {
    for (const Caller& c : kCallers) {
      Enrol(h, g, c);
      if (HasFatalFailure()) return;
    }
  }
  // The sixth caller: the count of 5 turns him away before the claim, with
  // exit code 0, no player file and no list line.
  void RefuseSixth() {
    SCOPED_TRACE("the sixth caller");
    Call sixth(h, g, "Fay");
    sixth.Keys({"n", "y", "Latecomer\r"});
    EXPECT_EQ(0, sixth.Run());
    ExpectFolder(h, g);
    EXPECT_FALSE(h.Exists("Fay.dat"));
    // The refusal, then the screen the exit routine clears.
    ASSERT_GE(sixth.screens.size(), 2u);
    EXPECT_EQ((std::vector<Lines>{{kFull}, {}}),
              std::vector<Lines>(sixth.screens.end() - 2, sixth.screens.end()));
    EXPECT_EQ(std::string::npos, sixth.sent.find(kClaimPrompt));
  }
  Player& P(const std::string& name) { return g.players.at(name); }

  DoorHarness h;
  GameModel g;
};

}  // namespace

TEST_F(ScenarioTest, FiveCallersEnrolFromAFreshKitAndTheSixthIsRefused) {
  ASSERT_NO_FATAL_FAILURE(EnrolAll());
  EXPECT_EQ(5, g.count);
  RefuseSixth();
}

TEST_F(ScenarioTest, PlayersBuyUpgradeAndAttackEachOther) {
  ASSERT_NO_FATAL_FAILURE(EnrolAll());
  ASSERT_NO_FATAL_FAILURE(RefuseSixth());  // a sixth list line, never a realm
  const std::set<std::string> storeTexts = {"Sold!", "Woah! SOLD!", kNoCash};

  {
    SCOPED_TRACE("Ann spends all her money, then is refused in the store and at the upgrade");
    Call call(h, g, "Ann");
    call.Keys({"y", "b", "1", "7", "q", "u", "g"});
    EXPECT_EQ(0, call.Run());
    P("Ann").units[0] = 6;
    P("Ann").money = 0;
    ExpectFolder(h, g);
    EXPECT_EQ((Lines{"Sold!", kNoCash}), OneLiners(call.screens, storeTexts));
    EXPECT_NE(std::string::npos,
              call.sent.find("Upgrading Your Base To Level 2 Will Cost $20,000"));
    EXPECT_NE(std::string::npos, call.sent.find(kNotEnough));
    EXPECT_EQ(std::string::npos, call.sent.find("Upgrade To Level 2? (y/n)"));
  }
  {
    SCOPED_TRACE("Bob buys down to 100 dollars, reads his status, finds his own realm");
    Call call(h, g, "Bob");
    call.Keys({"y", "b", "2", "3", "5", "4", "4", "7", "7", "7",
               "7", "1", "q", "s", "x", "a", "2", "2", "3", "g"});
    EXPECT_EQ(0, call.Run());
    P("Bob").money = 100;
    P("Bob").units = {1, 1, 1, 2, 1, 0, 3};
    ExpectFolder(h, g);
    EXPECT_EQ((Lines{"Sold!", "Sold!", "Sold!", "Sold!", "Sold!", "Sold!", "Sold!", "Sold!",
                     kNoCash, kNoCash}),
              OneLiners(call.screens, storeTexts));
    const Lines status = {"Alias: Bob",
                          "Ruler Of: Land Group 1",
                          "Days Survived: ",
                          "0",
                          "Base Level: 1",
                          "Tx2d Robots: 5",
                          "S.C.A.R Tanks: 1",
                          "3b7 Fighter Jets: 1",
                          "Tss Missle Launchers: 2",
                          "M16 Machine Guns: 10",
                          "Gas Grenade Launchers: 3",
                          "",
                          "Hit [ANY KEY] To Continue..."};
    EXPECT_NE(call.screens.end(), std::find(call.screens.begin(), call.screens.end(), status))
        << call.sent;
    // Realm 2 is Bob's own list line, and his alias is spelled like it.
    EXPECT_NE(call.screens.end(),
              std::find(call.screens.begin(), call.screens.end(), Lines{"You OWN That Land!"}));
    EXPECT_EQ(std::string::npos, call.sent.find("The Battle Begins!"));
  }
  {
    SCOPED_TRACE("the sysop's gift wraps Cyd's 30000 dollars to -30536");
    P("Cyd").money = 30000;
    P("Cyd").gift = 'f';
    h.WriteFile("Cyd.dat", P("Cyd").Text());
    Call call(h, g, "Cyd");
    call.Keys({"y", "m", "x", "b", "7", "q", "u", "g"});
    EXPECT_EQ(0, call.Run());
    P("Cyd").money = -30536;
    P("Cyd").gift = 't';
    ExpectFolder(h, g);
    EXPECT_NE(call.screens.end(),
              std::find(call.screens.begin(), call.screens.end(),
                        Lines{"The Current Warlord Has Presented $5000 Dollars As A Gift!"}));
    EXPECT_EQ((Lines{kNoCash}), OneLiners(call.screens, storeTexts));
    EXPECT_NE(std::string::npos, call.sent.find(kNotEnough));
    // "m" shows the map of land 5, the land Cyd rules.
    EXPECT_NE(std::string::npos, call.sent.find("Land Group 5"));
    EXPECT_NE(std::string::npos, call.sent.find("Hit [ANY KEY] To Continue...."));
  }
  {
    SCOPED_TRACE("Dee upgrades to level 2 with 25000, cannot afford level 3, buys a tank");
    P("Dee").money = 25000;
    h.WriteFile("Dee.dat", P("Dee").Text());
    Call call(h, g, "Dee");
    call.Keys({"y", "u", "y", "u", "y", "u", "n", "b", "2", "q", "g"});
    EXPECT_EQ(0, call.Run());
    P("Dee").level = 2;
    P("Dee").points = 1000;
    P("Dee").money = 0;
    P("Dee").units[1] = 1;
    ExpectFolder(h, g);
    EXPECT_NE(call.screens.end(),
              std::find(call.screens.begin(), call.screens.end(), Lines{"Upgraded!"}));
    EXPECT_NE(call.screens.end(),
              std::find(call.screens.begin(), call.screens.end(), Lines{kNotEnough}));
    EXPECT_NE(std::string::npos, call.sent.find("Base Level 2"));
  }
  {
    SCOPED_TRACE("with 30000 more Dee reaches level 3, the highest");
    P("Dee").money = 30000;
    h.WriteFile("Dee.dat", P("Dee").Text());
    Call call(h, g, "Dee");
    call.Keys({"y", "u", "y", "u", "g"});
    EXPECT_EQ(0, call.Run());
    P("Dee").level = 3;
    P("Dee").points = 3000;
    P("Dee").money = 0;
    ExpectFolder(h, g);
    EXPECT_NE(std::string::npos, call.sent.find("Base Level 3"));
    EXPECT_NE(call.screens.end(),
              std::find(call.screens.begin(), call.screens.end(),
                        Lines{"You\"ve Upgraded To The Highest Level Possible!"}));
  }
  {
    SCOPED_TRACE("Eli buys a jet, loses a battle against Ann (realm 1) and hangs up");
    Call call(h, g, "Eli");
    call.Keys({"y", "b", "3", "q"});
    // 21 points against Ann's 21 and her level 1: -1; seed 0 loses.
    call.Seed(kLostAtSeed0);
    call.Attack(1);
    call.HangUpAfter(3000 + 5000 + 1000);  // back at the main menu
    EXPECT_EQ(kTermCarrierLost, call.Run());
    EXPECT_EQ(-1, Game.BattleScore);
    // Both sides' losses are in their files at once; Eli's jet is gone.
    Lose(P("Ann").units, kLostAtSeed0.defender);
    Lose(P("Eli").units, kLostAtSeed0.attacker);
    const std::string log = h.ReadFile("ERROR001.ERR");
    EXPECT_NE(std::string::npos, log.find("Carrier Lost"));
    g.files["ERROR001.ERR"] = log;  // and no later call adds to it
    ExpectFolder(h, g);
    EXPECT_EQ((Lines{"And The Result Is....."}),
              OneLiners(call.screens, {"And The Result Is.....", "And The Result Is......"}));
  }
  {
    SCOPED_TRACE("Eli buys robots, wins against Dee (realm 4), loses against Cyd (realm 3), quits");
    Call call(h, g, "Eli");
    call.Keys({"y", "b", "1", "q"});
    P("Eli").units[0] = static_cast<int16_t>(P("Eli").units[0] + 5);
    P("Eli").money = 0;
    // Eli's 4, -4, 0, -3, 0, -5, 0 give 3 + 2 + 2 + 1 + 3 + 5 + 3 = 19
    // against Dee's 21 and her level 3: -12; seed 26 wins.
    call.Seed(kWonAtSeed26);
    call.Attack(4);
    // Eli's 1, -7, -1, -8, 0, -7, 0 then give 3 + 2 + 2 + 1 + 3 + 5 + 3 = 19
    // against Cyd's 21 and her level 1: -3, the score -15. The generator goes
    // on from seed 26's fifteenth step: outcome 2220447114, Random(5) = 2, lost;
    // Cyd's losses 2720650163 -> 3, 4052840064 -> 5, 684796033 -> 0,
    // 4043329158 -> 5, 2175705247 -> 3, 2419269404 -> 3, 99224461 -> 0; Eli's
    // 2414800322 -> 3 (of 7), 2152901835 -> 5 (of 10), 3775794168 -> 6,
    // 3274841049 -> 6 (of 8), 1293840190 -> 2, 2632197175 -> 3 (of 6),
    // 2363035924 -> 5 (of 10).
    call.Attack(3);
    call.Keys({"g"});
    EXPECT_EQ(0, call.Run());
    Lose(P("Dee").units, kWonAtSeed26.defender);
    Lose(P("Eli").units, kWonAtSeed26.attacker);
    Lose(P("Cyd").units, Units{3, 5, 0, 5, 3, 3, 0});
    Lose(P("Eli").units, Units{3, 5, 6, 6, 2, 3, 5});
    EXPECT_EQ(-15, Game.BattleScore);
    ExpectFolder(h, g);
    EXPECT_EQ((Lines{"And The Result Is......", "And The Result Is....."}),
              OneLiners(call.screens, {"And The Result Is.....", "And The Result Is......"}));
  }
  {
    SCOPED_TRACE("Ann, with her losses loaded, attacks Eli (realm 5) and wins");
    Call call(h, g, "Ann");
    // Ann's 1, -5, -1, -1, -4, -1, 0 give 3 + 2 + 2 + 1 + 1 + 5 + 3 = 17,
    // Eli's -2, -12, -7, -14, -2, -10, -5 give 3 + 2 + 2 + 1 + 1 + 5 + 1 = 15,
    // less his level 1: 1; seed 26 wins.
    call.Seed(kWonAtSeed26);
    call.Keys({"y"});
    call.Attack(5);
    call.Keys({"g"});
    EXPECT_EQ(0, call.Run());
    Lose(P("Eli").units, kWonAtSeed26.defender);
    Lose(P("Ann").units, kWonAtSeed26.attacker);
    EXPECT_EQ(1, Game.BattleScore);
    ExpectFolder(h, g);
  }
  {
    SCOPED_TRACE("Dee comes back: her file with its losses loads and saves unchanged");
    Call call(h, g, "Dee");
    call.Keys({"y", "s", "x", "g"});
    EXPECT_EQ(0, call.Run());
    ExpectFolder(h, g);
    EXPECT_TRUE(call.sent.find("Base Level: 3") != std::string::npos);
  }
}

// The built program (about 20 seconds of the game's pauses, sped up by libfaketime):
// a new caller enrols from a fresh kit and leaves with "g".
TEST(ScenarioProgram, NewCallerEnrolsFromAFreshKitOverStdio) {
  DoorHarness h;
  GameModel g;
  ASSERT_NO_FATAL_FAILURE(FreshGame(h, g));
  DoorSys sys;
  sys.name = "Zoe";
  h.WriteFile("DOOR.SYS", sys.Text());
  g.files["DOOR.SYS"] = sys.Text();
  const std::string program = h.dir + "gravlok";
  ASSERT_EQ(0, ::symlink(GRAVLOK_BINARY, program.c_str()));

  DoorProcess p;
  p.StartOnPipes(h.dir, program);
  ASSERT_TRUE(p.WaitFor(kQuestion)) << p.seen;
  p.Send("n");
  ASSERT_TRUE(p.WaitFor(kOneWord)) << p.seen;
  p.Send("y");
  ASSERT_TRUE(p.WaitFor(kAliasPrompt)) << p.seen;
  p.Send("Sparrow\r");
  ASSERT_TRUE(p.WaitFor(kClaimPrompt)) << p.seen;
  p.Send("2");
  ASSERT_TRUE(p.WaitFor(kQuestion, 30000, 2)) << p.seen;
  p.Send("y");
  ASSERT_TRUE(p.WaitFor("Base Level 1")) << p.seen;
  p.Send("g");
  EXPECT_EQ(0, p.Finish()) << p.seen;

  const std::string plain = StripAnsi(p.seen);
  EXPECT_NE(std::string::npos, plain.find("Ok! You Now Are The Ruler Of: " + g.landNames[1]));
  g.list = {"Zoe"};
  g.count = 1;
  g.rulers[1] = "Sparrow";
  Player zoe;
  zoe.alias = "Sparrow";
  zoe.land = "land2";
  zoe.name = "Zoe";
  g.players["Zoe"] = zoe;
  ExpectFolder(h, g);  // no error log either
}
