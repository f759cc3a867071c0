// The game's start-up, question loop and main menu, run as the whole door.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "door/platform/exitchain.h"
#include "door/platform/screen.h"
#include "door/base/text.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// Fake milliseconds between two scripted keys: longer than any pause of the
// game, far shorter than the inactivity limit.
constexpr int64_t kKeyGap = 10000;

const char* const kQuestion = "Have you ever used Gravlok Before? (y/n)";
const char* const kRefusal = "Sorry! Your BBS user-name can not be used as a file name.";

// The names in the game folder.
std::set<std::string> Names(const DoorHarness& h) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(h.dir)) out.insert(e.path().filename().string());
  return out;
}

// A player file's 15 lines.
std::vector<std::string> Record(const std::string& alias, const std::string& land, int level,
                                int money, const std::string& gift,
                                const std::string& name = "Dave") {
  return {alias, land, std::to_string(level),
          "0",   "0",  std::to_string(money),
          gift,  "1",  "0",
          "0",   "0",  "0",
          "0",   "0",  name};
}

// The game folder of a call: DOOR.SYS for "Dave", small screens of our own
// and the data files of a fresh game.
void Prepare(DoorHarness& h) {
  DoorSys sys;
  sys.name = "Dave";
  h.WriteFile("DOOR.SYS", sys.Text());
  h.WriteFile("welcome.ans", "WELCOME-SCREEN\r\n");
  h.WriteFile("base1.ans", "BASE-ONE-MENU\r\n");
  h.WriteFile("base2.ans", "BASE-TWO-MENU\r\n");
  h.WriteFile("base3.ans", "BASE-THREE-MENU\r\n");
  h.WriteFile("newday.dat", "first day\r\n");
  h.WriteFile("list.dat", "");
  h.WriteFile("lands.dat",
              CrLf({"0", "North", "", "East", "", "South", "", "West", "", "Mid", ""}));
}

// The caller presses each key in turn, kKeyGap apart.
void Keys(DoorHarness& h, const std::vector<std::string>& keys) {
  for (const auto& k : keys) h.world.Caller(k, kKeyGap);
}

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(h); }
  void Keys(const std::vector<std::string>& keys) { ::Keys(h, keys); }

  DoorHarness h;
};

TEST_F(SpineTest, ReturningPlayerGetsTheGiftOnceAndQuitSavesTheRecordInMemory) {
  h.WritePlayer("Dave", "Blaze", "land2", 1, 30000, 'f');
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 0);
  const std::string gift = "The Current Warlord Has Presented $5000 Dollars As A Gift!";
  EXPECT_EQ(Count(h.world.sent, gift), 1u);
  EXPECT_LT(h.world.sent.find(gift), h.world.sent.find("BASE-ONE-MENU"));
  EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "land2", 1, -30536, "t")));
  EXPECT_EQ(Game.Player.Money, -30536);
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{false, true, false, false, false}));

  // The next call finds "t": no gift, the money as saved.
  const size_t firstCall = h.world.sent.size();
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_NE(h.world.sent.find("BASE-ONE-MENU", firstCall), std::string::npos);
  EXPECT_EQ(Count(h.world.sent.substr(firstCall), gift), 0u);
  EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "land2", 1, -30536, "t")));
}

TEST_F(SpineTest, StartUpScreensAndTheWarningComeInOrder) {
  h.WritePlayer("Dave");
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 0);
  const std::string& s = h.world.sent;
  const size_t welcome = s.find("WELCOME-SCREEN");
  const size_t question = s.find(kQuestion);
  const size_t crash = s.find("If Gravlok Crashes It\"s Because Your File Was Not Found");
  const size_t oneWord = s.find("Or Your BBS USER NAME Was Not One Word...");
  const size_t menu = s.find("BASE-ONE-MENU");
  ASSERT_NE(welcome, std::string::npos);
  ASSERT_NE(question, std::string::npos);
  ASSERT_NE(crash, std::string::npos);
  ASSERT_NE(oneWord, std::string::npos);
  ASSERT_NE(menu, std::string::npos);
  EXPECT_LT(welcome, question);
  EXPECT_LT(question, crash);
  EXPECT_LT(crash, oneWord);
  EXPECT_LT(oneWord, menu);
  // The FOSSIL message is the sysop's alone.
  EXPECT_EQ(s.find("Fossil"), std::string::npos);
}

