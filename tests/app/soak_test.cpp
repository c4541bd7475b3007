// The campaign's levels loaded and torn down again and again in one process: nothing may
// pile up (memory, texture slots, display lists).
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovasetup.h"
#include "core/kovatexman.h"
#include "extern/platform.h"
#include "playfixture.h"

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Sets up and tears down the whole chain once, with a few frames of play in each level.
void playChainOnce() {
  kovaRun.fileNextLevel = "def/lvl1.xml";
  while (kovaRun.fileNextLevel != "end") {
    kovaLevelBegin();
    kovaLevelSetup();
    for (int i = 0; i < 30 && kovaRun.running; ++i) kovaFrame();
    kovaLevelTeardown();
    for (const TEXTURE& slot : textureSlot) ASSERT_EQ(slot.texLoaded, 0) << "slot left in use";
    ASSERT_FALSE(glIsList(1)) << "the level's display list outlived it";
  }
}

class Soak : public Playtest {};

TEST_F(Soak, TwentyRunsThroughTheCampaignLeaveNothingBehind) {
  platformScriptSetFrameTime(1.0 / 60);
  playChainOnce();
  playChainOnce();
  const long before = residentKb();
  for (int run = 0; run < 18; ++run) playChainOnce();
  const long growth = residentKb() - before;
  std::printf("resident memory grew by %ld kB over 18 runs\n", growth);
  EXPECT_LT(growth, 8 * 1024);
}

}  // namespace
