// The game files: line formats, case-insensitive names, failures, the
// player list's appends, the land table's lock and the atomic rewrites.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/platform/exitchain.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// The names in the game folder.
std::set<std::string> Names(const DoorHarness& h) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(h.dir)) out.insert(e.path().filename().string());
  return out;
}

// The names in the game folder that are temporary files of a rewrite.
std::vector<std::string> TempNames(const DoorHarness& h) {
  std::vector<std::string> out;
  for (const auto& n : Names(h))
    if (n.find(".tmp") != std::string::npos) out.push_back(n);
  return out;
}

const std::vector<std::string> kOddRecord = {
    "Blaze Of Glory", "Land3 ", "4", "-100", "7", "-32768", "f",
    "32767",          "-2",     "3", "0",    "5", "6",      "-7",
    "Dave Smith"};

TEST(GameFilesPlayer, RoundTripKeepsEveryFieldAndWritesCrLf) {
  DoorHarness h;
  // Read with LF line ends; written back with CR LF, the land key as read.
  std::string lf;
  for (const auto& l : kOddRecord) lf += l + "\n";
  h.WriteFile("Dave.dat", lf);
  PlayerRecord rec;
  h.RunMain([&] {
    LoadPlayer("Dave", rec, false);
    SavePlayer("Dave", rec);
  });
  EXPECT_EQ(rec.Alias, "Blaze Of Glory");
  EXPECT_EQ(rec.LandKey, "Land3 ");
  EXPECT_EQ(rec.BaseLevel, 4);
  EXPECT_EQ(rec.BasePoints, -100);
  EXPECT_EQ(rec.Money, -32768);
  EXPECT_EQ(rec.GiftFlag, 'f');
  EXPECT_EQ(UnitCount(rec, 0), 32767);
  EXPECT_EQ(UnitCount(rec, 6), -7);
  EXPECT_EQ(rec.CallerName, "Dave Smith");
  EXPECT_EQ(h.ReadFile("Dave.dat"), CrLf(kOddRecord));
  EXPECT_TRUE(TempNames(h).empty());
}

TEST(GameFilesPlayer, LandKeySetsOnlyAnExactlyMatchingLand) {
  const std::pair<const char*, int> cases[] = {{"land1", 0},  {"land3", 2},   {"land5", 4},
                                               {"Land3", -1}, {"land3 ", -1}, {"land6", -1},
                                               {"", -1}};
  for (const auto& [key, land] : cases) {
    DoorHarness h;
    h.WritePlayer("Dave", "Blaze", key);
    PlayerRecord own, other;
    std::array<bool, 5> afterOwn{}, afterOther{};
    h.RunMain([&] {
      LoadGameState();
      LoadPlayer("Dave", other, false);
      afterOther = Game.LandOwned;
      LoadPlayer("Dave", own, true);
      afterOwn = Game.LandOwned;
    });
    std::array<bool, 5> want{};
    if (land >= 0) want[land] = true;
    EXPECT_EQ(afterOwn, want) << key;
    EXPECT_EQ(afterOther, (std::array<bool, 5>{})) << key;
  }
}

TEST(GameFilesPlayer, EmptyFileKeepsTheRecordAndShortFileLeavesFieldsEmpty) {
  DoorHarness h;
  h.WriteFile("Empty.dat", "");
  h.WriteFile("Short.dat", "Zed\r\nland2\r\n3\r\n");
  PlayerRecord kept;
  kept.Alias = "Before";
  kept.Money = 77;
  PlayerRecord shortRec;
  shortRec.CallerName = "Before";
  shortRec.Money = 77;
  h.RunMain([&] {
    LoadPlayer("Empty", kept, false);
    LoadPlayer("Short", shortRec, false);
  });
  EXPECT_EQ(kept.Alias, "Before");
  EXPECT_EQ(kept.Money, 77);
  EXPECT_EQ(shortRec.Alias, "Zed");
  EXPECT_EQ(shortRec.BaseLevel, 3);
  EXPECT_EQ(shortRec.Money, 0);
  EXPECT_EQ(shortRec.CallerName, "");
}

