// main.cpp -- kova-makedata OUTDIR: writes the whole demo campaign, the same bytes on every run.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "makedata.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kova-makedata OUTDIR\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  mdOutDir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(mdOutDir, ec);
  mdMakeFont();
  mdMakeTitle();
  mdMakeTextures();
  mdMakeSkybox();
  mdMakeMaps();
  mdMakeModels();
  mdMakeSounds();
  mdMakeMusic();
  mdMakeDefinitions();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("kova-makedata: campaign written to %s in %.2f s\n", mdOutDir.c_str(), secs);
  return 0;
}
