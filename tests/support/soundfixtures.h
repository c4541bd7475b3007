// soundfixtures.h -- the audio tests' WAV and module fixtures, on the shared writers.
#pragma once

#include <string>

// A 16-bit signed mono PCM WAV: a sine of hz at amplitude (0..1 of full scale), for seconds.
std::string makeWav(double seconds, double hz, double amplitude, int rate = 44100);

// A four-channel "M.K." module of one pattern that plays a sustained square-wave note from its
// first row and ends its song after rows rows at speed 1 (50 rows a second).
std::string makeMod(int rows);
