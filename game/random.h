// The random generator of the battle: a 32-bit linear congruential generator
// seeded from the time of day.
#pragma once
#include <cstdint>

// The generator's state.
extern uint32_t RandSeed;

// Seed the generator from the time of day (hours, minutes, seconds, hundredths).
void Randomize();
// A whole number from 0 to n - 1 (0 when n is 0).
uint16_t Random(uint16_t n);

// The generator's seed back to its value at program load.
void LoadRandomState();
