// The random generator of the battle.
#include "game/random.h"

#include "door/door.h"

uint32_t RandSeed = 0;

// Seed from the clock: hours, minutes, seconds and hundredths, one byte each.
void Randomize() {
  const DateTime t = ClockNow();
  RandSeed = static_cast<uint32_t>(t.hundredths) | static_cast<uint32_t>(t.second) << 8 |
             static_cast<uint32_t>(t.minute) << 16 | static_cast<uint32_t>(t.hour) << 24;
}

// Step the seed, then scale it to 0 .. n - 1.
uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

// The seed as the program is loaded.
void LoadRandomState() { RandSeed = 0; }