TEST(GameFilesNames, LetterCaseIsIgnoredWhenAFileExistsAndKeptWhenCreated) {
  DoorHarness h;
  h.WritePlayer("DAVE", "Shouty", "land2");
  h.WriteFile("LANDS.DAT",
              CrLf({"1", "North", "", "East", "Shouty", "South", "", "West", "", "Mid", ""}));
  PlayerRecord rec;
  LandTable table;
  h.RunMain([&] {
    LoadPlayer("Dave", rec, false);
    rec.Money = 5;
    SavePlayer("Dave", rec);
    SavePlayer("Newcomer", rec);
    ReadLandTable(table);
    table.PlayerCount = 2;
    WriteLandTable(table);
  });
  EXPECT_EQ(rec.Alias, "Shouty");
  EXPECT_EQ(table.LandRuler[1], "Shouty");
  // The existing files were replaced under their own names; a new file gets
  // the name as given.
  EXPECT_EQ(Names(h), (std::set<std::string>{"DAVE.dat", "LANDS.DAT", "Newcomer.dat"}));
  EXPECT_NE(h.ReadFile("DAVE.dat").find("\r\n5\r\n"), std::string::npos);
  EXPECT_EQ(h.ReadFile("LANDS.DAT").substr(0, 3), "2\r\n");
}

TEST(GameFilesNames, PlainFileNames) {
  // clang-format off
  const std::pair<std::string, bool> cases[] = {
      {"Dave", true},       {"Dave Smith", true}, {"...", true},     {".hidden", true},
      {"", false},          {".", false},         {"..", false},     {"a/b", false},
      {"a\\b", false},      {"c:x", false},       {"x\x01y", false}, {std::string("x\0y", 3), false},
      {"x\x1fy", false},    {"x\x7fy", false},    {"\xe9t\xe9", true},
      // The game's own files.
      {"lands", false},     {"LANDS", false},     {"List", false},   {"newDAY", false},
      {"land", true},       {"lists", true},      {"newday.dat", true}};
  // clang-format on
  for (const auto& [name, plain] : cases) EXPECT_EQ(PlainFileName(name), plain) << name;
}

TEST(GameFilesLands, NamesAreCutTo20AndWrittenBackThatWay) {
  DoorHarness h;
  const std::string longName = "The Endless Glass Sea";  // 21 characters
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  h.WriteFile("lands.dat", "3\n" + longName + "\nKing\n" + name25 + "\n\nC\n\nD\nDuke\nE\n");
  LandTable table;
  h.RunMain([&] {
    ReadLandTable(table);
    WriteLandTable(table);
  });
  EXPECT_EQ(table.PlayerCount, 3);
  EXPECT_EQ(table.LandName[0], longName.substr(0, 20));
  EXPECT_EQ(table.LandName[1], name25.substr(0, 20));
  EXPECT_EQ(h.ReadFile("lands.dat"),
            CrLf({"3", longName.substr(0, 20), "King", name25.substr(0, 20), "", "C", "", "D",
                  "Duke", "E", ""}));
}

TEST(GameFilesLands, EmptyTableFileKeepsTheTable) {
  DoorHarness h;
  h.WriteFile("lands.dat", "");
  LandTable table;
  table.PlayerCount = 4;
  table.LandName[2] = "Kept";
  h.RunMain([&] { ReadLandTable(table); });
  EXPECT_EQ(table.PlayerCount, 4);
  EXPECT_EQ(table.LandName[2], "Kept");
}

TEST(GameFilesList, FirstFiveEntriesAndOneLinePerAppend) {
  DoorHarness h;
  h.WriteFile("list.dat", "One\nTwo\r\nThree");  // the last line has no line end
  PlayerListEntries three, seven, empty;
  empty[0] = "Kept";
  h.RunMain([&] {
    ReadPlayerList(three);
    AppendPlayerList("Four");
    AppendPlayerList("Five");
    AppendPlayerList("Six");
    AppendPlayerList("Seven");
    ReadPlayerList(seven);
  });
  EXPECT_EQ(three[2], "Three");
  EXPECT_EQ(three[3], "");
  EXPECT_EQ(three[4], "");
  EXPECT_EQ(h.ReadFile("list.dat"), "One\nTwo\r\nThree\r\nFour\r\nFive\r\nSix\r\nSeven\r\n");
  EXPECT_EQ(seven[4], "Five");

  DoorHarness e;
  e.WriteFile("list.dat", "");
  e.RunMain([&] { ReadPlayerList(empty); });
  EXPECT_EQ(empty[0], "Kept");
}

