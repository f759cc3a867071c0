// Line input: a line typed by the caller or the sysop, with echo on both
// screens, backspace editing, a length limit and a character filter.
#include "door/console/lineinput.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/console/console.h"
#include "door/console/fossil.h"
#include "door/console/keys.h"
#include "door/console/output.h"
#include "door/base/doorvars.h"

namespace {

constexpr uint8_t kCR = 13;
constexpr char kBell = 7;
// The longest line: one place of the 255 is kept for the CR.
constexpr uint16_t kMaxTyped = 254;

enum class KeyClass : uint8_t { Ignored, Erase, Enter, Ordinary };

// The class of every character code.
constexpr std::array<KeyClass, 256> MakeClasses() {
  std::array<KeyClass, 256> c{};  // Ignored: 0 to 6, 9, 14, 15, 17 to 28, 128 to 255
  for (int i : {7, 10, 11, 12, 29, 30, 31}) c[i] = KeyClass::Ordinary;
  for (int i = 32; i <= 126; ++i) c[i] = KeyClass::Ordinary;
  for (int i : {8, 16, 127}) c[i] = KeyClass::Erase;
  c[kCR] = KeyClass::Enter;
  return c;
}
constexpr std::array<KeyClass, 256> kClasses = MakeClasses();

// Whether digits-only input lets the character through.
bool DigitModeAllows(uint8_t c) {
  return c == 8 || c == kCR || c == 16 || c == 127 || (c >= '0' && c <= '9');
}

// Whether a character shows as itself on every terminal: 32 to 126, 128 to 254.
bool Printable(uint8_t c) { return (c >= 32 && c <= 126) || (c >= 128 && c <= 254); }

// The class of a character in a mode: printable-only input takes the
// printable characters as ordinary and ignores every other but the editing keys.
KeyClass ClassOf(uint8_t c, uint16_t mode) {
  if (mode != kInputPrintable || kClasses[c] == KeyClass::Erase || kClasses[c] == KeyClass::Enter)
    return kClasses[c];
  return Printable(c) ? KeyClass::Ordinary : KeyClass::Ignored;
}

// Ring the bell: the local speaker in local mode, else the caller's terminal.
void Bell() {
  if (Door.LocalMode)
    WriteText(Console.CurBack, Console.CurFore, Console.CurBlink, std::string(1, kBell));
  else
    SendChar(kBell);
}

}  // namespace

// Read one edited line of at most maxlen characters (254 when more is asked).
std::string InputLine(std::string_view echo, uint16_t mode, uint16_t maxlen) {
  if (maxlen > kMaxTyped) maxlen = kMaxTyped;
  const bool masked = !echo.empty();
  const char mask = masked ? echo[0] : '\0';
  Console.InputBuffer.clear();
  for (;;) {
    char key = GetKey();
    while (Console.ExtendedKey) key = GetKey();
    uint8_t c = static_cast<uint8_t>(key);
    if (mode == 2 && !DigitModeAllows(c)) c = 0;
    switch (ClassOf(c, mode)) {
      case KeyClass::Ignored: break;
      case KeyClass::Erase:
        if (!Console.InputBuffer.empty()) {
          Console.InputBuffer.pop_back();
          EraseChar(' ');
        }
        break;
      case KeyClass::Enter: Console.InputBuffer.push_back(static_cast<char>(kCR)); break;
      case KeyClass::Ordinary:
        if (mode == 1 && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (Console.InputBuffer.size() >= maxlen) {
          Bell();
        } else {
          Console.InputBuffer.push_back(static_cast<char>(c));
          WriteText(Console.CurBack, Console.CurFore, Console.CurBlink,
                    std::string(1, masked ? mask : static_cast<char>(c)));
        }
        break;
    }
    if (c == kCR) break;
  }
  std::string result = Console.InputBuffer.substr(0, Console.InputBuffer.size() - 1);
  NewLine();
  if (Console.StatusLineShown()) Console.DrawStatusLineHook();
  return result;
}
