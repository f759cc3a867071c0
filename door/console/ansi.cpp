// The local ANSI interpreter: the colours, cursor moves and clearing of the
// escape sequences the caller is sent, as the parser reads them, applied to
// the local screen.
#include "door/console/ansi.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/codec/ansiparse.h"
#include "door/console/console.h"
#include "door/codec/cp437.h"
#include "door/platform/screen.h"

namespace {

// Apply one colour parameter.
void ApplyColorParam(int v) {
  if (v >= 30 && v <= 37) {
    Console.AnsiFore = static_cast<uint8_t>((Console.AnsiBold ? 8 : 0) +
                                            PcToAnsi[v - 30]);  // the order is its own inverse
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

// Bold and blink into the foreground, then the screen's colour.
void ShowColors() {
  if (Console.AnsiBold && Console.AnsiFore < 8) Console.AnsiFore += 8;
  if (Console.AnsiBlink && Console.AnsiFore < 16) Console.AnsiFore += 16;
  LocalScreen.attr = static_cast<uint8_t>((Console.AnsiFore >= 16 ? 0x80 : 0) |
                                          ((Console.AnsiBack & 7) << 4) | (Console.AnsiFore & 15));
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
  ForEachColorParam(seq, ApplyColorParam);
  ShowColors();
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
