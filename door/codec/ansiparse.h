// The parser half of the local ANSI interpreter: an escape sequence the
// caller is sent, read into the command the local screen acts on.
#pragma once
#include <cstdint>
#include <string_view>

// The most parameters of a colour sequence that are applied; any after the
// tenth are ignored.
inline constexpr int kMaxColorParams = 10;

// One escape sequence, read.
struct AnsiCommand {
  enum Kind : uint8_t { kNone, kColors, kClear, kClearToEol, kMove, kPosition, kSave, kRestore };
  Kind kind = kNone;
  // kMove: the direction ('A' up, 'B' down, 'C' right, 'D' left) and the places.
  char direction = 0;
  int count = 0;
  // kPosition: the row and the column.
  int row = 1;
  int col = 1;
  // kColors: the colour parameters in their order.
  int params[kMaxColorParams] = {};
  int paramCount = 0;
};

// Read one escape sequence, without its ESC: "[" + parameters + final letter.
AnsiCommand ParseAnsi(std::string_view sequence);
// The value of the leading decimal digits of a text of up to two characters.
int AnsiNumber(std::string_view text);
