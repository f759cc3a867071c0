// The caller's key sequences, taken whole between the line and the key input.
#include "door/console/callerkeys.h"

#include <cstdint>
#include <limits>
#include <string>

#include "door/console/console.h"
#include "door/console/utf8.h"
#include "door/platform/platform.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint32_t kMsPerDay = 24u * 60u * 60u * 1000u;
// The longest sequence kept; the rest of a longer one is dropped up to its end.
constexpr std::size_t kMaxSequence = 16;

// The millisecond of the day on the door's clock.
uint32_t MsOfDay() {
  DateTime t = gClock->Now();
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.hundredths * 10u;
}

// Milliseconds since the begun sequence's last byte, across midnight too.
uint32_t MsSinceLastByte() { return (MsOfDay() + kMsPerDay - Console.keySequenceAt) % kMsPerDay; }

// Whether a byte ends a sequence after ESC [ (a final byte).
bool FinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Whether the begun sequence is complete: ESC O and one byte, ESC [ [ and one
// byte (the linux console's F1 to F5), or ESC [ up to its final byte.
bool Complete(const std::string& s) {
  if (s.size() < 3) return false;
  if (s[1] == 'O') return true;
  if (s[2] == '[') return s.size() >= 4;
  return FinalByte(static_cast<uint8_t>(s.back()));
}

// One character from the line into the filter.
void Take(uint8_t b) {
  std::string& seq = Console.keySequence;
  if (Console.keyDiscarding) {
    if (b >= 0x20 && b <= 0x7E) {
      Console.keyDiscarding = !FinalByte(b);
      return;
    }
    Console.keyDiscarding = false;
  }
  if (seq.empty()) {
    if (b == kEsc)
      seq.push_back(static_cast<char>(b));
    else
      Console.keysReady.push_back(static_cast<char>(b));
    return;
  }
  if (seq.size() == 1) {
    if (b == '[' || b == 'O') {
      seq.push_back(static_cast<char>(b));
      return;
    }
    // Esc and a character that begins no sequence: both as typed.
    seq.clear();
    Console.keysReady.push_back(static_cast<char>(kEsc));
    Take(b);
    return;
  }
  if (b < 0x20 || b > 0x7E) {
    seq.clear();  // a control byte cuts the sequence off and counts on its own
    Take(b);
    return;
  }
  seq.push_back(static_cast<char>(b));
  if (Complete(seq)) {
    seq.clear();
  } else if (seq.size() >= kMaxSequence) {
    seq.clear();
    Console.keyDiscarding = true;
  }
}

// Nothing more came in time: a lone ESC is the key Esc, a begun sequence is dropped.
void Overdue() {
  if (Console.keySequence.size() == 1) Console.keysReady.push_back(static_cast<char>(kEsc));
  Console.keySequence.clear();
  Console.keyDiscarding = false;
}

// Whether a sequence is begun.
bool Pending() { return !Console.keySequence.empty() || Console.keyDiscarding; }

}  // namespace

// The line status; "received" only when a character for the door is ready.
// The line is asked again only while the bytes taken make no character yet.
uint16_t CallerKeyStatus() {
  uint16_t status = CallerStatus();
  while (Console.keysReady.empty() && (status & kStatusReceived)) {
    Take(CallerReceive());
    if (Pending()) Console.keySequenceAt = MsOfDay();
    if (Console.keysReady.empty()) status = CallerStatus();
  }
  if (Console.keysReady.empty() && Pending() && MsSinceLastByte() >= kCallerSequenceGapMs)
    Overdue();
  return Console.keysReady.empty() ? status & ~kStatusReceived : status | kStatusReceived;
}

// The next character ready for the door.
uint8_t CallerKeyReceive() {
  if (Console.keysReady.empty()) CallerKeyStatus();
  if (Console.keysReady.empty()) return 0;
  uint8_t ch = static_cast<uint8_t>(Console.keysReady.front());
  Console.keysReady.erase(0, 1);
  return ch;
}

// Milliseconds until the begun sequence is overdue.
uint32_t MsToCallerKeyDeadline() {
  if (!Pending()) return std::numeric_limits<uint32_t>::max();
  uint32_t since = MsSinceLastByte();
  return since >= kCallerSequenceGapMs ? 0 : kCallerSequenceGapMs - since;
}
