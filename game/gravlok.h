// The game's start-up, question loop and main menu.
#pragma once
#include "game/battle.h"
#include "game/gamefiles.h"
#include "game/random.h"

// Every variable of the game, each with its start value; a reset is one
// assignment.
struct GameVars : GameFilesVars, RandomVars, BattleVars {
  // The caller's record for the whole call.
  PlayerRecord Player;
  // The caller's record as his file held it when it was loaded, with the
  // changes saved since (a battle's losses): what "g" saves is the difference.
  PlayerRecord PlayerAtLoad;
};
extern GameVars Game;

// The program's name and version.
inline constexpr const char* kProgramName = "Gravlok V1.0";

// The game's main routine.
void GravlokMain();
// The door program: the door layer's start-up, then GravlokMain.
int GravlokProgram(int argc, char** argv);

// Move the local screen's cursor; nothing is sent to the caller.
void LocalCursorTo(int column, int row);
// One line in black-backed colour fore, without blink.
void Say(uint8_t fore, const std::string& text);
// The row of the local screen's cursor (from 1).
int LocalCursorRow();
void ChatHook();
void TimeHook();

// End the call (code 0, after a one-line message) when the caller's name
// cannot serve as a plain file name.
void RequirePlainUserName();

// Every variable of the game back to its value at program load.
void LoadGameState();
