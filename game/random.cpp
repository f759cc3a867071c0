// The random generator of the battle.
#include "game/random.h"

#include "door/door.h"
#include "game/gravlok.h"

// Seed from the system's random source once per run, so that no timing of a
// key can choose the draws.
void Randomize() {
  if (Game.RandSeeded) return;
  Game.RandSeed = RandomNumber();
  Game.RandSeeded = true;
}

// Step the seed, then scale it to 0 .. n - 1.
uint16_t Random(uint16_t n) {
  Game.RandSeed = Game.RandSeed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(Game.RandSeed) * n) >> 32);
}

// The seed as the program is loaded.
void LoadRandomState() { static_cast<RandomVars&>(Game) = {}; }
