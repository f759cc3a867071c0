// The sysop's commands: the usage and the version, switches that do not
// fit, the players' table, removing a player, finding and mending damaged
// game folders, a new game, and the score bulletin on demand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "door/platform/sharedfile.h"
#include "game/gravlok.h"
#include "game/maintenance.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// The land table of a game folder: the count, then each land's name and ruler.
std::string Lands(int count, const std::vector<std::string>& rulers) {
  const char* names[] = {"North", "East", "South", "West", "Mid"};
  Lines lines = {std::to_string(count)};
  for (int n = 0; n < 5; ++n) {
    lines.push_back(names[n]);
    lines.push_back(n < static_cast<int>(rulers.size()) ? rulers[static_cast<size_t>(n)] : "");
  }
  return CrLf(lines);
}

// A game of two players: DAVE (Blaze) rules land 1, BOB (Ghost) land 2.
void TwoPlayers(DoorHarness& h) {
  h.WriteFile("lands.dat", Lands(2, {"Blaze", "Ghost"}));
  h.WriteFile("list.dat", CrLf({"DAVE", "BOB"}));
  h.WriteFile("newday.dat", "a day\r\n");
  h.WritePlayer("DAVE", "Blaze", "land1", 2, 12000);
  h.WritePlayer("BOB", "Ghost", "land2", 1, 500);
}

// Every file of the game folder and its content.
std::map<std::string, std::string> Folder(const DoorHarness& h) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(h.dir))
    files[e.path().filename().string()] = h.ReadFile(e.path().filename().string());
  return files;
}

TEST(Usage, HelpAndVersionGoToStandardOutputAndChangeNothing) {
  for (const char* ask : {"--help", "-h", "/?"}) {
    DoorHarness h;
    TwoPlayers(h);
    h.WriteFile("DOOR.SYS", DoorSys().Text());
    const auto before = Folder(h);
    EXPECT_EQ(h.RunCommand({ask}), 0) << ask;
    EXPECT_EQ(h.shellOut, UsageText()) << ask;
    EXPECT_EQ(h.shellErr, "") << ask;
    EXPECT_EQ(Folder(h), before) << ask;
  }
  DoorHarness h;
  EXPECT_EQ(h.RunCommand({"/N3", "--version"}), 0);
  EXPECT_EQ(h.shellOut, "Gravlok V1.0\n");
  EXPECT_TRUE(Folder(h).empty());
}

TEST(Usage, TheUsageNamesEverySwitchAndVariableOnALineOfItsOwn) {
  const std::string usage = UsageText();
  for (const char* word : {"/N<node>", "/P<path>", "/DEBUG", "/UTF8", "--players", "--remove NAME",
                           "--check", "--repair", "--new-game", "--yes", "--bulletin", "--help",
                           "--version", "FOSSIL", "LOCALTTY", "KV_DEBUG", "OUTBUFF", "RASEM"}) {
    EXPECT_NE(usage.find("\n  " + std::string(word) + " "), std::string::npos) << word;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << usage.substr(start, end - start);
  EXPECT_EQ(start, usage.size()) << "the last line has no line end";
}

TEST(Usage, SwitchesThatDoNotFitExitWithTwoAndChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"--frob"}, "unknown switch --frob"},
      {{"--players", "--frob"}, "unknown switch --frob"},
      {{"--remove"}, "--remove needs a NAME"},
      {{"--remove", "--check"}, "--remove needs a NAME"},
      {{"--players", "--check"}, "--players and --check are two commands"},
      {{"--repair"}, "--repair goes with --check"},
      {{"--players", "--repair"}, "--repair goes with --check"},
      {{"--check", "--yes"}, "--yes goes with --new-game"},
      {{"--players", "/N1"}, "unexpected argument /N1"},
  };
  for (const Case& c : cases) {
    DoorHarness h;
    TwoPlayers(h);
    const auto before = Folder(h);
    EXPECT_EQ(h.RunCommand(c.args), kCommandUsage) << c.said;
    EXPECT_EQ(h.shellOut, "") << c.said;
    EXPECT_EQ(h.shellErr.rfind("gravlok: " + c.said, 0), 0u) << h.shellErr;
    EXPECT_NE(h.shellErr.find("(gravlok --help lists the switches)"), std::string::npos) << c.said;
    EXPECT_EQ(Folder(h), before) << c.said;
  }
}