// A list as an editor may leave it: a Ctrl-Z end mark at its end is dropped
// and a last line without its line end (CR counts as one) is ended, so the
// appended name is the next entry the reader finds.
TEST(GameFilesList, AppendMendsAnEditedListEnd) {
  struct Case {
    const char* before;
    const char* after;
    Lines entries;
  };
  const Case cases[] = {
      {"Ann\r\n\x1a", "Ann\r\nDave\r\n", {"Ann", "Dave", "", "", ""}},
      {"Ann\x1a\x1a", "Ann\r\nDave\r\n", {"Ann", "Dave", "", "", ""}},
      {"\x1a", "Dave\r\n", {"Dave", "", "", "", ""}},
      {"Ann\r", "Ann\rDave\r\n", {"Ann", "Dave", "", "", ""}},
      {"Ann\nBob\n", "Ann\nBob\nDave\r\n", {"Ann", "Bob", "Dave", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    DoorHarness h;
    h.WriteFile("list.dat", c.before);
    PlayerListEntries entries;
    EXPECT_EQ(0, h.RunMain([&] {
      AppendPlayerList("Dave");
      ReadPlayerList(entries);
    }));
    EXPECT_EQ(c.after, h.ReadFile("list.dat"));
    Lines got;
    for (const auto& e : entries) got.push_back(e.str());
    EXPECT_EQ(c.entries, got);
  }
}

// The fifteen lines of a player file with these values.
std::string PlayerText(const std::string& alias, int level, int points, int money, char gift,
                       const std::vector<int>& units) {
  Lines lines = {alias,
                 "land1",
                 std::to_string(level),
                 std::to_string(points),
                 "0",
                 std::to_string(money),
                 std::string(1, gift)};
  for (int u : units) lines.push_back(std::to_string(u));
  lines.push_back("Dave");
  return CrLf(lines);
}

// What another node writes into Dave.dat while this call runs.
std::function<void(PlayerRecord&)> otherNode;

// The other node's write, made just before this call's "g" takes the file's
// lock: read, changed, written back whole.
void OtherNodeWrites() {
  BeforeLockHook = nullptr;
  PlayerRecord rec;
  LoadPlayer("Dave", rec, false);
  otherNode(rec);
  SavePlayer("Dave", rec);
}

// A call's "g" adds its own changes to what the file holds by then, so a
// write of another node in the meantime stays (an online defender's "g"
// wrote his record from memory over the battle's losses: units 10 that
// the battle took to 6,5,10,6,9,6,10 were 10 again).
TEST(GameFilesSaves, TheChangesOfTwoNodesAddUp) {
  struct Case {
    const char* what;
    std::string before;                        // Dave.dat when the call loads it
    std::vector<std::string> keys;             // the call
    std::function<void(PlayerRecord&)> other;  // the other node's change
    std::string after;
  };
  const std::vector<int> tens(7, 10), nines(7, 9);
  const Case cases[] = {
      {"a battle while he buys a gas launcher",
       PlayerText("Blaze", 1, 0, 10000, 't', tens),
       {"y", "b", "7", "q", "g"},
       [](PlayerRecord& r) {
         const int16_t losses[kUnitKinds] = {4, 5, 0, 4, 1, 4, 0};
         for (int k = 0; k < kUnitKinds; ++k) UnitCount(r, k) = Sub16(UnitCount(r, k), losses[k]);
       },
       PlayerText("Blaze", 1, 0, 9700, 't', {6, 5, 10, 6, 9, 6, 11})},
      {"the gift while a battle takes a unit of each",
       PlayerText("Blaze", 1, 0, 10000, 'f', tens),
       {"y", "g"},
       [](PlayerRecord& r) {
         for (int k = 0; k < kUnitKinds; ++k) UnitCount(r, k) = Sub16(UnitCount(r, k), 1);
       },
       PlayerText("Blaze", 1, 0, 15000, 't', nines)},
      {"16-bit money wraps",
       PlayerText("Blaze", 1, 0, 30000, 'f', tens),
       {"y", "g"},
       [](PlayerRecord& r) { r.Money = Add16(r.Money, 100); },
       PlayerText("Blaze", 1, 0, -30436, 't', tens)},
      {"a text only where this call changed it",
       PlayerText("Blaze", 1, 0, 25000, 't', tens),
       {"y", "u", "y", "g"},
       [](PlayerRecord& r) {
         r.Alias = "Blaze II";
         r.Money = Add16(r.Money, 5);
       },
       PlayerText("Blaze II", 2, 1000, 5005, 't', tens)},
      // The same player's changes made elsewhere meanwhile count once, as one
      // call after the other would leave them (both upgrades were added: level
      // 3 and $-7233; level 4; the gift twice, $10100).
      {"the upgrade to level 2 bought elsewhere meanwhile",
       PlayerText("Blaze", 1, 0, 32767, 't', tens),
       {"y", "u", "y", "g"},
       [](PlayerRecord& r) {
         r.BaseLevel = 2;
         r.BasePoints = 1000;
         r.Money = 12767;
       },
       PlayerText("Blaze", 2, 1000, 12767, 't', tens)},
      {"the upgrade to level 3 bought elsewhere meanwhile",
       PlayerText("Blaze", 2, 1000, 30500, 't', tens),
       {"y", "u", "y", "g"},
       [](PlayerRecord& r) {
         r.BaseLevel = 3;
         r.BasePoints = 3000;
         r.Money = 500;
       },
       PlayerText("Blaze", 3, 3000, 500, 't', tens)},
      {"the gift paid elsewhere meanwhile, a gas launcher bought here",
       PlayerText("Blaze", 1, 0, 100, 'f', tens),
       {"y", "b", "7", "q", "g"},
       [](PlayerRecord& r) {
         r.GiftFlag = 't';
         r.Money = 5100;
       },
       PlayerText("Blaze", 1, 0, 4800, 't', {10, 10, 10, 10, 10, 10, 11})},
      {"the level changed elsewhere, no upgrade here",
       PlayerText("Blaze", 1, 0, 100, 't', tens),
       {"y", "g"},
       [](PlayerRecord& r) { r.BaseLevel = 2; },
       PlayerText("Blaze", 2, 0, 100, 't', tens)},
      {"nobody else writes",
       PlayerText("Blaze", 1, 0, 10000, 't', tens),
       {"y", "b", "7", "q", "g"},
       nullptr,
       PlayerText("Blaze", 1, 0, 9700, 't', {10, 10, 10, 10, 10, 10, 11})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorHarness h;
    DoorSys sys;
    sys.name = "Dave";
    h.WriteFile("DOOR.SYS", sys.Text());
    h.WriteFile("newday.dat", "");
    h.WriteFile("Dave.dat", c.before);
    for (const auto& k : c.keys) h.world.Caller(k, 10000);
    otherNode = c.other;
    BeforeLockHook = c.other ? OtherNodeWrites : nullptr;
    EXPECT_EQ(h.Run(), 0);
    EXPECT_EQ(BeforeLockHook, nullptr) << "the other node never wrote";
    BeforeLockHook = nullptr;
    EXPECT_EQ(h.ReadFile("Dave.dat"), c.after);
  }
}

// In a game file a Ctrl-Z is an ordinary character: texts keep it, a number
// line holding one is a bad number, and the lines after it are read (it
// ended the file: a money line "5^Z" loaded as 5 with every later field
// empty, and "g" saved that; in list.dat it hid every later realm).
TEST(GameFilesCtrlZ, AnOrdinaryCharacterInGameFiles) {
  const std::string aliasWithZ = CrLf({"Bl\x1aze", "land1", "1", "0", "0", "10000", "t", "1", "2",
                                       "3", "4", "5", "6", "7", "Dave"});
  const std::string moneyWithZ = CrLf(
      {"Blaze", "land1", "1", "0", "0", "5\x1a", "t", "1", "2", "3", "4", "5", "6", "7", "Dave"});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::function<std::string()> op;  // what was read
    int code;
    std::string read;
  };
  const Case cases[] = {
      {"a text keeps it, the later lines are read",
       {{"Dave.dat", aliasWithZ}},
       [] {
         PlayerRecord rec;
         LoadPlayer("Dave", rec, false);
         SavePlayer("Dave", rec);
         return rec.Alias.str() + "|" + NumberText(rec.GasLaunchers) + "|" + rec.CallerName.str();
       },
       0,
       "Bl\x1aze|7|Dave"},
      {"a number line holding one is a bad number",
       {{"Dave.dat", moneyWithZ}},
       [] {
         PlayerRecord rec;
         LoadPlayer("Dave", rec, false);
         return std::string("loaded");
       },
       106,
       ""},
      {"the list goes on after it",
       {{"list.dat", "Dave\r\n\x1a\r\nEve\r\n"}},
       [] {
         PlayerListEntries e;
         ReadPlayerList(e);
         return e[0].str() + "|" + e[1].str() + "|" + e[2].str();
       },
       0,
       "Dave|\x1a|Eve"},
      {"a land name keeps it",
       {{"lands.dat", CrLf({"1", "No\x1arth", "Rex", "East", ""})}},
       [] {
         LandTable t;
         ReadLandTable(t);
         return t.LandName[0].str() + "|" + t.LandRuler[0].str() + "|" + t.LandName[1].str();
       },
       0,
       "No\x1arth|Rex|East"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorHarness h;
    for (const auto& [name, content] : c.files) h.WriteFile(name, content);
    std::string read;
    EXPECT_EQ(h.RunMain([&] { read = c.op(); }), c.code);
    EXPECT_EQ(read, c.read);
    for (const auto& [name, content] : c.files) EXPECT_EQ(h.ReadFile(name), content) << name;
  }
}

// Each operation on a missing file, on a file whose name is a symbolic
// link, and a bad number line, ends the program with its run-time error. A
// name ending in "@" is a link to a file outside the game folder that holds
// the content ("": a link that dangles); nothing is read or written through
// it, and the error names it.
TEST(GameFilesFailures, MissingFilesAndBadNumbers) {
  struct Case {
    const char* what;
    std::function<void()> op;
    std::vector<std::pair<std::string, std::string>> files;
    int code;
  };
  PlayerRecord rec;
  LandTable table;
  PlayerListEntries entries;
  const Case cases[] = {
      {"newday", [] { ReadNewDayFile(); }, {}, 2},
      {"newday empty", [] { ReadNewDayFile(); }, {{"newday.dat", ""}}, 0},
      {"player", [&] { LoadPlayer("Dave", rec, true); }, {}, 2},
      {"list append", [] { AppendPlayerList("Dave"); }, {}, 2},
      {"list read", [&] { ReadPlayerList(entries); }, {}, 2},
      {"lands read", [&] { ReadLandTable(table); }, {}, 2},
      {"lands lock", [] { LockLandTable(); }, {}, 2},
      {"bad money",
       [&] { LoadPlayer("Dave", rec, true); },
       {{"Dave.dat", CrLf({"A", "land1", "1", "0", "0", "12x", "t"})}},
       106},
      {"bad count", [&] { ReadLandTable(table); }, {{"lands.dat", "five\r\n"}}, 106},
      {"count too big", [&] { ReadLandTable(table); }, {{"lands.dat", "32768\r\n"}}, 106},
      {"list is a folder", [] { AppendPlayerList("Dave"); }, {{"list.dat/", ""}}, 5},
      {"unplain player name", [&] { SavePlayer("../Dave", rec); }, {}, 3},
      {"newday at a link", [] { ReadNewDayFile(); }, {{"newday.dat@", "1\r\n"}}, 5},
      {"player at a link",
       [&] { LoadPlayer("Dave", rec, true); },
       {{"Dave.dat@", CrLf(kOddRecord)}},
       5},
      {"player at a dangling link", [&] { LoadPlayer("Dave", rec, true); }, {{"Dave.dat@", ""}}, 5},
      {"player saved at a link",
       [&] { SavePlayer("Dave", rec); },
       {{"Dave.dat@", CrLf(kOddRecord)}},
       5},
      {"player saved at a dangling link", [&] { SavePlayer("Dave", rec); }, {{"Dave.dat@", ""}}, 5},
      {"list appended at a link", [] { AppendPlayerList("Dave"); }, {{"list.dat@", "Sam\r\n"}}, 5},
      {"list appended at a dangling link",
       [] { AppendPlayerList("Dave"); },
       {{"list.dat@", ""}},
       5},
      {"list read at a link", [&] { ReadPlayerList(entries); }, {{"list.dat@", "Sam\r\n"}}, 5},
      {"lands read at a link", [&] { ReadLandTable(table); }, {{"lands.dat@", "0\r\n"}}, 5},
      {"lands locked at a link", [] { LockLandTable(); }, {{"lands.dat@", "0\r\n"}}, 5},
      {"lands written at a link", [&] { WriteLandTable(table); }, {{"lands.dat@", "0\r\n"}}, 5},
      {"lands written at a dangling link", [&] { WriteLandTable(table); }, {{"lands.dat@", ""}}, 5},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    OutsideFolder outside;
    std::string link;
    for (const auto& [name, content] : c.files) {
      if (name.back() == '/') {
        fs::create_directory(h.dir + name);
      } else if (name.back() == '@') {
        link = name.substr(0, name.size() - 1);
        outside.Plant(h, link,
                      content.empty() ? std::nullopt : std::optional<std::string>(content));
      } else {
        h.WriteFile(name, content);
      }
    }
    const auto before = Names(h);
    EXPECT_EQ(h.RunMain(c.op), c.code) << c.what;
    EXPECT_EQ(Names(h), before) << c.what;
    EXPECT_FALSE(LandTableLocked()) << c.what;
    EXPECT_TRUE(outside.Untouched()) << c.what;
    EXPECT_EQ(ErrorDetail, link.empty() ? "" : "Refused: " + link + " is a symbolic link")
        << c.what;
  }
}

// The lock follows the file: a waiter that locked the table file just
// replaced by a rename gives that lock up and locks the new file.
TEST(GameFilesLock, LockFollowsTheReplacedFile) {
  DoorHarness h;
  h.WriteFile("lands.dat", "0\r\n");
  const std::string path = h.dir + "lands.dat";
  int oldFd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(oldFd, 0);
  ASSERT_EQ(::flock(oldFd, LOCK_EX), 0);

  int opened[2], locked[2], done[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(oldFd);  // the parent's lock stays with the parent's open file
    static int openedFd, lockedFd, doneFd;
    openedFd = opened[1];
    lockedFd = locked[1];
    doneFd = done[0];
    BeforeLockHook = [] {
      BeforeLockHook = nullptr;
      char c = 'o';
      if (::write(openedFd, &c, 1) != 1) ::_exit(90);
    };
    int code = h.RunMain([] {
      LockLandTable();
      char c = 'l';
      if (::write(lockedFd, &c, 1) != 1) ::_exit(91);
      if (::read(doneFd, &c, 1) != 1) ::_exit(92);
      UnlockLandTable();
    });
    ::_exit(code);
  }
  char c;
  // The child has the old file open and is about to lock it: replace the
  // file, then let the old lock go.
  ASSERT_EQ(::read(opened[0], &c, 1), 1);
  h.WriteFile("lands.new", "1\r\n");
  ASSERT_EQ(::rename((h.dir + "lands.new").c_str(), path.c_str()), 0);
  ::close(oldFd);
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  int newFd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(newFd, 0);
  EXPECT_EQ(::flock(newFd, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  c = 'd';
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(::flock(newFd, LOCK_EX | LOCK_NB), 0);
  ::close(newFd);
}

// A writer killed after its temporary file is complete but before the
// rename leaves the old file as it was.
TEST(GameFilesAtomic, KillBeforeRenameLeavesTheOldFile) {
  struct Case {
    const char* file;
    std::string oldContent;
    std::function<void()> write;
    std::string newContent;
  };
  PlayerRecord rec;
  rec.Alias = "New";
  rec.LandKey = "land2";
  rec.Money = 999;
  LandTable table;
  table.PlayerCount = 3;
  const Case cases[] = {
      {"Dave.dat", CrLf(kOddRecord), [&] { SavePlayer("Dave", rec); },
       CrLf({"New", "land2", "0", "0", "0", "999", "", "0", "0", "0", "0", "0", "0", "0", ""})},
      {"lands.dat", CrLf({"2", "A", "x", "B", "y", "C", "", "D", "", "E", ""}),
       [&] { WriteLandTable(table); }, CrLf({"3", "", "", "", "", "", "", "", "", "", ""})},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    h.WriteFile(c.file, c.oldContent);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BeforeReplaceHook = [](const std::string&) { ::raise(SIGKILL); };
      h.RunMain(c.write);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.file;
    EXPECT_EQ(h.ReadFile(c.file), c.oldContent) << c.file;
    // The new content was complete in the temporary file beside it, whose
    // name ends in 16 random hexadecimal digits.
    const std::vector<std::string> temps = h.TempFilesOf(c.file, child);
    ASSERT_EQ(temps.size(), 1u) << c.file;
    const std::string random = temps[0].substr(temps[0].rfind('.') + 1);
    EXPECT_EQ(random.size(), 16u) << temps[0];
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << temps[0];
    EXPECT_EQ(h.ReadFile(temps[0]), c.newContent) << c.file;
    // The next save of the file removes what the killed one left (also a
    // name without the random part, as older versions made them); the
    // temporary files of a program still running stay.
    const std::string stale = std::string(".") + c.file + ".tmp" + std::to_string(child);
    const std::string live = std::string(".") + c.file + ".tmp1";
    const std::string liveRandom = live + ".0123456789abcdef";
    for (const std::string& name : {stale, live, liveRandom}) h.WriteFile(name, "left");
    EXPECT_EQ(h.RunMain(c.write), 0);
    EXPECT_EQ(h.ReadFile(c.file), c.newContent) << c.file;
    EXPECT_EQ(TempNames(h), (std::vector<std::string>{live, liveRandom})) << c.file;
  }
}

// Links planted at the names a rewrite's temporary file had before they
// held a random part are never written: the file is replaced beside them.
TEST(GameFilesAtomic, LinksAtGuessableTemporaryNamesAreNeverWritten) {
  struct Case {
    const char* file;
    std::function<void()> write;
    std::string start;  // of the file as written
  };
  PlayerRecord rec;
  rec.Alias = "New";
  LandTable table;
  table.PlayerCount = 3;
  const Case cases[] = {
      {"Dave.dat", [&] { SavePlayer("Dave", rec); }, "New\r\n"},
      {"lands.dat", [&] { WriteLandTable(table); }, "3\r\n\r\n"},
  };
  for (const auto& c : cases) {
    DoorHarness h;
    OutsideFolder outside;
    h.WriteFile(c.file, "old\r\n");
    const std::string guess = std::string(".") + c.file + ".tmp" + std::to_string(::getpid());
    outside.Plant(h, guess, "outside\r\n");
    outside.Plant(h, guess + ".0000000000000000", std::nullopt);
    EXPECT_EQ(h.RunMain(c.write), 0) << c.file;
    EXPECT_EQ(h.ReadFile(c.file).substr(0, c.start.size()), c.start) << c.file;
    EXPECT_FALSE(fs::is_symlink(h.dir + c.file)) << c.file;
    EXPECT_TRUE(outside.Untouched()) << c.file;
  }
}

// A writer killed at any moment of its saves leaves the file whole: either
// of the two records it writes by turns, never a short or empty file.
TEST(GameFilesAtomic, KillAtAnyMomentNeverTearsThePlayerFile) {
  DoorHarness h;
  PlayerRecord a, b;
  a.Alias = "Alpha";
  a.LandKey = "land1";
  a.Money = 10000;
  b.Alias = "A much longer alias so the two files differ in size";
  b.LandKey = "land2";
  b.Money = -5;
  std::set<std::string> whole;
  for (const auto* rec : {&a, &b}) {
    h.RunMain([&] { SavePlayer("Dave", *rec); });
    whole.insert(h.ReadFile("Dave.dat"));
  }
  ASSERT_EQ(whole.size(), 2u);
  for (int round = 1; round <= 25; ++round) {
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      static int savedFd;
      savedFd = saved[1];
      h.RunMain([&] {
        for (unsigned i = 0;; ++i) {
          SavePlayer("Dave", i % 2 ? b : a);
          char c = 's';
          if (::write(savedFd, &c, 1) != 1) ::_exit(93);
        }
      });
      ::_exit(0);
    }
    ::close(saved[1]);
    // Let the child finish a few saves, then kill it in the middle of the next.
    char c;
    for (int i = 0; i < round % 7 + 1; ++i) ASSERT_EQ(::read(saved[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(saved[0]);
    EXPECT_EQ(whole.count(h.ReadFile("Dave.dat")), 1u) << "round " << round;
  }
}

}  // namespace
