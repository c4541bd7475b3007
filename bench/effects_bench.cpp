// effects_bench.cpp -- cost of the frame's effects pass at 800 x 600: 50 live billboards and
// 20 streams of 100 particles, drawn additively as the frame loop does, finished on the GPU.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "effects/kovabillboard.h"
#include "effects/kovaparticledraw.h"
#include "effects/kovaparticles2.h"
#include "extern/platform.h"

// Counts C++ allocations, to show that a frame allocates nothing once the streams exist.
// (GCC cannot see that these replacements pair up.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kStreams = 20;
constexpr int kParticles = 100;
constexpr int kTexture = 1;

// A soft round spot, as particle and flash textures are.
void makeSpotTexture() {
  std::vector<unsigned char> rgba(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f)) / 16.0f;
      unsigned char v = static_cast<unsigned char>(255 * std::fmax(0.0f, 1.0f - d));
      unsigned char* p = &rgba[(y * 32 + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  glBindTexture(GL_TEXTURE_2D, kTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

particleStm* makeStream(particleStm* last, int i) {
  particleStm* s = kovaAddPStmSlot(last, kParticles);
  s->nbpart = kParticles;
  s->id = i;
  s->time = -1;  // burns for ever, so every frame carries all 100 particles
  // the demo campaign's torch: lives of 0.7 to 2 s, slow particles rising under gravity
  s->duration = 0.5f;
  s->size = 1.2f;
  s->alpha = 1.0f;
  s->texid = kTexture;
  s->x = -80.0f + 40.0f * (i % 5);
  s->y = 10.0f * (i / 5);
  s->z = 0;
  s->gy = 60;
  s->Cslowdown = 12;
  s->delay = 25;
  s->rainbow = i % 2;
  kova_particleInit(s, s->partList);
  return s;
}

void setCamera() {
  glViewport(0, 0, 800, 600);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 800.0 / 600.0, 1, 5000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 30, -150, 0, 15, 0, 0, 1, 0);
}

struct Scene {
  bool ready = false;
  particleStm* staticList = nullptr;
  particleStm* dynList = nullptr;
};

// Google Benchmark calls the benchmark several times: the window and streams are made once.
Scene& scene() {
  static Scene s;
  static bool tried = false;
  if (tried) return s;
  tried = true;
  if (!platformInit() || !platformOpenWindow(800, 600, 0)) return s;
  makeSpotTexture();
  setCamera();
  particleStm* last = nullptr;
  for (int i = 0; i < kStreams / 2; ++i) {
    last = makeStream(last, i);
    if (!s.staticList) s.staticList = last;
  }
  last = nullptr;
  for (int i = kStreams / 2; i < kStreams; ++i) {
    last = makeStream(last, i);
    if (!s.dynList) s.dynList = last;
  }
  for (int i = 0; i < BILLBOARDMAXNUM; ++i) {
    kovaAddBillboardSlot(i % 2 ? 1.0f : 0.0f, 1e9f, kTexture, -90.0f + 4 * i, 5, 20, 15);
    billboardSlot[i].bilLifeCurrent = 0.5e9f;  // half grown, and they stay live
  }
  s.ready = true;
  return s;
}

// The game's own effects pass, over the bench's streams.
void effectsPass(const Scene& s, float elapsed) {
  kovaLevel.StaticPStm = s.staticList;
  FirstDynPStm = s.dynList;
  glEnable(GL_TEXTURE_2D);  // the frame leaves texturing on before the pass
  kovaEffectsPass(0, 0, 0, elapsed);
}

void BM_EffectsPass(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ready) {
    state.SkipWithError("no display");
    return;
  }
  const float elapsed = 1.0f / 60;
  effectsPass(s, elapsed);
  glFinish();
  long before = allocations.load();
  for (auto _ : state) {
    effectsPass(s, elapsed);
    glFinish();
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / state.iterations());
  int live = 0;
  for (particleStm* list : {s.staticList, s.dynList})
    for (particleStm* st = list; st; st = st->partSysNext)
      for (int i = 0; i < st->nbpart; ++i) live += st->partList[i].active;
  state.counters["live_particles"] = live;
  int billboards = 0;
  for (const BILLBOARD& b : billboardSlot) billboards += b.bilState;
  state.counters["live_billboards"] = billboards;
}

// Whole frames at 800 x 600, cleared and swapped as the game does, with and without the
// effects pass: their difference is what the pass adds to a frame (the swap's wait on the
// software renderer is paid once per frame either way).
void frames(benchmark::State& state, bool withEffects) {
  Scene& s = scene();
  if (!s.ready) {
    state.SkipWithError("no display");
    return;
  }
  platformSwapInterval(0);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (withEffects) effectsPass(s, 1.0f / 60);
    platformSwapBuffers();
  }
}
void BM_FrameWithoutEffects(benchmark::State& state) { frames(state, false); }
void BM_FrameWithEffects(benchmark::State& state) { frames(state, true); }

}  // namespace

// Each case runs 2 s by default, as the frame's figures are noisy; --benchmark_min_time given
// on the command line (a quick check) takes its place.
int main(int argc, char** argv) {
  bool minTimeGiven = false;
  for (int i = 1; i < argc; ++i) minTimeGiven |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (auto [name, run] : {std::pair{"BM_EffectsPass", BM_EffectsPass},
                           std::pair{"BM_FrameWithoutEffects", BM_FrameWithoutEffects},
                           std::pair{"BM_FrameWithEffects", BM_FrameWithEffects}}) {
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond);
    if (!minTimeGiven) bench->MinTime(2.0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