TEST_F(SpineTest, OnlyLowerCaseYAndNAnswerTheQuestion) {
  h.WritePlayer("Dave");
  Keys({"Y", "N", "x", "y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(Count(h.world.sent, kQuestion), 4u);
  EXPECT_EQ(Count(h.world.sent, "Is your BBS user-name 1 word?"), 0u);
  EXPECT_EQ(Count(h.world.sent, "BASE-ONE-MENU"), 1u);
}

TEST(Spine, BaseScreenByLevelAndKeysWorkWithoutOne) {
  const std::pair<int, const char*> cases[] = {{1, "BASE-ONE-MENU"},   {2, "BASE-TWO-MENU"},
                                               {3, "BASE-THREE-MENU"}, {0, nullptr},
                                               {4, nullptr},           {-1, nullptr}};
  for (const auto& [level, screen] : cases) {
    DoorHarness h;
    Prepare(h);
    h.WritePlayer("Dave", "Blaze", "land1", level);
    Keys(h, {"y", "x", "g"});
    EXPECT_EQ(h.Run(), 0) << level;
    for (const char* any : {"BASE-ONE-MENU", "BASE-TWO-MENU", "BASE-THREE-MENU"})
      EXPECT_EQ(Count(h.world.sent, any), screen && std::string(any) == screen ? 2u : 0u) << level;
    EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "land1", level, 10000, "t"))) << level;
  }
}

TEST_F(SpineTest, CtrlTAtTheMenuWritesTheTimeBelowTheBaseScreen) {
  h.WritePlayer("Dave");
  Keys({"y", "\x14", "g"});
  EXPECT_EQ(h.Run(), 0);
  const std::string& s = h.world.sent;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      s, m,
      std::regex("\r\n(\x1b\\[[0-9;]*m)*Time Remaining : ([0-9]+) Minutes(\x1b\\[[0-9;]*m)*\r\n")))
      << s;
  const int minutes = std::stoi(m[2]);
  EXPECT_GE(minutes, 57);
  EXPECT_LE(minutes, 60);
  EXPECT_GT(static_cast<size_t>(m.position(0)), s.find("BASE-ONE-MENU"));
  // The menu is not drawn again: the next key is read as a menu key.
  EXPECT_EQ(Count(s, "BASE-ONE-MENU"), 1u);
}

// Ctrl-T answers every time it is pressed in a call, at the question and at
// the menu, typed by the caller or by the sysop, and never reaches the game.
TEST(Spine, CtrlTAnswersEveryTimeInACallFromEitherSide) {
  const std::vector<std::string> keys = {"\x14", "\x14", "y", "\x14", "\x14", "\x14", "g"};
  for (bool sysop : {false, true}) {
    SCOPED_TRACE(sysop ? "the sysop's keyboard" : "the caller");
    DoorHarness h;
    Prepare(h);
    h.WritePlayer("Dave");
    for (const auto& k : keys) sysop ? h.world.Sysop(k, kKeyGap) : h.world.Caller(k, kKeyGap);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(Count(h.world.sent, "Time Remaining : "), 5u) << h.world.sent;
    EXPECT_EQ(Count(h.world.sent, kQuestion), 1u);
    EXPECT_EQ(Count(h.world.sent, "BASE-ONE-MENU"), 1u);
  }
}

