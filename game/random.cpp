// The random generator of the battle.
#include "game/random.h"

#include "door/door.h"

uint32_t RandSeed = 0;
bool RandSeeded = false;

// Seed from the system's random source once per run, so that no timing of a
// key can choose the draws.
void Randomize() {
  if (RandSeeded) return;
  RandSeed = SystemRandom();
  RandSeeded = true;
}

// Step the seed, then scale it to 0 .. n - 1.
uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}

// The seed as the program is loaded.
void LoadRandomState() {
  RandSeed = 0;
  RandSeeded = false;
}