TEST(Usage, OnlyTheSysopsWordsMakeACommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"--players"}, {"/N1", "-h"}, {"/?"}, {"--x"}};
  const std::vector<std::vector<std::string>> calls = {{}, {"/N1", "/P/tmp"}, {"-x"}, {"/DEBUG"}};
  for (const bool command : {true, false}) {
    for (const auto& args : command ? commands : calls) {
      std::vector<std::string> store = {"gravlok"};
      store.insert(store.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& s : store) argv.push_back(s.data());
      EXPECT_EQ(IsSysopCommand(static_cast<int>(argv.size()), argv.data()), command)
          << (args.empty() ? "" : args[0]);
    }
  }
}

TEST(Players, EveryPlayerAsATable) {
  DoorHarness h;
  TwoPlayers(h);
  h.WriteFile("CARL.dat", "Zed\r\nland3\r\nmany\r\n");
  EXPECT_EQ(h.RunCommand({"--players"}), 0);
  EXPECT_EQ(
      h.shellOut,
      "Alias                 BBS name              Land                    Base   Money    Army\n"
      "Ghost                 BOB                   2 East                     1     500      21\n"
      "?                     CARL                  (its file cannot be read)\n"
      "Blaze                 DAVE                  1 North                    2   12000      21\n");
  EXPECT_EQ(h.shellErr, "");
}

TEST(Players, NoneYetAndNoGameFolder) {
  DoorHarness h;
  h.InstallKit();
  EXPECT_EQ(h.RunCommand({"--players"}), 0);
  EXPECT_EQ(h.shellOut, "No players yet.\n");

  DoorHarness empty;
  const std::vector<std::vector<std::string>> commands = {
      {"--players"}, {"--check"}, {"--bulletin"}, {"--new-game", "--yes"}, {"--remove", "DAVE"}};
  for (const auto& command : commands) {
    empty.shellErr.clear();
    EXPECT_EQ(empty.RunCommand(command), kCommandFailed) << command[0];
    EXPECT_EQ(
        empty.shellErr.rfind("gravlok: lands.dat is not here: run this in the game folder", 0), 0u)
        << empty.shellErr;
  }
  EXPECT_TRUE(Folder(empty).empty());
}

TEST(Remove, ByBbsNameOrAliasTakesHisFileHisLandAndHisListLine) {
  for (const char* name : {"BOB", "bob", "Ghost"}) {
    DoorHarness h;
    TwoPlayers(h);
    EXPECT_EQ(h.RunCommand({"--remove", name}), 0) << name;
    EXPECT_EQ(h.shellOut, "Removed BOB: his file, his line in list.dat, his rule of land 2 East.\n")
        << name;
    EXPECT_FALSE(h.Exists("BOB.dat")) << name;
    EXPECT_EQ(h.ReadFile("list.dat"), CrLf({"DAVE"})) << name;
    EXPECT_EQ(h.ReadFile("lands.dat"), Lands(1, {"Blaze"})) << name;
    EXPECT_TRUE(h.Exists("DAVE.dat")) << name;
    // The bulletin follows the change.
    EXPECT_NE(h.ReadFile("scores.txt").find("2 East"), std::string::npos) << name;
    EXPECT_EQ(h.ReadFile("scores.txt").find("Ghost"), std::string::npos) << name;
  }
}

