// Console output: every character the caller or the sysop sees, written to
// the caller's line and mirrored on the local screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// PC colour 0..7 to its ANSI colour digit.
extern const uint8_t PcToAnsi[8];

extern bool Snoop;          // the local screen mirrors the caller's output
extern uint8_t CurBack;     // current colour: the colour of the last write
extern uint8_t CurFore;
extern uint8_t CurBlink;

void ClearScreen();
void SetColor(uint8_t back, uint8_t fore, uint8_t blink);
void WriteText(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void WriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void WriteColored(std::string_view text, std::string_view mode, uint8_t back, uint8_t fore, uint8_t blink);
void SendString(std::string_view text);
void NewLine();
void EraseChar(char ch);
void CursorTo(int row, int column);
void LocalWrite(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void LocalWriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text);
void KeepAboveStatusLine();
std::string ColorCode(char f, char b);
// The colour sequence of SetColor, with its ESC.
std::string ColorSequence(uint8_t back, uint8_t fore, uint8_t blink);
// The local mirror of SendString: the text on the local screen, its escape
// sequences through the interpreter.
void LocalMirror(std::string_view text);

// Start values at program load.
void LoadOutputState();
