// The caller's key sequences: what a terminal sends for its cursor, editing
// and function keys (ESC [ ... and ESC O ...) is taken whole, also when it
// comes in pieces, and never reaches the door as characters. An Esc that no
// sequence follows within kCallerSequenceGapMs is the key Esc; Esc and any
// other character are both delivered.
#pragma once
#include <cstdint>
#include <string>

// How long the next byte of a begun sequence may take.
inline constexpr uint32_t kCallerSequenceGapMs = 250;

// The line status with "received" meaning that a character for the door waits.
uint16_t CallerKeyStatus();
// The next character for the door, 0 when none waits.
uint8_t CallerKeyReceive();
// Milliseconds until a begun sequence is overdue (a wait for input ends then),
// UINT32_MAX when none is begun.
uint32_t MsToCallerKeyDeadline();

// The sequence filter's variables.
struct CallerKeyVars {
  std::string keySequence;     // a sequence begun: ESC and the bytes after it
  std::string keysReady;       // characters ready for the door, oldest first
  uint32_t keySequenceAt = 0;  // the millisecond of the day its last byte came
  bool keyDiscarding = false;  // inside an overlong sequence, dropped to its end
};
