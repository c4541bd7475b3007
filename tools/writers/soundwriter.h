// soundwriter.h -- 16-bit PCM WAV samples and four-channel ProTracker modules, built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A mono WAV of 16-bit signed samples at rate.
std::string makeWavPcm16(const std::vector<int16_t>& samples, int rate);

// A ProTracker instrument: signed 8-bit data, even length; a loop of 0 plays once.
struct ModSample {
  std::string name;
  std::vector<int8_t> data;
  int volume = 64;
  int loopStart = 0, loopLength = 0;  // in bytes
};

// One cell of a pattern: instrument from 1 (0 none), Amiga period (0 none), effect, parameter.
struct ModCell {
  int sample = 0, period = 0, effect = 0, param = 0;
};

constexpr int MOD_ROWS = 64;
constexpr int MOD_CHANNELS = 4;

// An "M.K." module: up to 31 samples, patterns of MOD_ROWS x MOD_CHANNELS cells row by row,
// and the order in which they play.
std::string makeModule(const std::string& title, const std::vector<ModSample>& samples,
                       const std::vector<std::vector<ModCell>>& patterns, const std::vector<int>& order);
