// Enrolment of a new player: the one-word check, the alias, the claim of a
// land, then the new player file, the land table and the player list.
#include "game/enrol.h"

#include <string>

#include "door/door.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"

namespace {

constexpr uint8_t kLandColours[5] = {9, 10, 11, 12, 14};
// What the land table shows for a land without a ruler.
constexpr const char* kUnowned = "Unowned";

// What became of a claim once the land table was read again under its lock.
enum class Claim { Secured, Taken, Full, Playing, AliasInUse };

// An alias as a caller reads it in the land table: the blanks around it
// left out, letter case ignored.
std::string AliasAsRead(const std::string& alias) {
  const auto blank = [](char c) { return c == ' ' || Byte(c) == 0xFF; };
  size_t from = 0, to = alias.size();
  while (from < to && blank(alias[from])) ++from;
  while (to > from && blank(alias[to - 1])) --to;
  return UpperText(alias.substr(from, to - from));
}

// Whether an alias would read as an empty land's word or as another ruler's alias.
bool AliasInUse(const std::string& alias, const LandTable& table) {
  const std::string read = AliasAsRead(alias);
  if (read == AliasAsRead(kUnowned)) return true;
  for (const Text& ruler : table.LandRuler)
    if (!ruler.empty() && AliasAsRead(ruler) == read) return true;
  return false;
}

// Tell the caller that his alias cannot be told from another ruler's or
// from an empty land.
void SayAliasInUse() {
  WriteLine(0, 15, 0, "Sorry! That Alias Is Already In Use!");
  Pause(2000);
}

// End the call: the game already has five players.
[[noreturn]] void RefuseFullGame() {
  ClearScreen();
  WriteLine(0, 15, 0, "Sorry! There are already 5 players playing! Try Again Later!");
  Pause(3000);
  Terminate(kTermNormal);
}

// Tell a caller who has a player file that he plays already; the question
// comes again.
void SayAlreadyPlaying() {
  ClearScreen();
  WriteLine(0, 15, 0, "You Are Already Playing Gravlok! Enter \"y\" At The Question....");
  Pause(3000);
}

// Tell the caller that another player rules the land.
void SayClaimed(const LandTable& table, int n) {
  WriteLine(0, 15, 0, "Sorry! " + table.LandRuler[n] + " has already claimed that land!");
  Pause(2000);
}

// Whether every land of the table has a ruler.
bool NoLandFree(const LandTable& table) {
  for (const Text& ruler : table.LandRuler)
    if (ruler.empty()) return false;
  return true;
}

// The claim loop: the land table until the caller picks a free land.
// Returns its index (0 to 4). A table without a free land ends the call as
// a full game does.
int ChooseLand(const LandTable& table) {
  for (;;) {
    if (NoLandFree(table)) RefuseFullGame();
    ShowLandTable(table);
    WriteLine(0, 0, 0, "");
    WriteLine(0, 0, 0, "");
    WriteLine(0, 5, 0, "Rule Which Land?: (1-5)");
    const char key = GetKey();
    ClearScreen();
    // Any key but "1" to "5" shows the land table again.
    if (key < '1' || key > '5') continue;
    const int n = key - '1';
    if (!table.LandRuler[n].empty()) {
      SayClaimed(table, n);
      continue;
    }
    const char* confirm =
        n < 4 ? "Ok! You Now Are The Ruler Of: " : "Ok! You now Are The Ruler Of: ";
    WriteLine(0, 3, 0, confirm + table.LandName[n]);
    Pause(2000);
    Game.LandOwned[n] = true;
    return n;
  }
}

// Secure land n: under the lock the table is read again; for a land still
// free in a game not yet full, the new player file is written, then the
// table with its new ruler, then the caller's list line. An end between two
// of them leaves a player file whose land CompleteEnrolment records, never
// a land or a list line without a player. table is left as read under the lock.
Claim SecureLand(LandTable& table, int n, const PlayerRecord& newPlayer) {
  LandLock lock;
  ReadLandTable(table);
  // Read before anything is written (a missing list ends the call here); a
  // line an earlier call left is not added twice.
  const bool listed = PlayerListed(UserName());
  if (PlayerFileExists(UserName())) return Claim::Playing;
  // A full game first: a caller who lost the last land has none to go back to.
  if (table.PlayerCount == 5 || NoLandFree(table)) return Claim::Full;
  if (!table.LandRuler[n].empty()) return Claim::Taken;
  // Another node's new ruler may have taken the alias since it was typed.
  if (AliasInUse(newPlayer.Alias, table)) return Claim::AliasInUse;
  SavePlayer(UserName(), newPlayer);
  table.PlayerCount = Add16(table.PlayerCount, 1);
  table.LandRuler[n] = newPlayer.Alias;
  WriteLandTable(table);
  if (!listed) AppendPlayerList(UserName());
  return Claim::Secured;
}

// The record a new player starts with.
PlayerRecord NewPlayer(int n) {
  PlayerRecord rec;
  rec.Alias = Game.Player.Alias;
  rec.LandKey = "land" + NumberText(n + 1);
  rec.BaseLevel = 1;
  rec.BasePoints = 0;
  rec.DaysSurvived = 0;
  rec.Money = 10000;
  rec.GiftFlag = 't';
  rec.TxRobots = 1;
  rec.CallerName = UserName().str();
  return rec;
}

// The alias, typed behind its prompt (on row 3 of the local screen for the
// first prompt, else on the row written last): printable characters only,
// since every caller who looks at the lands is shown it; asked again while
// it is empty or blank, which would leave the land looking unowned, or
// while it reads as an empty land's word or another ruler's alias.
std::string AskAlias(bool first) {
  const char* prompt = "What would you like for an alias?:";
  WriteLine(0, 13, 0, prompt);
  LocalCursorTo(36, first ? 3 : LocalCursorRow() - 1);
  for (;;) {
    std::string alias = InputLine("", kInputPrintable, 20);
    if (alias.find_first_not_of(' ') != std::string::npos) {
      LandTable table;
      ReadLandTable(table);
      if (!AliasInUse(alias, table)) return alias;
      SayAliasInUse();
    }
    WriteLine(0, 13, 0, prompt);
    LocalCursorTo(36, LocalCursorRow() - 1);
  }
}

}  // namespace

