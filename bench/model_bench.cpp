// model_bench.cpp -- model load time, one model's animation step and skinned draw per frame,
// and a frame of 20 animated models at 800 x 600.
//
// The demo models come from KOVA_DATA_DIR/models (or $KOVA_BENCH_MODELS); the real ones from
// KOVA_REALDATA_DIR/ms3d. The game reads models only from inside its data folder (the working
// directory), so they are copied into a scratch folder of this run's own and loaded from there
// by relative names. Run with --benchmark_repetitions=N to read medians.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <unistd.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/kovatexman.h"
#include "extern/multitexture.h"
#include "extern/platform.h"
#include "model/milkshapemodel.h"
#include "benchsupport.h"

namespace {

int64_t benchClockMs = 0;
int64_t benchCounter() { return benchClockMs; }

struct ModelFile {
  std::string label;
  std::string path;
  float center[3];
  float size;  // largest extent of the bind pose
};

std::vector<ModelFile> demoModels;
ModelFile largestReal;

// The bind pose's extent straight from the file's vertex records.
bool measure(ModelFile& file) {
  FILE* f = std::fopen(file.path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> b;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + got);
  std::fclose(f);
  if (b.size() < 16) return false;
  size_t count = b[14] | b[15] << 8;
  if (b.size() < 16 + 15 * count) return false;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) {
      float v;
      std::memcpy(&v, &b[16 + 15 * i + 1 + 4 * k], 4);
      lo[k] = std::min(lo[k], v);
      hi[k] = std::max(hi[k], v);
    }
  file.size = 1e-3f;
  for (int k = 0; k < 3; ++k) {
    file.center[k] = count ? (lo[k] + hi[k]) / 2 : 0;
    file.size = std::max(file.size, count ? hi[k] - lo[k] : 1.0f);
  }
  return true;
}

std::vector<std::string> listModels(const std::string& dir) {
  std::vector<std::string> paths;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 5 && name.substr(name.size() - 5) == ".ms3d") paths.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void loadOrDie(MODEL* mod, const ModelFile& file) {
  Model_New(mod);
  if (Model_LoadModelData(mod, file.path.c_str(), file.label.c_str()) != 1) {
    std::fprintf(stderr, "cannot load %s\n", file.path.c_str());
    std::exit(1);
  }
}

void BM_Load(benchmark::State& state, ModelFile file) {
  for (auto _ : state) {
    MODEL mod;
    loadOrDie(&mod, file);
    Model_Delete(&mod);
    state.PauseTiming();
    kovaTexManFreeList();
    state.ResumeTiming();
  }
}

void setView() {
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60, 800.0 / 600.0, 1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

// Places a model of any size in a 10-unit cell at (x, y), 40 units in front of the camera.
void place(const ModelFile& file, float x, float y) {
  glLoadIdentity();
  glTranslatef(x, y, -40);
  float scale = 8 / file.size;
  glScalef(scale, scale, scale);
  glTranslatef(-file.center[0], -file.center[1], -file.center[2]);
}

// One frame of one model: the step of its walk clip and its skinned draw, finished by GL.
void BM_AdvanceAndDraw(benchmark::State& state, ModelFile file) {
  MODEL mod;
  loadOrDie(&mod, file);
  setView();
  place(file, 0, 0);
  for (auto _ : state) {
    benchClockMs += 16;
    Model_AdvanceAnimation(&mod, 5, 20);
    Model_Draw(&mod);
    glFinish();
  }
  Model_Delete(&mod);
  kovaTexManFreeList();
}

// The animation step alone, for the per-joint cost.
void BM_Advance(benchmark::State& state, ModelFile file) {
  MODEL mod;
  loadOrDie(&mod, file);
  for (auto _ : state) {
    benchClockMs += 16;
    Model_AdvanceAnimation(&mod, 5, 20);
  }
  state.counters["joints"] = mod.numJoints;
  state.counters["ns_per_joint"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * std::max(mod.numJoints, 1),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Model_Delete(&mod);
  kovaTexManFreeList();
}

// A whole frame: clear, 20 models (the demo models in turn) animated and drawn, swap.
void BM_TwentyModelsFrame(benchmark::State& state, std::vector<ModelFile> files) {
  std::vector<MODEL> models(20);
  for (int i = 0; i < 20; ++i) loadOrDie(&models[i], files[i % files.size()]);
  setView();
  for (auto _ : state) {
    benchClockMs += 16;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 20; ++i) {
      place(files[i % files.size()], -20.0f + 10.0f * (i % 5), -15.0f + 10.0f * (i / 5));
      Model_AdvanceAnimation(&models[i], 5, 20);
      Model_Draw(&models[i]);
    }
    platformSwapBuffers();
    glFinish();
  }
  for (MODEL& m : models) Model_Delete(&m);
  kovaTexManFreeList();
}

// The same frame without models: what clearing and swapping cost on their own.
void BM_EmptyFrame(benchmark::State& state) {
  setView();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platformSwapBuffers();
    glFinish();
  }
}

