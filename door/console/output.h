// Console output: every character the caller or the sysop sees, written to
// the caller's line and mirrored on the local screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "door/codec/cp437.h"
#include "door/base/doorvars.h"

// The console output's variables.
struct OutputVars {
  bool Snoop = true;    // the local screen mirrors the caller's output
  uint8_t CurBack = 0;  // current colour: the colour of the last write
  uint8_t CurFore = 15;
  uint8_t CurBlink = 0;
  // The sysop's status line as the console sees it, registered by the status
  // line (until then there is none): whether rows 24 and 25 of the local
  // screen are the status line's; keep the local cursor above them; draw the
  // status line again; show page n of it (the sysop's F1 to F10).
  bool (*StatusLineShown)() = [] { return false; };
  Hook KeepAboveStatusLineHook = NoHook;
  Hook DrawStatusLineHook = NoHook;
  void (*SelectStatusPageHook)(uint8_t page) = [](uint8_t) {};
};

void ClearScreen();
void SetColor(uint8_t back, uint8_t fore, uint8_t blink);
void WriteText(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void WriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void WriteColored(std::string_view text, std::string_view mode, uint8_t back, uint8_t fore,
                  uint8_t blink);
void SendString(std::string_view text);
void NewLine();
void EraseChar(char ch);
void CursorTo(int row, int column);
void LocalWrite(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void LocalWriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
std::string ColorCode(char f, char b);
// The colour sequence of SetColor, with its ESC.
std::string ColorSequence(uint8_t back, uint8_t fore, uint8_t blink);

// Register the console's hooks in the termination layer.
void RegisterConsoleHooks();
