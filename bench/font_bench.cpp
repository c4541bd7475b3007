// font_bench.cpp -- the cost of drawing one line of text on a hidden 800 x 600 window.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "extern/platform.h"
#include "font/gltexfont.h"
#include "font/gltexfontcolor.h"
#include "benchsupport.h"

static const char kLine30[] = "Score 001200  Life 100  Dash 7";  // 30 characters

// A 256 x 256 RGBA picture, as big as the game's font, written into the working folder (main
// makes it a scratch folder of this run's own): the game reads fonts only from inside its data folder.
static bool loadBenchFont() {
  static const char kPath[] = "benchfont.tga";
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[13] = 1;  // width 256
  bytes[15] = 1;  // height 256
  bytes[16] = 32;
  bytes.append(256 * 256 * 4, '\xff');
  FILE* file = std::fopen(kPath, "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fclose(file) == 0 && written;
  return written && fontLoad(kPath, 1) == 1;
}

static bool openWindow() {
  static int opened = -1;
  if (opened < 0) {
    opened = platformInit() && platformOpenWindow(800, 600, 0, 1) && loadBenchFont();
    glViewport(0, 0, 800, 600);
  }
  return opened == 1;
}

// Issuing the string, as a frame does: the renderer works behind it.
static void BM_FontDrawString30(benchmark::State& state) {
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) fontDrawString(10, 300, "%s", kLine30);
  glFinish();
}
BENCHMARK(BM_FontDrawString30)->Unit(benchmark::kMicrosecond);

// The HUD's way: size, colour and shadow set, an escape and a number (30 characters drawn).
static void BM_FontDrawString30ShadowEscape(benchmark::State& state) {
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    fontSize(14);
    fontColor(1, 1, 1);
    fontShadow();
    fontDrawString(10, 300, "Dash \\c(255 20 20)%i  Score %018d", 7, 1200);
  }
  glFinish();
}
BENCHMARK(BM_FontDrawString30ShadowEscape)->Unit(benchmark::kMicrosecond);

// Issued and rasterised: the call followed by glFinish.
static void BM_FontDrawString30Finished(benchmark::State& state) {
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    fontDrawString(10, 300, "%s", kLine30);
    glFinish();
  }
}
BENCHMARK(BM_FontDrawString30Finished)->Unit(benchmark::kMicrosecond);

// The cost of glFinish alone, to subtract from the line above.
static void BM_GlFinishAlone(benchmark::State& state) {
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) glFinish();
}
BENCHMARK(BM_GlFinishAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  BenchScratch scratch;
  if (chdir(scratch.root.c_str()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
