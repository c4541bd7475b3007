// random_fl.cpp -- the pseudo-random sources.
#include "core/random_fl.h"

#include <cstdint>

static uint32_t SEED = 93186752u;
static const uint32_t a = 1588635695u;
static const uint32_t m = 4294967291u;  // 2^32 - 5
static const uint32_t q = 2u;
static const uint32_t r = 1117695901u;

// The split form of the multiplier, in wrapping 32-bit arithmetic: the state is never
// reduced modulo m, and that exact sequence is what the game's randomness relies on.
double kovaRandom() {
  SEED = a * (SEED % q) - r * (SEED / q);
  return static_cast<double>(SEED) / static_cast<double>(m);
}

static uint32_t randState = 1u;

int kovaRand() {
  randState = randState * 1103515245u + 12345u;
  return static_cast<int>((randState / 65536u) % 32768u);
}