TEST(Remove, APlayerWhoseLandIsAnothersKeepsThatRuler) {
  DoorHarness h;
  TwoPlayers(h);
  h.WritePlayer("EVE", "Eve", "land1");
  h.WriteFile("list.dat", CrLf({"DAVE", "BOB", "EVE", "eve"}));
  EXPECT_EQ(h.RunCommand({"--remove", "EVE"}), 0);
  EXPECT_EQ(h.shellOut, "Removed EVE: his file, his line in list.dat.\n");
  EXPECT_EQ(h.ReadFile("list.dat"), CrLf({"DAVE", "BOB"}));
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"Blaze", "Ghost"}));
}

TEST(Remove, NobodyOrTwoOfOneAliasChangesNothing) {
  DoorHarness h;
  TwoPlayers(h);
  h.WritePlayer("EVE", "Ghost", "land3");
  const auto before = Folder(h);
  EXPECT_EQ(h.RunCommand({"--remove", "Nobody"}), kCommandFailed);
  EXPECT_EQ(h.shellErr,
            "gravlok: no player Nobody: neither a BBS name nor an alias (see --players)\n");
  h.shellErr.clear();
  EXPECT_EQ(h.RunCommand({"--remove", "Ghost"}), kCommandFailed);
  EXPECT_EQ(h.shellErr,
            "gravlok: two players have the alias Ghost (BOB, EVE): give the BBS name\n");
  EXPECT_EQ(h.shellOut, "");
  EXPECT_EQ(Folder(h), before);
}

// A damaged game folder: what is done to a sound one of two players, what
// --check says of it, and the land table, the list and BOB's file that
// --check --repair leaves (empty: as they were).
struct DamageCase {
  const char* what;
  void (*damage)(DoorHarness&);
  Lines found;
  std::string lands, list, bob;
};

// BOB's file with another land.
std::string Bob(const std::string& land) {
  return CrLf({"Ghost", land, "1", "0", "0", "500", "t", "1", "0", "0", "0", "0", "0", "0", "BOB"});
}

const DamageCase kDamage[] = {
    {"a list line without a file",
     [](DoorHarness& h) {
       h.WriteFile("list.dat", CrLf({"DAVE", "CARL", "BOB", ""}));
     },
     {"list.dat line 2 names CARL, who has no player file",
      "list.dat line 4 names nobody, who has no player file"},
     "",
     CrLf({"DAVE", "BOB"}),
     ""},
    {"a list line twice and a file without one",
     [](DoorHarness& h) {
       h.WriteFile("list.dat", CrLf({"DAVE", "dave"}));
     },
     {"list.dat line 2 names dave a second time", "BOB.dat has no line in list.dat"},
     "",
     CrLf({"DAVE", "BOB"}),
     ""},
    {"an enrolment cut off after the player file",
     [](DoorHarness& h) { h.WriteFile("lands.dat", Lands(1, {"Blaze"})); },
     {"BOB.dat rules land 2, which lands.dat gives to nobody: Ghost is made its ruler",
      "the count in lands.dat is 1, its rulers are 2"},
     Lands(2, {"Blaze", "Ghost"}),
     "",
     ""},
    {"a land key changed by hand",
     [](DoorHarness& h) { h.WriteFile("BOB.dat", Bob("land1")); },
     {"BOB.dat rules land 1, which lands.dat gives to Blaze (DAVE): Ghost is given back land 2, "
      "which lands.dat gives him"},
     "",
     "",
     Bob("land2")},
    {"two files claiming one land",
     [](DoorHarness& h) {
       h.WriteFile("BOB.dat", Bob("land1"));
       h.WriteFile("lands.dat", Lands(1, {"Blaze"}));
     },
     {"BOB.dat rules land 1, which lands.dat gives to Blaze (DAVE): Ghost is given the free land 2",
      "the count in lands.dat is 1, its rulers are 2"},
     Lands(2, {"Blaze", "Ghost"}),
     "",
     Bob("land2")},
    {"a ruler whose file was deleted by hand",
     [](DoorHarness& h) {
       RemoveFile(h.dir + "BOB.dat");
       h.WriteFile("list.dat", CrLf({"DAVE"}));
     },
     {"land 2's ruler Ghost has no player file for it",
      "the count in lands.dat is 2, its rulers are 1"},
     Lands(1, {"Blaze"}),
     "",
     ""},
    {"a count that disagrees with the rulers",
     [](DoorHarness& h) {
       h.WriteFile("lands.dat", Lands(5, {"Blaze", "Ghost"}));
     },
     {"the count in lands.dat is 5, its rulers are 2"},
     Lands(2, {"Blaze", "Ghost"}),
     "",
     ""},
    {"a temporary file a killed program left",
     [](DoorHarness& h) {
       h.WriteFile(".BOB.dat.tmp999999999", "Gho");
       h.WriteFile(".ERROR001.ERR.new999999998", "Error");
       // A running program's own is not left over.
       h.WriteFile(".list.dat.tmp" + std::to_string(::getppid()), "DA");
     },
     {"a left-over temporary file .BOB.dat.tmp999999999",
      "a left-over temporary file .ERROR001.ERR.new999999998"},
     "",
     "",
     ""},
};

