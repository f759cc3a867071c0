// The parser half of the local ANSI interpreter: an escape sequence the
// caller is sent, read into the command the local screen acts on.
#pragma once
#include <cstddef>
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

// The value of the leading decimal digits of a text of up to two characters.
inline int AnsiNumber(std::string_view text) {
  int v = 0;
  for (std::size_t i = 0; i < text.size() && i < 2; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// Each colour parameter of an "m" sequence (without its ESC) in its order:
// one after the "[" and after each ";", at most kMaxColorParams.
template <typename F>
void ForEachColorParam(std::string_view seq, F&& f) {
  int count = 0;
  for (std::size_t i = 0; i < seq.size() && count < kMaxColorParams; ++i) {
    if (i != 0 && seq[i] != ';') continue;
    f(AnsiNumber(seq.substr(i + 1, 2)));
    ++count;
  }
}

// Read one escape sequence, without its ESC: "[" + parameters + final letter.
AnsiCommand ParseAnsi(std::string_view sequence);
