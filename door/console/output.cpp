// Console output: colour writes to the caller's line, mirrored on the local
// screen through the ANSI interpreter.
#include "door/console/output.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/console/ansi.h"
#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/utf8.h"
#include "door/platform/exitchain.h"
#include "door/platform/platform.h"
#include "door/platform/screen.h"
#include "door/base/debuglog.h"
#include "door/base/doorvars.h"
#include "door/base/termination.h"
#include "door/base/text.h"

namespace {

constexpr char kEsc = 27;
constexpr char kCtrlK = 11;

// The value of an upper-case hexadecimal digit, -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replace every inline colour code by its colour sequence (or nothing).
std::string ExpandInlineCodes(std::string_view text) {
  std::string s = Cut(text, kMaxText);
  const char pair[2] = {kCtrlK, '['};
  // Every round removes one Ctrl-K and ColorCode never yields one, so the
  // loop ends.
  for (std::size_t p = s.find(pair, 0, 2); p != std::string::npos; p = s.find(pair, 0, 2)) {
    std::string code;
    std::size_t len = 4;
    if (p + 4 <= s.size())
      code = ColorCode(s[p + 2], s[p + 3]);
    else
      len = s.size() - p;  // an unfinished code at the end goes without a colour
    s = Cut(s.substr(0, p) + code + s.substr(p + len), kMaxText);
  }
  return s;
}

}  // namespace

// The colour sequence for a background, foreground and blink, with its ESC.
// A foreground of 16 to 31 is the foreground less 16, blinking (the game's 26
// is light green blinking); any other value beyond the colour model is cut to
// its colour bits (foreground & 15, background & 7) so that PcToAnsi is never
// read beyond its eight entries.
std::string ColorSequence(uint8_t back, uint8_t fore, uint8_t blink) {
  if (fore >= 16 && fore <= 31) {
    fore = static_cast<uint8_t>(fore - 16);
    blink = 1;
  }
  fore &= 15;
  back &= 7;
  char bold = '0';
  if (fore > 7) {
    fore = static_cast<uint8_t>(fore - 8);
    bold = '1';
  }
  std::string seq;
  seq.reserve(15);
  seq += kEsc;
  seq += '[';
  if (blink == 1) {
    seq += bold;
    seq += ";5";
  } else {
    seq += "0;";
    seq += bold;
  }
  seq += ";3";
  seq += static_cast<char>('0' + PcToAnsi[fore]);
  seq += ";4";
  seq += static_cast<char>('0' + PcToAnsi[back]);
  seq += 'm';
  return seq;
}

// Send a colour to the caller (ANSI only) and apply it to the local screen.
void SetColor(uint8_t back, uint8_t fore, uint8_t blink) {
  std::string seq = ColorSequence(back, fore, blink);
  if (Door.AnsiMode)
    SendString(seq);
  else
    AnsiInterpret(std::string_view(seq).substr(1));
}

// The colour sequence of an inline colour code; empty outside ANSI mode or
// when F or B is not an upper-case hexadecimal digit.
std::string ColorCode(char f, char b) {
  int fore = HexDigit(f), back = HexDigit(b);
  if (fore < 0 || back < 0) return {};
  uint8_t blink = 0;
  if (back > 7) {
    blink = 1;
    back -= 8;
  }
  if (!Door.AnsiMode) return {};
  return ColorSequence(static_cast<uint8_t>(back), static_cast<uint8_t>(fore), blink);
}

// Write a text in a colour, without a line end.
void WriteText(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text) {
  WriteColored(text, "NoCrLf", back, fore, blink);
}

// Write a text in a colour and end the line.
void WriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text) {
  WriteColored(text, "CrLf", back, fore, blink);
  if (Console.StatusLineShown()) Console.KeepAboveStatusLineHook();
}

// The common writer: colour, the text with its inline codes, the line end.
void WriteColored(std::string_view text, std::string_view mode, uint8_t back, uint8_t fore,
                  uint8_t blink) {
  std::string t = Cut(text, kMaxText);
  DoorTick();
  if (back != Console.CurBack || fore != Console.CurFore || blink != Console.CurBlink) {
    Console.CurBack = back;
    Console.CurFore = fore;
    Console.CurBlink = blink;
    DoorTick();
  }
  SetColor(back, fore, blink);
  SendString(ExpandInlineCodes(t));
  if (mode.substr(0, 5) == "CrLf") {
    WriteText(0, 0, 0, "");
    NewLine();
    WriteText(back, fore, blink, "");
  }
  DoorTick();
}

