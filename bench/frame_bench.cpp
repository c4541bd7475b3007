// frame_bench.cpp -- frame time of each demo level at 800 x 600 over a scripted route
// (forward held, the heading turning, firing), split into physics, game rules and the
// rest (drawing); level load time and peak memory. A plain timing program: run it from the
// build folder under an X server. "frame_bench N heavy" plays level 3 only, as a heavy
// fight: every enemy brought within chasing distance, firing held, a stream sprayed now
// and then.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "extern/multitexture.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "benchsupport.h"

static double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

int main(int argc, char** argv) {
  const int frameCount = argc > 1 ? std::atoi(argv[1]) : 2000;
  const bool heavy = argc > 2 && std::string(argv[2]) == "heavy";
  if (chdir(KOVA_DATA_DIR) != 0) {
    std::fprintf(stderr, "no campaign at %s\n", KOVA_DATA_DIR);
    return 1;
  }
  // The log goes to a scratch folder of this run's own, not into the campaign: a copy, as
  // the game refuses links that lead out of its data folder.
  BenchScratch scratch;
  benchCopyEntries(".", scratch.root);
  if (chdir(scratch.root.c_str()) != 0) return 1;

  if (!benchOpenWindow(800, 600)) return 1;
  platformScriptBegin(1.0 / 60);
  kovaGlInit();

  std::printf("%-14s %8s %9s %9s %9s %9s %9s %10s\n", "level", "load ms", "median ms", "p99 ms", "physics", "rules",
              "effects", "frames/s");
  kovaRun.fileNextLevel = heavy ? "def/lvl3.xml" : "def/lvl1.xml";
  while (kovaRun.fileNextLevel != "end") {
    const std::string name = kovaRun.fileNextLevel;
    kovaLevelBegin();
    const auto loadStart = std::chrono::steady_clock::now();
    kovaLevelSetup();
    const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    std::vector<double> total, physics, rules, effects;
    platformScriptKey(KOVA_KEY_W, KOVA_PRESS);
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    kovaRun.player.plyTotalLife = 1 << 30;  // the route must not end in death
    if (heavy) {
      int k = 0;
      for (ENEMY* e = kovaLevel.enemyList; e; e = e->next, ++k) {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[12] = 100.0f + 30.0f + 8.0f * (k % 6);
        m[13] = 10.0f;
        m[14] = -40.0f + 16.0f * (k / 6);
        physicsBodySetMatrix(kovaLevel.newtonTmpCol[e->id], m);
      }
    }
    for (int i = 0; i < frameCount; ++i) {
      kovaPlayerCtl.rot_y += (i / 200) % 2 ? 0.6 : -0.6;
      if (heavy) platformScriptKey(KOVA_KEY_INSERT, i % 30 == 0 ? KOVA_PRESS : KOVA_RELEASE);
      if (kovaRun.running == 0) break;
      kovaFrame();
      total.push_back(lastFrameCost.total * 1000);
      physics.push_back(lastFrameCost.physics * 1000);
      rules.push_back(lastFrameCost.rules * 1000);
      effects.push_back(lastFrameCost.effects * 1000);
    }
    platformScriptKey(KOVA_KEY_W, KOVA_RELEASE);
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    kovaLevelTeardown();
    if (heavy) kovaRun.fileNextLevel = "end";
    const double median = percentile(total, 0.5);
    std::printf("%-14s %8.0f %9.2f %9.2f %9.2f %9.2f %9.2f %10.0f\n", name.c_str(), loadMs, median,
                percentile(total, 0.99), percentile(physics, 0.5), percentile(rules, 0.5), percentile(effects, 0.5),
                1000.0 / median);
  }
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %ld MB\n", usage.ru_maxrss / 1024);
  platformTerminate();
  return 0;
}