// The sound folder of two players, damaged as the case says; the folder as
// it then is.
std::map<std::string, std::string> Damaged(DoorHarness& h, const DamageCase& c) {
  TwoPlayers(h);
  c.damage(h);
  return Folder(h);
}

// What a check says of the case's findings: each after the prefix, a line each.
std::string Said(const char* prefix, const DamageCase& c) {
  std::string said;
  for (const std::string& line : c.found) said += prefix + line + "\n";
  return said;
}

TEST(Check, FindsWhatACrashOrAHandEditLeftAndChangesNothing) {
  for (const DamageCase& c : kDamage) {
    DoorHarness h;
    const auto before = Damaged(h, c);
    EXPECT_EQ(h.RunCommand({"--check"}), kCommandFound) << c.what;
    EXPECT_EQ(h.shellOut, Said("found: ", c)) << c.what;
    EXPECT_EQ(Folder(h), before) << c.what;
  }
}

TEST(Check, RepairMendsAllOfItAndSaysWhatItChanged) {
  for (const DamageCase& c : kDamage) {
    DoorHarness h;
    const auto before = Damaged(h, c);
    EXPECT_EQ(h.RunCommand({"--check", "--repair"}), 0) << c.what;
    EXPECT_EQ(h.shellOut, Said("mended: ", c)) << c.what;
    EXPECT_EQ(h.shellErr, "") << c.what;
    EXPECT_EQ(h.ReadFile("lands.dat"), c.lands.empty() ? before.at("lands.dat") : c.lands)
        << c.what;
    EXPECT_EQ(h.ReadFile("list.dat"), c.list.empty() ? before.at("list.dat") : c.list) << c.what;
    const std::string bob = before.count("BOB.dat") != 0 ? before.at("BOB.dat") : "";
    EXPECT_EQ(h.Exists("BOB.dat") ? h.ReadFile("BOB.dat") : "", c.bob.empty() ? bob : c.bob)
        << c.what;
    for (const auto& [name, content] : Folder(h))
      if (name.find(".tmp999") != std::string::npos || name.find(".new999") != std::string::npos)
        ADD_FAILURE() << c.what << ": " << name << " is still there";
    const std::string live = ".list.dat.tmp" + std::to_string(::getppid());
    EXPECT_EQ(h.Exists(live), before.count(live) != 0) << c.what;

    h.shellOut.clear();
    EXPECT_EQ(h.RunCommand({"--check"}), 0) << c.what;
    EXPECT_EQ(h.shellOut, "Nothing to mend.\n") << c.what;
  }
}

