// common.cpp -- file output, deterministic noise and the generator's images as TGA.
#include "makedata.h"

#include "tgawriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Writes the generator's files below this folder and supplies the noise its images are made from.
// The folder must be set before the first write; while it is empty, paths are relative to the
// working directory. An image passes from mdWriteTga through mdTgaBytes and makeTga to
// mdWriteFile, which ends the process if a file cannot be written whole. The noise functions
// depend only on their arguments, while MdRandom advances a state with each draw.
std::string mdOutDir;

void mdWriteFile(const std::string& relPath, const std::string& bytes) {
  std::filesystem::path full = std::filesystem::path(mdOutDir) / relPath;
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, fopen fails and reports the
  // path.
  std::filesystem::create_directories(full.parent_path(), ec);
  FILE* f = fopen(full.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "kova-makedata: cannot write %s\n", full.c_str());
    exit(1);
  }
  size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
  // fclose comes first so that it runs in every case; buffered bytes may reach the disk only then,
  // and a full disk shows up here.
  if (fclose(f) != 0 || written != bytes.size()) {
    fprintf(stderr, "kova-makedata: short write on %s\n", full.c_str());
    exit(1);
  }
}

void mdWriteFile(const std::string& relPath, const std::vector<uint8_t>& bytes) {
  mdWriteFile(relPath, std::string(bytes.begin(), bytes.end()));
}

// xorshift32: small, fast and the same on every machine.
uint32_t MdRandom::next() {
  // The state must start nonzero, because shifts and exclusive-ors turn 0 into 0 for good.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1.
float MdRandom::unit() { return float(next() >> 8) / 16777216.0f; }
float MdRandom::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

float mdHash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h >> 8) / 16777216.0f;
}

// Runs from 0 to 1 with zero slope at both ends, which hides the lattice lines; 0.25 gives
// 0.15625.
static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

static float latticeNoise(float x, float y, int period, uint32_t seed) {
  // floor rather than a cast, which would round -0.5 to 0 and leave a negative fraction.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = smooth(x - xi), fy = smooth(y - yi);
  auto cell = [&](int cx, int cy) {
    if (period > 0) {
      // The remainder of a negative number is negative in C++, hence the added period: with period
      // 4, -1 becomes 3 and 4 becomes 0. Period 0 means no wrapping.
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
  // Dividing by the summed weights, 0.875 for three octaves, keeps the result in the range of one
  // octave. octaves must be at least 1.
  return sum / norm;
}

float mdTiledNoise(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += amp * latticeNoise(x, y, period, seed + 31u * o);
    norm += amp;
    x *= 2.0f;
    y *= 2.0f;
    // The period doubles along with the coordinates, so each octave repeats at the same tile edge:
    // 4 cells over 0 to 4, then 8 over 0 to 8.
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

static unsigned toByte(float v) {
  // Written as a negation so that NaN also gives 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return unsigned(v * 255.0f + 0.5f);
}

std::string mdTgaBytes(const MdImage& img) {
  std::vector<unsigned char> pixels;
  pixels.reserve(size_t(img.width) * img.height * img.channels);
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++) {
      const float* p = img.at(x, y);
      for (int k : {2, 1, 0}) pixels.push_back(toByte(p[k]));  // the file holds BGR(A)
      if (img.channels == 4) pixels.push_back(toByte(p[3]));
    }
  return makeTga(img.width, img.height, img.channels, pixels);
}

void mdWriteTga(const std::string& relPath, const MdImage& img) { mdWriteFile(relPath, mdTgaBytes(img)); }
