// common.cpp -- file output, byte packing, deterministic noise and the TGA writer of the generator.
#include "makedata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string mdOutDir;

void mdWriteFile(const std::string& relPath, const std::string& bytes) {
  std::filesystem::path full = std::filesystem::path(mdOutDir) / relPath;
  std::error_code ec;
  std::filesystem::create_directories(full.parent_path(), ec);
  FILE* f = fopen(full.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "kova-makedata: cannot write %s\n", full.c_str());
    exit(1);
  }
  size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
  if (fclose(f) != 0 || written != bytes.size()) {
    fprintf(stderr, "kova-makedata: short write on %s\n", full.c_str());
    exit(1);
  }
}

void mdWriteFile(const std::string& relPath, const std::vector<uint8_t>& bytes) {
  mdWriteFile(relPath, std::string(bytes.begin(), bytes.end()));
}

void mdPutU8(std::string& out, unsigned v) { out.push_back(char(v & 0xff)); }
void mdPutU16(std::string& out, unsigned v) {
  mdPutU8(out, v);
  mdPutU8(out, v >> 8);
}
void mdPutU32(std::string& out, uint32_t v) {
  mdPutU16(out, v & 0xffff);
  mdPutU16(out, v >> 16);
}
void mdPutI32(std::string& out, int32_t v) { mdPutU32(out, uint32_t(v)); }
void mdPutF32(std::string& out, float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  mdPutU32(out, bits);
}
void mdPutText(std::string& out, const std::string& s, size_t width) {
  std::string field = s.substr(0, width);
  field.resize(width, '\0');
  out += field;
}

// xorshift32: small, fast and the same on every machine.
uint32_t MdRandom::next() {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}
float MdRandom::unit() { return float(next() >> 8) / 16777216.0f; }
float MdRandom::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

float mdHash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h >> 8) / 16777216.0f;
}

static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

static float latticeNoise(float x, float y, int period, uint32_t seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = smooth(x - xi), fy = smooth(y - yi);
  auto cell = [&](int cx, int cy) {
    if (period > 0) {
      cx = ((cx % period) + period) % period;
      cy = ((cy % period) + period) % period;
    }
    return mdHash2(cx, cy, seed);
  };
  float a = cell(xi, yi), b = cell(xi + 1, yi), c = cell(xi, yi + 1), d = cell(xi + 1, yi + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float mdFractal(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * latticeNoise(x, y, 0, seed + 31u * o);
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    amp *= 0.5f;
  }
  return sum / norm;
}

float mdTiledNoise(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * latticeNoise(x, y, period, seed + 31u * o);
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

static unsigned toByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return unsigned(v * 255.0f + 0.5f);
}

std::string mdTgaBytes(const MdImage& img) {
  std::string out;
  mdPutU8(out, 0);  // no image id
  mdPutU8(out, 0);  // no colour map
  mdPutU8(out, 2);  // uncompressed true colour
  for (int i = 0; i < 9; i++) mdPutU8(out, 0);
  mdPutU16(out, img.width);
  mdPutU16(out, img.height);
  mdPutU8(out, img.channels * 8);
  mdPutU8(out, img.channels == 4 ? 8 : 0);  // alpha bits; origin bottom-left
  out.reserve(out.size() + size_t(img.width) * img.height * img.channels);
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++) {
      const float* p = img.at(x, y);
      mdPutU8(out, toByte(p[2]));
      mdPutU8(out, toByte(p[1]));
      mdPutU8(out, toByte(p[0]));
      if (img.channels == 4) mdPutU8(out, toByte(p[3]));
    }
  return out;
}

void mdWriteTga(const std::string& relPath, const MdImage& img) { mdWriteFile(relPath, mdTgaBytes(img)); }