TEST(Check, ASoundFolderHasNothingToMend) {
  DoorHarness h;
  TwoPlayers(h);
  const auto before = Folder(h);
  EXPECT_EQ(h.RunCommand({"--check"}), 0);
  EXPECT_EQ(h.shellOut, "Nothing to mend.\n");
  EXPECT_EQ(h.RunCommand({"--check", "--repair"}), 0);
  EXPECT_EQ(Folder(h), before);
}

TEST(Check, WhatCannotBeMendedIsLeftAloneAndSaid) {
  DoorHarness h;
  TwoPlayers(h);
  // A file that cannot be read may be the ruler's: his land keeps its ruler.
  h.WriteFile("BOB.dat", CrLf({"Ghost", "land2", "lots"}));
  const std::string unreadable =
      "BOB.dat cannot be read (a number line holds no number): mend it by hand or remove the "
      "player";
  EXPECT_EQ(h.RunCommand({"--check", "--repair"}), kCommandFound);
  EXPECT_EQ(h.shellOut, "left alone: " + unreadable + "\n");
  EXPECT_EQ(h.ReadFile("lands.dat"), Lands(2, {"Blaze", "Ghost"}));

  DoorHarness full;
  TwoPlayers(full);
  // Every land is ruled by a file of its own: BOB's claim of land 1 finds none free.
  full.WriteFile("lands.dat", Lands(5, {"Blaze", "F", "C", "D", "E"}));
  for (const char* name : {"F", "C", "D", "E"})
    full.WritePlayer(name, name, "land" + std::to_string(name[0] == 'F' ? 2 : name[0] - 'C' + 3));
  full.WriteFile("list.dat", CrLf({"DAVE", "BOB", "F", "C", "D", "E"}));
  full.WriteFile("BOB.dat", Bob("land1"));
  EXPECT_EQ(full.RunCommand({"--check", "--repair"}), kCommandFound);
  EXPECT_EQ(
      full.shellOut,
      "left alone: BOB.dat rules land 1, which lands.dat gives to Blaze (DAVE) and no land is "
      "free: mend it by hand\n");
  EXPECT_EQ(full.ReadFile("BOB.dat"), Bob("land1"));

  DoorHarness lands;
  TwoPlayers(lands);
  lands.WriteFile("lands.dat", "two\r\n");
  EXPECT_EQ(lands.RunCommand({"--check", "--repair"}), kCommandFound);
  EXPECT_EQ(lands.shellOut, "left alone: lands.dat cannot be read (its first line is no number)\n");
  EXPECT_EQ(lands.ReadFile("lands.dat"), "two\r\n");
}

TEST(NewGame, StartsAfreshFromTheKitKeepingTheScreens) {
  DoorHarness h;
  h.InstallKit();
  TwoPlayers(h);
  h.WriteFile("welcome.ans", "OUR OWN WELCOME\r\n");
  EXPECT_EQ(h.RunCommand({"--new-game", "--yes"}), 0);
  EXPECT_EQ(h.shellErr, "");
  EXPECT_NE(h.shellOut.find("A new game: 2 player files removed"), std::string::npos) << h.shellOut;
  EXPECT_FALSE(h.Exists("DAVE.dat"));
  EXPECT_FALSE(h.Exists("BOB.dat"));
  DoorHarness kit;
  kit.InstallKit();
  for (const char* file : {"lands.dat", "list.dat", "newday.dat", "base1.ans", "store.ans"})
    EXPECT_EQ(h.ReadFile(file), kit.ReadFile(file)) << file;
  EXPECT_EQ(h.ReadFile("welcome.ans"), "OUR OWN WELCOME\r\n");
  EXPECT_NE(h.ReadFile("scores.txt").find("(no ruler)"), std::string::npos);
}