// Send a text to the caller unchanged and mirror it on the local screen.
void SendString(std::string_view text) {
  text = text.substr(0, kMaxText);
  if (Console.Snoop) LocalMirror(text);
  if (Door.LocalMode) return;
  std::string_view rest = text;
  // A caller who takes nothing for more than 60 changes of the clock's
  // second is given up, as for a refused single byte: code 7 (while the
  // program ends, the rest is dropped). The count starts at a refusal.
  std::optional<RefusalCount> refused;
  for (;;) {
    DoorTick();
    if (Door.LocalMode) return;
    uint16_t taken = FossilWriteBlock(rest);
    if (taken >= rest.size()) break;
    rest.remove_prefix(taken);
    if (taken != 0) {
      refused.reset();
      continue;
    }
    if (!refused) refused.emplace();
    if (refused->Expired()) return TransmitTimeout();
    WaitForEvent(WaitFor::kRoom);
  }
}

// CR LF to the caller (in one block) and the local screen.
void NewLine() {
  SendBlock("\r\n");
  if ((Console.Snoop || Door.LocalMode) && LocalScreenSeen) {
    LocalScreen.Put(13);
    LocalScreen.Put(10);
  }
  if (Console.StatusLineShown()) Console.KeepAboveStatusLineHook();
}

// Backspace, the character, backspace on both sides.
void EraseChar(char ch) {
  if (!Door.LocalMode) {
    DoorTick();
    SendChar(8);
    SendChar(ch);
    SendChar(8);
  }
  LocalScreen.Put(8);
  LocalScreen.Put(static_cast<uint8_t>(ch));
  LocalScreen.Put(8);
}

// The caller's clear screen on the line only: a form feed, or what a UTF-8
// caller's terminal clears on.
namespace {
void SendClear() {
  for (char ch : CallerClear()) SendChar(ch);
}
}  // namespace

// Clear the caller's screen and the local screen (above the status line
// while it is on).
void ClearScreen() {
  LocalScreen.attr = 0x07;
  // A UTF-8 caller's terminal clears on the ANSI clear and home alone.
  std::string clear = Door.AnsiMode ? std::string(Door.Utf8Caller ? "\x1b[2J\x1b[H" : "\x1b[2J")
                                    : std::string("\x0c");
  if (!Console.StatusLineShown()) {
    if (Door.AnsiMode) {
      WriteText(0, 15, 0, clear);
    } else {
      LocalScreen.Clear();
      SendClear();
    }
  } else {
    if (!Door.LocalMode) SendClear();
    if (Console.Snoop) {
      for (int r = 1; r <= 23; ++r) {
        LocalScreen.GotoXY(1, r);
        LocalScreen.ClearToEol();
      }
    }
    LocalScreen.GotoXY(1, 1);
  }
}

// Cursor to row, column on both sides; ANSI callers only. Negative places,
// which the PC's byte arguments cannot hold, are ignored as well.
void CursorTo(int row, int column) {
  if (row > 25 || column > 80 || row < 0 || column < 0 || !Door.AnsiMode) return;
  WriteText(Console.CurBack, Console.CurFore, Console.CurBlink,
            "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

// A text on the local screen only (its colour reaches an ANSI caller).
void LocalWrite(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text) {
  std::string t = Cut(text, kMaxText);
  SetColor(back, fore, blink);
  if (Console.Snoop) LocalMirror(t);
}

// A line on the local screen only.
void LocalWriteLine(uint8_t back, uint8_t fore, uint8_t blink, std::string_view text) {
  LocalWrite(back, fore, blink, Cut(Cut(text, kMaxText) + "\r\n", kMaxText));
  if (Console.StatusLineShown()) Console.KeepAboveStatusLineHook();
}

namespace {

// A line end or a wrap reached row 24: while the status line is on, the text
// area scrolls as it does after a written line, so nothing lands on the bar.
void KeepLowRowAboveStatusLine() {
  static bool busy = false;
  if (busy || !Console.StatusLineShown()) return;
  busy = true;
  Console.KeepAboveStatusLineHook();
  busy = false;
}

}  // namespace

// The termination message clears the screens, and the local screen keeps its
// low rows clear of the status line, through the console.
void RegisterConsoleHooks() {
  Door.ClearScreenHook = ClearScreen;
  LocalScreen.onLowRow = KeepLowRowAboveStatusLine;
}