TEST(Spine, MissingPlayerFileIsRunTimeError2LoggedOnNode001WhileTheBarKeepsItsNode) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/N3"}}) {
    DoorHarness h;
    Prepare(h);
    Keys(h, {"y", "g"});
    EXPECT_EQ(h.Run(args), 2);
    EXPECT_NE(h.world.sent.find("If Gravlok Crashes"), std::string::npos);
    EXPECT_FALSE(h.Exists("Dave.dat"));
    EXPECT_FALSE(h.Exists("ERROR003.LOG"));
    const std::string log = h.ReadFile("ERROR001.LOG");
    // Raised where the game files open the player file.
    EXPECT_NE(log.find("Error : 2 (" + HexWord(ModuleNumber("gamefiles.cpp")) + ":"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("DOS ERROR : File not found"), std::string::npos) << log;
    // The status line keeps the node it was built with from the drop file.
    const std::string bar = h.Row(24);
    const std::string node = args.empty() ? "[Line 001]" : "[Line 003]";
    EXPECT_TRUE(bar.ends_with(node)) << bar;
  }
}

// A game file or a screen planted as a symbolic link to a file outside the
// game folder ends the call with run-time error 5 where the game reaches it;
// nothing is read or written through the link, and the log names it.
TEST(Spine, APlantedLinkEndsTheCallAndTheLogNamesIt) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::optional<std::string> target;  // none: the link dangles
  };
  const Case cases[] = {
      {"welcome.ans", {}, "SECRET\r\n"},
      {"newday.dat", {}, "SECRET\r\n"},
      {"inplay.lck", {"y", "g"}, "SECRET\r\n"},
      {"inplay.lck", {"y", "g"}, std::nullopt},
      {"Dave.dat", {"y", "g"}, "SECRET\r\n"},
      {"lands.dat", {"n", "y", "Alpha\r", "3", "y", "g"}, "SECRET\r\n"},
      {"list.dat", {"n", "y", "Alpha\r", "3", "y", "g"}, "SECRET\r\n"},
      {"list.dat", {"n", "y", "Alpha\r", "3", "y", "g"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    Prepare(h);
    fs::remove(h.dir + c.name);
    OutsideFolder outside;
    outside.Plant(h, c.name, c.target);
    Keys(h, c.keys);
    EXPECT_EQ(h.Run(), 5);
    EXPECT_EQ(h.world.sent.find("SECRET"), std::string::npos);
    EXPECT_TRUE(outside.Untouched());
    const std::string log = h.ReadFile("ERROR001.LOG");
    EXPECT_NE(log.find("DOS ERROR : File access denied\r\n ! "), std::string::npos) << log;
    EXPECT_NE(log.find("   Refused: " + std::string(c.name) + " is a symbolic link\r\n"),
              std::string::npos)
        << log;
  }
}

TEST_F(SpineTest, MissingNewDayFileEndsBeforeTheQuestion) {
  fs::remove(h.dir + "newday.dat");
  h.WritePlayer("Dave");
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 2);
  EXPECT_EQ(h.world.sent.find(kQuestion), std::string::npos);
  EXPECT_NE(h.ReadFile("ERROR001.LOG").find("DOS ERROR : File not found"), std::string::npos);
}

TEST_F(SpineTest, BadNumberLineIsRunTimeError106AndTheFileStays) {
  const std::string bad = CrLf(
      {"Blaze", "land1", "1", "0", "0", "10x00", "f", "1", "0", "0", "0", "0", "0", "0", "Dave"});
  h.WriteFile("Dave.dat", bad);
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 106);
  EXPECT_EQ(h.ReadFile("Dave.dat"), bad);
  EXPECT_NE(h.ReadFile("ERROR001.LOG").find("I/O ERROR : Bad numeric format"), std::string::npos);
}

TEST_F(SpineTest, HangUpAtTheMenuLeavesThePlayerFileUntouched) {
  h.WritePlayer("Dave", "Blaze", "land1", 1, 100, 'f');
  const std::string before = h.ReadFile("Dave.dat");
  Keys({"y"});
  // The caller hangs up while the menu waits for a key (the gift is paid).
  h.world.carrierDropAt = 3 * kKeyGap;
  EXPECT_EQ(h.Run(), 1);
  EXPECT_NE(h.world.sent.find("Presented $5000"), std::string::npos);
  EXPECT_NE(h.world.sent.find("BASE-ONE-MENU"), std::string::npos);
  EXPECT_EQ(h.ReadFile("Dave.dat"), before);
  EXPECT_NE(h.ReadFile("ERROR001.ERR").find("Carrier Lost"), std::string::npos);
}

