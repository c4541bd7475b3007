// random_fl.h -- the game's pseudo-random sources. Neither is ever reseeded, so every run
// draws the same sequences.
#pragma once

// A value strictly between 0 and 1 (the game's "random").
double kovaRandom();

constexpr int KOVA_RAND_MAX = 32767;
// An integer from 0 to 32767, the classic C library generator (the particles' "rand").
int kovaRand();
