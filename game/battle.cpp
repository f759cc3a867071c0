// The attack menu, the choice of a realm and the battle.
#include "game/battle.h"

#include <cstdint>
#include <string>

#include "door/door.h"
#include "game/gamefiles.h"
#include "game/gravlok.h"
#include "game/random.h"

namespace {

// The points of one unit kind: below, at and above its mark, and the extra for 0.
struct PointsRow {
  int16_t below, at, above, mark, zeroExtra;
};

// clang-format off
const PointsRow kPoints[kUnitKinds] = {
    {3, 4, 5, 15, 0},   // TxRobots
    {2, 3, 3, 5, 0},    // ScarTanks
    {2, 3, 4, 5, 0},    // FighterJets
    {1, 0, 2, 15, 2},   // MissileLaunchers
    {1, 0, 2, 30, 2},   // MachineGuns
    {5, 10, 10, 10, 0}, // TrsRobots
    {1, 0, 3, 50, 2},   // GasLaunchers
};
// clang-format on

// Largest loss of each unit kind for the attacker: after a lost and after a won battle.
const uint16_t kLossLost[kUnitKinds] = {6, 9, 6, 7, 6, 5, 9};
const uint16_t kLossWon[kUnitKinds] = {4, 6, 3, 5, 4, 4, 3};

const char kErrorText[] = "Sorry! Gravlok Has Detected An Error!";

// The refusal of a battle that has no defender to fight.
void RefuseBattle() {
  ClearScreen();
  Say(15, kErrorText);
  Pause(3000);
  Game.LeaveAttackMenu = true;
}

// Whether the record holds no unit above 0.
bool WithoutArmy(const PlayerRecord& rec) {
  for (int kind = 0; kind < kUnitKinds; ++kind) {
    if (UnitCount(rec, kind) > 0) return false;
  }
  return true;
}

// The defender's losses: 0 to 5 from each count, in unit order.
void DefenderLosses(PlayerRecord& rec) {
  for (int kind = 0; kind < kUnitKinds; ++kind) {
    int16_t& count = UnitCount(rec, kind);
    count = Sub16(count, static_cast<int16_t>(Random(6)));
  }
}

// The attacker's losses: 0 to the table's maximum from each count, in unit
// order. They are saved at once, so that a hang-up cannot undo them; the
// call's other changes still wait for "g".
void AttackerLosses(const uint16_t (&maxLoss)[kUnitKinds]) {
  const PlayerRecord before = Game.Player;
  for (int kind = 0; kind < kUnitKinds; ++kind) {
    int16_t& count = UnitCount(Game.Player, kind);
    count = Sub16(count, static_cast<int16_t>(Random(static_cast<uint16_t>(maxLoss[kind] + 1))));
  }
  SavePlayerChanges(UserName(), before, Game.Player);
  AddChanges(Game.PlayerAtLoad, before, Game.Player);
}

}  // namespace

// The points one unit kind gives its side for a count.
int16_t UnitPoints(int kind, int16_t count) {
  const PointsRow& row = kPoints[kind];
  if (count < row.mark) {
    return count == 0 ? static_cast<int16_t>(row.below + row.zeroExtra) : row.below;
  }
  return count == row.mark ? row.at : row.above;
}

// The points of a whole army: the sum over the seven unit kinds.
int16_t ArmyPoints(const PlayerRecord& rec) {
  int16_t sum = 0;
  for (int kind = 0; kind < kUnitKinds; ++kind)
    sum = Add16(sum, UnitPoints(kind, UnitCount(rec, kind)));
  return sum;
}

// The points a defender's base level takes off the score.
int16_t BaseLevelPoints(int16_t level) {
  switch (level) {
    case 1: return 1;
    case 2: return 5;
    case 3: return 10;
    default: return 0;
  }
}