// Copies the demo models to scratch/models and the largest real one to scratch/real, then
// works in scratch: the game loads model textures from "./models/".
void registerAll(const BenchScratch& scratch) {
  const char* override = std::getenv("KOVA_BENCH_MODELS");
  std::string demoDir = override ? override : std::string(KOVA_DATA_DIR) + "/models";
  std::error_code failed;
  if (std::filesystem::is_directory(demoDir, failed))
    benchCopyEntries(demoDir, scratch.root / "models");
  else
    std::fprintf(stderr, "no folder %s\n", demoDir.c_str());
  off_t largest = -1;
  std::string largestPath;
  for (const std::string& path : listModels(std::string(KOVA_REALDATA_DIR) + "/ms3d")) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > largest) {
      largest = st.st_size;
      largestPath = path;
    }
  }
  if (largest >= 0) {
    std::filesystem::create_directories(scratch.root / "real");
    std::filesystem::copy_file(largestPath, scratch.root / "real" / baseName(largestPath));
  }
  if (chdir(scratch.root.c_str()) != 0) {
    std::perror(scratch.root.c_str());
    std::exit(1);
  }
  for (const std::string& path : listModels("models")) {
    ModelFile file{"demo/" + baseName(path), path, {0, 0, 0}, 1};
    if (measure(file)) demoModels.push_back(file);
  }
  if (largest >= 0) largestReal = {"real/" + baseName(largestPath), "real/" + baseName(largestPath), {0, 0, 0}, 1};
  std::vector<ModelFile> files = demoModels;
  if (largest >= 0 && measure(largestReal)) files.push_back(largestReal);
  for (const ModelFile& f : files) {
    benchmark::RegisterBenchmark(("Load/" + f.label).c_str(), BM_Load, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Advance/" + f.label).c_str(), BM_Advance, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("AdvanceAndDraw/" + f.label).c_str(), BM_AdvanceAndDraw, f)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("EmptyFrame", BM_EmptyFrame)->Unit(benchmark::kMillisecond);
  std::vector<ModelFile> crowd = demoModels.empty() ? files : demoModels;
  if (!crowd.empty())
    benchmark::RegisterBenchmark(demoModels.empty() ? "TwentyModelsFrame/real" : "TwentyModelsFrame/demo",
                                 BM_TwentyModelsFrame, crowd)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (!platformInit() || !platformOpenWindow(800, 600, 0, 1)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  kovaLoadMultitexture();
  platformSwapInterval(0);
  Timer_SetClockSources(benchCounter, 1000, nullptr);
  kovaSetResDir("./models/");
  // The table goes to the real standard output; the "loading model" lines to /dev/null.
  int tableFd = dup(1);
  std::ofstream table("/dev/fd/" + std::to_string(tableFd));
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchScratch scratch;
  registerAll(scratch);
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&table);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  platformTerminate();
  return 0;
}
