// The local ANSI interpreter: applies the escape sequences the caller is sent
// to the local screen.
#pragma once
#include <cstdint>
#include <string_view>

// The interpreter's variables.
struct AnsiVars {
  uint8_t AnsiFore = 0;
  uint8_t AnsiBack = 0;
  bool AnsiBold = false;
  bool AnsiBlink = false;
  // The position stored by "s"; the top left until the first "s".
  int savedCol = 1;
  int savedRow = 1;
};

// sequence: without its ESC, "[" + parameters + final letter.
void AnsiInterpret(std::string_view sequence);
void AnsiReset();
// The local mirror of SendString: the text on the local screen, its escape
// sequences through the interpreter.
void LocalMirror(std::string_view text);

void LoadAnsiState();
