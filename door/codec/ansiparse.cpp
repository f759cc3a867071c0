// Escape sequences read the way the local interpreter takes them: numbers
// of at most two digits, the final letter naming the command.
#include "door/codec/ansiparse.h"

#include <cstddef>

namespace {

// The two characters of seq from index i on (fewer at its end).
std::string_view TwoAt(std::string_view seq, std::size_t i) {
  if (i >= seq.size()) return {};
  return seq.substr(i, 2);
}

// "m": the colour parameters in their order.
void ReadColors(std::string_view seq, AnsiCommand& cmd) {
  ForEachColorParam(seq, [&](int v) { cmd.params[cmd.paramCount++] = v; });
}

// "A", "B", "C", "D": n places, 1 when the letter follows the "[" at once.
void ReadMove(std::string_view seq, char letter, AnsiCommand& cmd) {
  cmd.direction = letter;
  cmd.count = seq.size() >= 2 && seq[1] == letter ? 1 : AnsiNumber(TwoAt(seq, 1));
}

// "H", "f": row;column, the row 1 when it reads 0, the column 1 without a ";".
void ReadPosition(std::string_view seq, AnsiCommand& cmd) {
  cmd.row = AnsiNumber(TwoAt(seq, 1));
  if (cmd.row == 0) cmd.row = 1;
  cmd.col = 1;
  std::size_t semi = seq.find(';');
  if (semi != std::string_view::npos) cmd.col = AnsiNumber(TwoAt(seq, semi + 1));
}

}  // namespace

// Read one escape sequence by its final letter.
AnsiCommand ParseAnsi(std::string_view sequence) {
  AnsiCommand cmd;
  if (sequence.empty()) return cmd;
  const char last = sequence.back();
  switch (last) {
    case 'm':
      cmd.kind = AnsiCommand::kColors;
      ReadColors(sequence, cmd);
      break;
    case 'J': cmd.kind = AnsiCommand::kClear; break;
    case 'K': cmd.kind = AnsiCommand::kClearToEol; break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      cmd.kind = AnsiCommand::kMove;
      ReadMove(sequence, last, cmd);
      break;
    case 'H':
    case 'f':
      cmd.kind = AnsiCommand::kPosition;
      ReadPosition(sequence, cmd);
      break;
    case 's': cmd.kind = AnsiCommand::kSave; break;
    case 'u': cmd.kind = AnsiCommand::kRestore; break;
    default: break;
  }
  return cmd;
}
