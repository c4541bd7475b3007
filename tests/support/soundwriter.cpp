// soundwriter.cpp -- WAV and MOD files built in memory for the audio tests.
#include "soundwriter.h"

#include <cmath>
#include <cstdint>

static void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

static void put32(std::string& out, unsigned value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

static void putBig16(std::string& out, unsigned value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

std::string makeWav(double seconds, double hz, double amplitude, int rate) {
  unsigned frames = static_cast<unsigned>(seconds * rate);
  std::string out = "RIFF";
  put32(out, 36 + frames * 2);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, frames * 2);
  for (unsigned i = 0; i < frames; i++) {
    double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate);
    put16(out, static_cast<unsigned>(static_cast<int16_t>(std::lround(value))) & 0xFFFF);
  }
  return out;
}

// One pattern cell: sample number, Amiga period, effect and its parameter.
static void putCell(std::string& out, int sample, int period, int effect, int parameter) {
  out += static_cast<char>((sample & 0xF0) | ((period >> 8) & 0x0F));
  out += static_cast<char>(period & 0xFF);
  out += static_cast<char>(((sample & 0x0F) << 4) | (effect & 0x0F));
  out += static_cast<char>(parameter & 0xFF);
}

std::string makeMod(int rows) {
  const int sampleWords = 512;
  std::string out(20, '\0');
  out.replace(0, 8, "testsong");
  for (int s = 0; s < 31; s++) {
    std::string header(22, '\0');
    out += header;
    bool used = s == 0;
    putBig16(out, used ? sampleWords : 0);
    out += '\0';                                   // finetune
    out += static_cast<char>(used ? 64 : 0);       // volume
    putBig16(out, 0);                              // repeat start
    putBig16(out, used ? sampleWords : 1);         // repeat length: the whole sample loops
  }
  out += static_cast<char>(1);    // song length: one order
  out += static_cast<char>(127);  // restart byte
  out += std::string(128, '\0');  // every order plays pattern 0
  out += "M.K.";
  for (int row = 0; row < 64; row++) {
    for (int channel = 0; channel < 4; channel++) {
      if (row == 0 && channel == 0)
        putCell(out, 1, 428, 0xF, 1);  // the note, and speed 1
      else if (row == rows - 1 && channel == 1)
        putCell(out, 0, 0, 0xD, 0);  // pattern break: the song ends here
      else
        putCell(out, 0, 0, 0, 0);
    }
  }
  for (int i = 0; i < sampleWords * 2; i++) out += static_cast<char>((i / 16) % 2 ? 100 : -100);
  return out;
}
