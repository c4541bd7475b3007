// soundfixtures.cpp -- the audio tests' fixtures: a sine WAV and a one-note module.
#include "soundfixtures.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "soundwriter.h"

std::string makeWav(double seconds, double hz, double amplitude, int rate) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < samples.size(); i++)
    samples[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
  return makeWavPcm16(samples, rate);
}

std::string makeMod(int rows) {
  ModSample square{"", std::vector<int8_t>(1024), 64, 0, 1024};  // the whole sample loops
  for (size_t i = 0; i < square.data.size(); i++) square.data[i] = (i / 16) % 2 ? 100 : -100;
  std::vector<ModCell> pattern(MOD_ROWS * MOD_CHANNELS);
  pattern[0] = {1, 428, 0xF, 1};                                // the note, and speed 1
  if (rows >= 1 && rows <= MOD_ROWS) pattern[(rows - 1) * MOD_CHANNELS + 1] = {0, 0, 0xD, 0};  // the song ends here
  return makeModule("testsong", {square}, {pattern}, {0});
}
