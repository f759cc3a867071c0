// The attack menu and the battle.
#pragma once
#include <cstdint>

#include "door/door.h"

// The battle's variables.
struct BattleVars {
  char RealmChoice = 0;
  Text BattleTarget;
  int16_t BattleScore = 0;
  // Set when the call goes back from a realm choice or a battle to the main menu.
  bool LeaveAttackMenu = false;
};

struct PlayerRecord;
// The points one unit kind (0 to 6, unit order) gives its side for a count.
int16_t UnitPoints(int kind, int16_t count);
// The points of a whole army: the sum over the seven unit kinds.
int16_t ArmyPoints(const PlayerRecord& rec);
// The points a defender's base level takes off the score.
int16_t BaseLevelPoints(int16_t level);

void AttackMenu();
void ChooseRealm();
void Battle();

void LoadBattleState();
