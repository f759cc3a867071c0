// The local mirror and its ANSI interpreter: the text the caller is sent put
// into the local screen's cells, and the colours, cursor moves and clearing
// of its escape sequences applied there (colours as they are read, the rest
// as the parser reads them).
#include "door/console/ansi.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/codec/ansiparse.h"
#include "door/console/console.h"
#include "door/codec/cp437.h"
#include "door/platform/screen.h"
#include "door/base/text.h"

namespace {

// The interpreter's colours packed in one word while a sequence is read:
// the foreground (0 to 31: bright adds 8, blink 16) in bits 0-4, the
// background in bits 5-7, bold in bit 8, blink in bit 9.
constexpr unsigned kBoldBit = 0x100, kBlinkBit = 0x200;

unsigned LoadColors() {
  return (Console.AnsiFore & 31u) | (Console.AnsiBack & 7u) << 5 |
         (Console.AnsiBold ? kBoldBit : 0) | (Console.AnsiBlink ? kBlinkBit : 0);
}

// What one colour parameter (0 to 99) does to the packed colours: kept bits,
// set bits, and for a foreground the bold bit carried into bright.
struct ParamEffect {
  uint16_t keep = 0xFFFF, set = 0, boldToBright = 0;
};
struct ParamTable {
  ParamEffect of[100];
  constexpr ParamTable() {
    of[0] = {0, 7, 0};
    of[1] = {0xFFFF, kBoldBit, 0};
    of[5] = {0xFFFF, kBlinkBit, 0};
    for (int c = 0; c < 8; ++c) {
      of[30 + c] = {static_cast<uint16_t>(~0x1Fu), PcToAnsi[c], 8};  // the order is its own inverse
      of[40 + c] = {static_cast<uint16_t>(~0xE0u), static_cast<uint16_t>(PcToAnsi[c] << 5), 0};
    }
  }
};
constexpr ParamTable kParams;

// Apply one colour parameter.
inline unsigned ApplyColorParam(unsigned k, int v) {
  const ParamEffect& e = kParams.of[v];
  return (k & e.keep) | e.set | ((k >> 5) & e.boldToBright);
}

// Bold and blink into the foreground, then the screen's colour; the copy
// back into the interpreter's variables.
inline void ShowColors(unsigned k) {
  unsigned fore = k & 31, back = (k >> 5) & 7;
  if ((k & kBoldBit) && fore < 8) fore += 8;
  if ((k & kBlinkBit) && fore < 16) fore += 16;
  Console.AnsiFore = static_cast<uint8_t>(fore);
  Console.AnsiBack = static_cast<uint8_t>(back);
  Console.AnsiBold = (k & kBoldBit) != 0;
  Console.AnsiBlink = (k & kBlinkBit) != 0;
  LocalScreen.attr = static_cast<uint8_t>((fore >= 16 ? 0x80 : 0) | back << 4 | (fore & 15));
}

// The cursor n places in one direction, unless that leaves the screen.
void MoveCursor(const AnsiCommand& cmd) {
  int c = LocalScreen.col, r = LocalScreen.row;
  switch (cmd.direction) {
    case 'A': r -= cmd.count; break;
    case 'B': r += cmd.count; break;
    case 'C': c += cmd.count; break;
    default: c -= cmd.count; break;
  }
  LocalScreen.GotoXY(c, r);
}

// "m": the colour parameters as they are read, then bold and blink, then
// the screen's colour.
void ApplyColorSequence(std::string_view seq) {
  unsigned k = LoadColors();
  ForEachColorParam(seq, [&k](int v) { k = ApplyColorParam(k, v); });
  ShowColors(k);
}

// How the local mirror treats each byte outside an escape sequence.
enum : uint8_t { kPlain = 0, kControl = 1, kEscape = 2 };

// Byte classes of the mirror and the final letters of a sequence.
struct MirrorTables {
  std::array<uint8_t, 256> kind{};
  std::array<bool, 256> ends{};
  constexpr MirrorTables() {
    kind[7] = kind[8] = kind[10] = kind[13] = kControl;
    kind[27] = kEscape;
    for (char c : std::string_view("ABCDfHJKmus")) ends[static_cast<uint8_t>(c)] = true;
  }
};
constexpr MirrorTables kTables;

// A whole colour sequence at the start of text (just after its ESC): "[",
// parameters of digits and ";", "m". Applied as the general path would; the
// bytes it took, or 0 when text does not start with one (nothing is applied).
std::size_t AnsiColorsAhead(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 2 || text[0] != '[') return 0;
  // Applied to a copy as read, kept only when the sequence is whole.
  unsigned k = LoadColors();
  int count = 0, value = 0, digits = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // A parameter's value is its first two digits.
      if (digits++ < 2) value = value * 10 + (c - '0');
      continue;
    }
    if (c != ';' && c != 'm') return 0;
    if (count++ < kMaxColorParams) k = ApplyColorParam(k, value);
    value = digits = 0;
    if (c == 'm') {
      ShowColors(k);
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

// Apply one escape sequence (without its ESC) to the local screen.
void AnsiInterpret(std::string_view sequence) {
  // Colours, most of what art sends, are applied without building the command.
  if (!sequence.empty() && sequence.back() == 'm') return ApplyColorSequence(sequence);
  const AnsiCommand cmd = ParseAnsi(sequence);
  switch (cmd.kind) {
    case AnsiCommand::kColors: break;  // applied above
    case AnsiCommand::kClear: LocalScreen.Clear(); break;
    case AnsiCommand::kClearToEol: LocalScreen.ClearToEol(); break;
    case AnsiCommand::kMove: MoveCursor(cmd); break;
    case AnsiCommand::kPosition: LocalScreen.GotoXY(cmd.col, cmd.row); break;
    case AnsiCommand::kSave:
      Console.savedCol = LocalScreen.col;
      Console.savedRow = LocalScreen.row;
      break;
    case AnsiCommand::kRestore: LocalScreen.GotoXY(Console.savedCol, Console.savedRow); break;
    case AnsiCommand::kNone: break;
  }
}

// Bold and blink off.
void AnsiReset() {
  Console.AnsiBold = false;
  Console.AnsiBlink = false;
}

// The interpreter's variables back to their start values.
void LoadAnsiState() { static_cast<AnsiVars&>(Console) = {}; }

// The local mirror: plain characters at the cursor, escape sequences through
// the interpreter. A sequence is not carried from one call to the next. With
// no local screen (none was named, or its terminal went away for good) there
// is nothing to mirror: nobody will see these cells, and nothing the caller
// is sent depends on them.
void LocalMirror(std::string_view text) {
  if (!LocalScreenSeen) return;
  text = text.substr(0, kMaxText);
  TextScreen& s = LocalScreen;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    uint8_t ch = static_cast<uint8_t>(text[i]);
    uint8_t kind = kTables.kind[ch];
    if (kind == kPlain) {
      // A run of plain characters straight into the cells while it stays
      // short of the last column; the teletype write takes wrap and scroll.
      if (s.col < TextScreen::kCols) {
        const std::size_t limit =
            std::min(n, i + static_cast<std::size_t>(TextScreen::kCols - s.col));
        std::size_t end = i + 1;
        while (end < limit && kTables.kind[static_cast<uint8_t>(text[end])] == kPlain) ++end;
        Cell* out = &s.cells[s.row - 1][s.col - 1];
        const uint8_t attr = s.attr;
        for (std::size_t k = i; k < end; ++k)
          out[k - i] = Cell{static_cast<uint8_t>(text[k]), attr};
        s.col += static_cast<int>(end - i);
        i = end;
        continue;
      }
      s.Put(ch);
      ++i;
    } else if (kind == kControl) {
      s.Put(ch);
      ++i;
    } else {
      // Colours, most of what art sends, in one reading.
      if (std::size_t used = AnsiColorsAhead(text.substr(i + 1))) {
        i += 1 + used;
        continue;
      }
      // Collect up to a final letter; another ESC starts the sequence anew.
      std::size_t start = ++i;
      while (i < n) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == 27) {
          start = ++i;
          continue;
        }
        ++i;
        if (kTables.ends[c]) {
          AnsiInterpret(text.substr(start, i - start));
          break;
        }
      }
    }
  }
}
