// picture_bench.cpp -- the slowest pictures under 1 MB that the header checks let through,
// decoded: run-length files whose every packet is as long as a packet may be.
#include <benchmark/benchmark.h>

#include <string>

#include "core/kovapicture.h"

namespace {

// A run-length TGA of side x side pixels of bits per pixel, all in full 128-pixel runs.
std::string fullRuns(int width, int height, int bits) {
  std::string file(18, '\0');
  file[2] = 10 + (bits == 8 ? 1 : 0);
  file[12] = static_cast<char>(width & 0xff);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xff);
  file[15] = static_cast<char>(height >> 8);
  file[16] = static_cast<char>(bits);
  const std::string packet = "\xff" + std::string(bits / 8, '\x40');
  for (long pixels = static_cast<long>(width) * height; pixels > 0; pixels -= 128) file += packet;
  return file;
}

void decode(benchmark::State& state, int width, int height, int bits) {
  const std::string file = fullRuns(width, height, bits);
  for (auto _ : state) {
    int w, h, c;
    std::string why;
    unsigned char* pixels =
        kovaPictureDecode(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &w, &h, &c, &why);
    if (!pixels) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(pixels);
    kovaPictureFree(pixels);
  }
  state.counters["file_kB"] = static_cast<double>(file.size()) / 1024;
}

}  // namespace

// 8192 x 8192 grey takes 1 MB of packets; 24-bit pixels fill 1 MB with 8192 x 4096, 32-bit with 8192 x 3200.
BENCHMARK_CAPTURE(decode, grey_8192x8192, 8192, 8192, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, rgb_8192x4096, 8192, 4096, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, rgba_8192x3200, 8192, 3200, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