// The lands and their owners; on the local screen the owners stand in
// column 23 beside their lands.
void ShowLandTable(const LandTable& table) {
  ClearScreen();
  WriteLine(0, 3, 0, "Lands Of War:         Owned By:");
  WriteLine(0, 0, 0, "");
  for (int n = 0; n < 5; ++n)
    WriteLine(0, kLandColours[n], 0, NumberText(n + 1) + ": " + table.LandName[n]);
  for (int n = 0; n < 5; ++n) {
    LocalCursorTo(23, 3 + n);
    if (table.LandRuler[n].empty())
      WriteLine(0, 4, 0, kUnowned);
    else
      WriteLine(0, 8, 0, table.LandRuler[n]);
  }
}

// Enrol the caller as a new player; returns to the question afterwards. A
// caller who has a player file is not enrolled again: that would write a
// fresh player over his.
void EnrolPlayer() {
  if (PlayerFileExists(UserName())) {
    SayAlreadyPlaying();
    return;
  }
  WriteLine(0, 3, 0, "Is your BBS user-name 1 word? (y/n)");
  if (GetKey() == 'n') {
    ClearScreen();
    WriteLine(0, 15, 0, "Sorry But Your BBS User-Name MUST Be One Word!");
    WriteLine(0, 14, 0, "Please Fix This And Try Again!");
    Pause(3000);
    Terminate(kTermNormal);
  }
  Game.Player.Alias = AskAlias(/*first=*/true);

  RequirePlainUserName();
  LandTable table;
  ReadLandTable(table);
  if (table.PlayerCount == 5) RefuseFullGame();

  for (;;) {
    const int n = ChooseLand(table);
    ClearScreen();
    // Foreground 26 is light green (10) with blink (16).
    WriteLine(0, 10, 1, "WRITING USER FILE!!");
    Pause(2000);
    const Claim claim = SecureLand(table, n, NewPlayer(n));
    if (claim == Claim::Secured) break;
    Game.LandOwned[n] = false;
    if (claim == Claim::Full) RefuseFullGame();
    if (claim == Claim::Playing) {
      SayAlreadyPlaying();
      return;
    }
    ClearScreen();
    if (claim == Claim::AliasInUse) {
      SayAliasInUse();
      Game.Player.Alias = AskAlias(/*first=*/false);
      continue;
    }
    // Another node claimed the land in the meantime.
    SayClaimed(table, n);
  }

  ClearScreen();
  WriteLine(0, 11, 0, "Enter \"y\" At The Next Question....");
  Pause(3000);
}

// Record the land of a player whose file names a land whose ruler line is
// empty (his enrolment ended before the land table was written), and his
// list line when it is missing, under the land table's lock.
void CompleteEnrolment(const PlayerRecord& rec) {
  const int n = LandOfKey(rec.LandKey);
  // A folder without the land table or the list has no enrolment to finish.
  if (n < 0 || !EnrolmentFilesExist()) return;
  LandTable table;
  ReadLandTable(table);
  const auto done = [&] {
    return !table.LandRuler[n].empty() &&
           (table.LandRuler[n].str() != rec.Alias.str() || PlayerListed(UserName()));
  };
  if (done()) return;
  LandLock lock;
  ReadLandTable(table);
  if (done()) return;
  if (table.LandRuler[n].empty()) {
    table.LandRuler[n] = rec.Alias;
    if (table.PlayerCount < 5) table.PlayerCount = Add16(table.PlayerCount, 1);
    WriteLandTable(table);
  }
  if (!PlayerListed(UserName())) AppendPlayerList(UserName());
}