TEST(NewGame, AsksFirstAndOnlyYesGoesOn) {
  for (const std::vector<std::string>& typed :
       std::vector<std::vector<std::string>>{{}, {"no"}, {"y"}, {""}}) {
    DoorHarness h;
    h.InstallKit();
    TwoPlayers(h);
    const auto before = Folder(h);
    h.shellTyped = typed;
    EXPECT_EQ(h.RunCommand({"--new-game"}), kCommandFound);
    EXPECT_NE(h.shellOut.find("removes 2 player files"), std::string::npos) << h.shellOut;
    EXPECT_NE(h.shellOut.find("Type yes to go on: Nothing changed.\n"), std::string::npos)
        << h.shellOut;
    EXPECT_EQ(Folder(h), before);
  }
  DoorHarness h;
  h.InstallKit();
  TwoPlayers(h);
  h.shellTyped = {"Yes "};
  EXPECT_EQ(h.RunCommand({"--new-game"}), 0);
  EXPECT_FALSE(h.Exists("DAVE.dat"));
}

// While a node plays, a new game changes nothing, and a player in play is
// not removed; another player is.
TEST(NewGame, RefusedWhileANodePlays) {
  DoorHarness h;
  h.InstallKit();
  TwoPlayers(h);
  const auto before = Folder(h);
  {
    OtherNode node(h, "BOB");
    ASSERT_TRUE(node.held);
    EXPECT_EQ(h.RunCommand({"--new-game", "--yes"}), kCommandFailed);
    EXPECT_NE(h.shellErr.find("a node plays the game now: nothing changed"), std::string::npos)
        << h.shellErr;
    auto now = Folder(h);
    now.erase("inplay.lck");
    auto was = before;
    was.erase("inplay.lck");
    EXPECT_EQ(now, was);
    EXPECT_EQ(h.RunCommand({"--remove", "Ghost"}), kCommandFailed);
    EXPECT_NE(h.shellErr.find("BOB plays on a node now: nothing changed"), std::string::npos)
        << h.shellErr;
    EXPECT_TRUE(h.Exists("BOB.dat"));
    EXPECT_EQ(h.RunCommand({"--remove", "DAVE"}), 0) << h.shellErr;
    EXPECT_FALSE(h.Exists("DAVE.dat"));
  }
  // The node gone, the game starts afresh, and the command held no player after it.
  EXPECT_EQ(h.RunCommand({"--new-game", "--yes"}), 0) << h.shellErr;
  EXPECT_FALSE(h.Exists("BOB.dat"));
  OtherNode later(h, "BOB");
  EXPECT_TRUE(later.held);
}

TEST(Bulletin, OnDemandBothFilesEachReplacedWhole) {
  DoorHarness h;
  TwoPlayers(h);
  std::vector<std::string> replaced;
  static std::vector<std::string>* seen;
  seen = &replaced;
  BeforeReplaceHook = [](const std::string& temp) {
    seen->push_back(fs::path(temp).filename().string());
  };
  const int code = h.RunCommand({"--bulletin"});
  BeforeReplaceHook = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(h.shellOut, "Wrote scores.ans and scores.txt.\n");
  const std::string pid = std::to_string(::getpid());
  // Each temporary name ends in a dot and 16 random hexadecimal digits.
  for (std::string& name : replaced) {
    const std::string random = name.substr(name.rfind('.') + 1);
    EXPECT_EQ(random.size(), 16u) << name;
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    name.erase(name.rfind('.'));
  }
  EXPECT_EQ(replaced, (std::vector<std::string>{".scores.ans.tmp" + pid, ".scores.txt.tmp" + pid}));
  EXPECT_EQ(h.ReadFile("scores.txt"),
            CrLf({"", "  The Realms of Gravlok", "",
                  "  Land                    Ruler                 Base Level  Army Strength",
                  "  ----------------------  --------------------  ----------  -------------",
                  "  1 North                 Blaze                          2             21",
                  "  2 East                  Ghost                          1             21",
                  "  3 South                 (no ruler)                     -              -",
                  "  4 West                  (no ruler)                     -              -",
                  "  5 Mid                   (no ruler)                     -              -"}));
}

}  // namespace
