// The random generator of the battle: a 32-bit linear congruential generator
// seeded once per run from the system's random source.
#pragma once
#include <cstdint>

// The generator's variables.
struct RandomVars {
  // The generator's state.
  uint32_t RandSeed = 0;
  // Whether this run has seeded the generator.
  bool RandSeeded = false;
};

// Seed the generator from the system's random source, the first time in a
// run only; later calls leave it drawing where it is.
void Randomize();
// A whole number from 0 to n - 1 (0 when n is 0).
uint16_t Random(uint16_t n);

// The generator's seed back to its value at program load.
void LoadRandomState();