// The attack menu, shown again after every step until a battle or "3".
void AttackMenu() {
  Game.LeaveAttackMenu = false;
  ClearScreen();
  ShowAnsiFile("war.ans");
  Pause(4000);
  while (!Game.LeaveAttackMenu) {
    ClearScreen();
    Say(15, "Attack Menu");
    Say(14, "-----------");
    Say(13, "");
    Say(12, "1. Display The Realms");
    Say(11, "2. Attack Someone");
    Say(10, "3. Main Menu");
    const char key = GetKey();
    if (key == '3') return;
    if (key == '1') {
      ClearScreen();
      ShowAnsiFile("lands.dat");
      LocalCursorTo(1, 20);
      Say(14, "Hit [ANY KEY] To Continue...");
      GetKey();
    } else if (key == '2') {
      ChooseRealm();
    }
  }
}

// The choice of a realm to attack; a realm with a defender starts the battle.
void ChooseRealm() {
  ClearScreen();
  Say(15, "Which Realm? (1-5):");
  LocalCursorTo(20, 1);
  Game.RealmChoice = GetKey();
  PlayerListEntries entries;
  ReadPlayerList(entries);
  ClearScreen();
  if (Game.RealmChoice < '1' || Game.RealmChoice > '5') return;
  const int n = Game.RealmChoice - '0';
  const Text& entry = entries[n - 1];
  const std::string nobody = "No One Owns Land Group " + std::to_string(n) + "!";
  // The entry is a BBS name: the caller's own is his, whatever his alias.
  const bool own = SamePlayer(entry, UserName());
  // A list line whose player never got a file is an empty realm.
  const bool empty = entry.empty() || !PlayerFileExists(entry);
  // Realm 1 asks first whether the entry is empty, realms 2 to 5 whether it is the caller's.
  if (n == 1 && empty) {
    Say(15, nobody);
  } else if (own) {
    Say(15, "You OWN That Land!");
  } else if (empty) {
    Say(15, nobody);
  } else {
    Game.BattleTarget = entry.str();
    Battle();
    return;
  }
  Pause(2000);
}

// The battle against BattleTarget: score, outcome, losses on both sides.
void Battle() {
  Game.LeaveAttackMenu = true;
  PlayerListEntries entries;
  ReadPlayerList(entries);
  bool listed = false;
  for (const Text& entry : entries)
    listed = listed || (!entry.empty() && entry == Game.BattleTarget.str());
  if (Game.BattleTarget.empty() || !listed || !PlainFileName(Game.BattleTarget)) {
    RefuseBattle();
    return;
  }
  // An attacker without a single unit is sent back to the attack menu here,
  // once the target is known and before the defender's file is opened.
  if (WithoutArmy(Game.Player)) {
    ClearScreen();
    ShowAnsiFile("noarm.ans");
    Pause(4000);
    Game.LeaveAttackMenu = false;
    return;
  }
  PlayerRecord defender;
  LoadPlayer(Game.BattleTarget, defender, /*own=*/false);
  const PlayerRecord defenderAtLoad = defender;
  ClearScreen();
  Say(12, "The Battle Begins!");
  Pause(3000);

  Game.BattleScore = Add16(Game.BattleScore, ArmyPoints(Game.Player));
  Game.BattleScore = Sub16(Game.BattleScore, BaseLevelPoints(defender.BaseLevel));
  Game.BattleScore = Sub16(Game.BattleScore, ArmyPoints(defender));

  // A caller gone or out of time during the pause leaves before the draw:
  // nothing of this battle has happened yet.
  WatchCall();
  Randomize();
  const bool won = Game.BattleScore >= 23 ? Random(10) >= 3 : Random(5) >= 4;
  // Both sides' losses are drawn and saved before anything of the outcome is
  // shown, so that a hang-up or the time limit during the result counts the
  // battle as it was fought.
  DefenderLosses(defender);
  SavePlayerChanges(Game.BattleTarget, defenderAtLoad, defender);
  AttackerLosses(won ? kLossWon : kLossLost);
  ClearScreen();
  if (!won) {
    Say(15, "And The Result Is.....");
    Pause(2000);
    ClearScreen();
    ShowAnsiFile("loose.ans");
    Pause(3000);
    ClearScreen();
  } else {
    Say(15, "And The Result Is......");
    Pause(2000);
    ClearScreen();
    ShowAnsiFile("win.ans");
    Pause(3000);
  }
}

// The battle state as the program is loaded.
void LoadBattleState() {
  static_cast<BattleVars&>(Game) = {};
  LoadRandomState();
}
