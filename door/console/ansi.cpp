// The local ANSI interpreter: colours, cursor movement and clearing of the
// escape sequences the caller is sent, applied to the local screen.
#include "door/console/ansi.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/console/console.h"
#include "door/codec/cp437.h"
#include "door/platform/screen.h"


namespace {

// The most parameters of a colour sequence that are applied; any after the
// tenth are ignored.
constexpr int kMaxColorParams = 10;

// The two characters of seq from index i on (fewer at its end).
std::string_view TwoAt(std::string_view seq, std::size_t i) {
  if (i >= seq.size()) return {};
  return seq.substr(i, 2);
}

// Apply one colour parameter.
void ApplyColorParam(int v) {
  if (v >= 30 && v <= 37) {
    Console.AnsiFore = static_cast<uint8_t>((Console.AnsiBold ? 8 : 0) + PcToAnsi[v - 30]);  // the order is its own inverse
  } else if (v >= 40 && v <= 47) {
    Console.AnsiBack = PcToAnsi[v - 40];
  } else if (v == 0) {
    Console.AnsiBold = false;
    Console.AnsiBlink = false;
    Console.AnsiFore = 7;
    Console.AnsiBack = 0;
  } else if (v == 1) {
    Console.AnsiBold = true;
  } else if (v == 5) {
    Console.AnsiBlink = true;
  }
}

// "m": the colour parameters, then bold and blink, then the screen's colour.
void SetColors(std::string_view seq) {
  int params = 0;
  for (std::size_t i = 0; i < seq.size() && params < kMaxColorParams; ++i) {
    if (i != 0 && seq[i] != ';') continue;
    ApplyColorParam(AnsiNumber(TwoAt(seq, i + 1)));
    ++params;
  }
  if (Console.AnsiBold && Console.AnsiFore < 8) Console.AnsiFore += 8;
  if (Console.AnsiBlink && Console.AnsiFore < 16) Console.AnsiFore += 16;
  LocalScreen.attr = static_cast<uint8_t>((Console.AnsiFore >= 16 ? 0x80 : 0) | ((Console.AnsiBack & 7) << 4) |
                                          (Console.AnsiFore & 15));
}

// "A", "B", "C", "D": the cursor n places in one direction, unless that
// leaves the screen.
void MoveCursor(std::string_view seq, char letter) {
  int n = seq.size() >= 2 && seq[1] == letter ? 1 : AnsiNumber(TwoAt(seq, 1));
  int c = LocalScreen.col, r = LocalScreen.row;
  switch (letter) {
    case 'A': r -= n; break;
    case 'B': r += n; break;
    case 'C': c += n; break;
    default: c -= n; break;
  }
  LocalScreen.GotoXY(c, r);
}

// "H", "f": the cursor to row;column.
void PositionCursor(std::string_view seq) {
  int row = AnsiNumber(TwoAt(seq, 1));
  if (row == 0) row = 1;
  int col = 1;
  std::size_t semi = seq.find(';');
  if (semi != std::string_view::npos) col = AnsiNumber(TwoAt(seq, semi + 1));
  LocalScreen.GotoXY(col, row);
}

}  // namespace

// The value of the leading decimal digits of a text of up to two characters.
int AnsiNumber(std::string_view text) {
  int v = 0;
  for (std::size_t i = 0; i < text.size() && i < 2; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// Apply one escape sequence (without its ESC) to the local screen.
void AnsiInterpret(std::string_view sequence) {
  if (sequence.empty()) return;
  char last = sequence.back();
  switch (last) {
    case 'm':
      SetColors(sequence);
      break;
    case 'J':
      LocalScreen.Clear();
      break;
    case 'K':
      LocalScreen.ClearToEol();
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      MoveCursor(sequence, last);
      break;
    case 'H':
    case 'f':
      PositionCursor(sequence);
      break;
    case 's':
      Console.savedCol = LocalScreen.col;
      Console.savedRow = LocalScreen.row;
      break;
    case 'u':
      LocalScreen.GotoXY(Console.savedCol, Console.savedRow);
      break;
    default:
      break;
  }
}

// Bold and blink off.
void AnsiReset() {
  Console.AnsiBold = false;
  Console.AnsiBlink = false;
}

// The interpreter's variables back to their start values.
void LoadAnsiState() { static_cast<AnsiVars&>(Console) = {}; }
