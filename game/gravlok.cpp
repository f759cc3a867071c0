// The game's start-up, the welcome screen, the question loop and the main
// menu.
#include "game/gravlok.h"

#include <string>

#include "door/door.h"
#include "game/battle.h"
#include "game/bulletin.h"
#include "game/commands.h"
#include "game/enrol.h"

GameVars Game;

namespace {

// Clear the flags and show the welcome screen.
void Welcome() {
  Game.LandOwned.fill(false);
  ClearScreen();
  ShowAnsiFile("welcome.ans");
  Pause(6000);
  ClearScreen();
}

// Ask whether the caller has played before until the caller's record is
// loaded; "n" enrols a new player first.
void QuestionLoop() {
  for (;;) {
    ReadNewDayFile();
    ClearScreen();
    WriteLine(0, 2, 0, "Have you ever used Gravlok Before? (y/n)");
    const char key = GetKey();
    if (key == 'n') {
      EnrolPlayer();
      continue;
    }
    if (key == 'y') {
      ClearScreen();
      RequirePlainUserName();
      WriteLine(0, 15, 0, "If Gravlok Crashes It\"s Because Your File Was Not Found");
      WriteLine(0, 14, 0, "Or Your BBS USER NAME Was Not One Word...");
      Pause(3000);
      LoadPlayer(UserName(), Game.Player, /*own=*/true);
      Game.PlayerAtLoad = Game.Player;
      CompleteEnrolment(Game.Player);
      return;
    }
    // Any other key: the question is asked again, the new-day file read first.
  }
}

// End the call of a player who plays on another node now; nothing of his
// is read or written.
[[noreturn]] void RefuseSecondNode() {
  ClearScreen();
  WriteLine(0, 15, 0, "Sorry! You Are Already Playing Gravlok On Another Node! Try Again Later!");
  Pause(3000);
  Terminate(kTermNormal);
}

// Holds the caller's player in play for the call; released also when the
// program ends inside it. A name that cannot name a player file has no
// player to hold (the call is refused before any file is read).
struct PlayerInPlay {
  PlayerInPlay() {
    if (PlainFileName(UserName()) && !TakePlayer(UserName())) RefuseSecondNode();
  }
  ~PlayerInPlay() { ReleasePlayer(); }
  PlayerInPlay(const PlayerInPlay&) = delete;
  PlayerInPlay& operator=(const PlayerInPlay&) = delete;
};

// Save the call's changes of the caller's record and end the call.
[[noreturn]] void SaveAndQuit() {
  ShowStatusLine(false);
  ClearScreen();
  SavePlayerChanges(UserName(), Game.PlayerAtLoad, Game.Player);
  // The bulletin is the BBS's to show; a folder that cannot take it still
  // ends the call normally.
  static_cast<void>(WriteScoreBulletin());
  Terminate(kTermNormal);
}

// The main menu: the gift, the base screen, then one command per key.
[[noreturn]] void MainMenu() {
  for (;;) {
    ClearScreen();
    if (Game.Player.GiftFlag == 'f') {
      WriteLine(0, 9, 0, "The Current Warlord Has Presented $5000 Dollars As A Gift!");
      Pause(3000);
      Game.Player.Money = Add16(Game.Player.Money, kGiftDollars);
      Game.Player.GiftFlag = 't';
      ClearScreen();
    }
    if (Game.Player.BaseLevel >= 1 && Game.Player.BaseLevel <= 3)
      ShowAnsiFile("base" + NumberText(Game.Player.BaseLevel) + ".ans");
    switch (GetKey()) {
      case 'g': SaveAndQuit();
      case 'm': ShowMaps(); break;
      case 's': ShowStatus(); break;
      case 'u': UpgradeBase(); break;
      case 'b': Store(); break;
      case 'a': AttackMenu(); break;
      default: break;
    }
  }
}

}  // namespace

// Move the local screen's cursor; nothing is sent to the caller.
void LocalCursorTo(int column, int row) { LocalGotoXY(column, row); }

// One line in black-backed colour fore, without blink.
void Say(uint8_t fore, const std::string& text) { WriteLine(0, fore, 0, text); }

// The row of the local screen's cursor.
int LocalCursorRow() { return LocalWhereY(); }

// Alt-C on the local keyboard: the sysop's chat.
void ChatHook() {
  SysopHotkeysOn(false);
  SysopChat();
  SysopHotkeysOn(true);
}

// Ctrl-T: the caller's remaining minutes.
void TimeHook() {
  UserHotkeysOn(false);
  NewLine();
  WriteLine(0, 15, 0, "Time Remaining : " + NumberText(TimeLeft()) + " Minutes");
  UserHotkeysOn(true);
}

// End the call when the caller's name cannot serve as a file name.
void RequirePlainUserName() {
  if (PlainFileName(UserName())) return;
  WriteLine(0, 15, 0, "Sorry! Your BBS user-name can not be used as a file name.");
  Pause(3000);
  Terminate(kTermNormal);
}

// The game's main routine: the door set up for the game, then the game.
void GravlokMain() {
  // Before the drop file is read, so that a missing DOOR.SYS is logged.
  SetExitHook(Trapexit);
  ReadDropFile();
  SetNodeNumber("001");
  SetProgramName(kProgramName);
  SetSysopHotkey(std::string_view("\0\x2e", 2), ChatHook);
  SysopHotkeysOn(true);
  SetUserHotkey("\x14", TimeHook);
  UserHotkeysOn(true);
  SetExtendedInfo(false);
  if (!LocalMode()) {
    if (!OpenFossil()) {
      LocalPrint("\aFossil not installed\r\n");
      // No line to send the end's clear screen to.
      TerminateLocally(kTermNoLineDriver);
    }
    LocalPrint("Fossil Active\r\n");
  }
  SetColor(0, 15, 0);
  ShowStatusLine(true);
  DrawStatusLine();
  // One node at a time plays a player, from before his first file is read.
  const PlayerInPlay inPlay;
  Welcome();
  QuestionLoop();
  MainMenu();
}

// The door program.
int GravlokProgram(int argc, char** argv) {
  LoadGameState();
  return RunDoor(argc, argv, GravlokMain);
}

// The game's variables at program load.
void LoadGameState() {
  Game = {};
  UnlockLandTable();
  ReleasePlayer();
}