TEST_F(SpineTest, LandKeyWithACapitalGivesNoLandAndIsSavedAsRead) {
  h.WritePlayer("Dave", "Blaze", "Land3");
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{}));
  EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "Land3", 1, 10000, "t")));
}

TEST_F(SpineTest, LfOnlyFilesAreReadAndTheSaveWritesCrLf) {
  DoorSys sys;
  sys.name = "Dave";
  h.WriteFile("DOOR.SYS", sys.Text(/*lfOnly=*/true));
  h.WriteFile("newday.dat", "day two\n");
  std::string lf;
  for (const auto& l : Record("Blaze", "land4", 2, 1234, "t")) lf += l + "\n";
  h.WriteFile("Dave.dat", lf);
  Keys({"y", "g"});
  EXPECT_EQ(h.Run(), 0);
  EXPECT_NE(h.world.sent.find("BASE-TWO-MENU"), std::string::npos);
  EXPECT_EQ(Game.LandOwned, (std::array<bool, 5>{false, false, false, true, false}));
  EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "land4", 2, 1234, "t")));
}

TEST(Spine, NameThatIsNoPlainFileNameNeverReachesTheFiles) {
  // Also the names of the game's own files, in any letter case: "LANDS"
  // saved his record over lands.dat and closed the game to new players.
  const std::string names[] = {"",         ".",        "..",    "../Dave", "Da\\ve", "C:dave",
                               "Da\x01ve", "Da\x7fve", "LANDS", "list",    "NewDay"};
  for (const auto& name : names) {
    for (const auto& keys : {std::vector<std::string>{"y", "g"},
                             std::vector<std::string>{"n", "y", "Alias\r", "1", "y", "g"}}) {
      DoorHarness h;
      Prepare(h);
      DoorSys sys;
      sys.name = name;
      h.WriteFile("DOOR.SYS", sys.Text());
      const auto before = Names(h);
      const std::string lands = h.ReadFile("lands.dat"), list = h.ReadFile("list.dat"),
                        newday = h.ReadFile("newday.dat");
      Keys(h, keys);
      EXPECT_EQ(h.Run(), 0) << name;
      EXPECT_EQ(h.ReadFile("lands.dat"), lands) << name;
      EXPECT_EQ(h.ReadFile("newday.dat"), newday) << name;
      EXPECT_EQ(Count(h.world.sent, kRefusal), 1u) << name;
      EXPECT_EQ(h.world.sent.find("If Gravlok Crashes"), std::string::npos) << name;
      EXPECT_EQ(h.ReadFile("list.dat"), "") << name;
      EXPECT_EQ(Names(h), before) << name;
      EXPECT_FALSE(fs::exists(h.dir + "../Dave.dat")) << name;
    }
  }
}

// A drop file naming a port with no line driver there (or one that cannot be
// used) is no normal end: code 11, logged, and its line on the local screen.
TEST(Spine, NoFossilDriverIsReportedOnTheLocalScreenOnly) {
  for (bool unusable : {false, true}) {
    DoorHarness h;
    Prepare(h);
    h.WritePlayer("Dave");
    Keys(h, {"y", "g"});
    h.world.answers1C = h.world.answers04 = !unusable;
    LocalScreen.bells = 0;
    EXPECT_EQ(h.Run({}, /*withLine=*/unusable), kTermNoLineDriver) << unusable;
    EXPECT_EQ(h.world.sent, "") << unusable;
    EXPECT_GE(LocalScreen.bells, 1u) << unusable;
    EXPECT_EQ(h.ReadFile("ERROR001.ERR"),
              "Error Log Generated by Gravlok V1.0 On Node 001\r\n \r\n"
              " ! 12-22-26  10:00:30   Fossil not installed\r\n\r\n")
        << unusable;
    EXPECT_EQ(h.Row(2), "Gravlok V1.0 - Terminate - Fossil not installed") << unusable;
    EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(Record("Blaze", "land1", 1, 10000, "t"))) << unusable;
  }
}

}  // namespace
