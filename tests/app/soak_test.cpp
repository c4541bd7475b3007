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
#include "effects/kovaparticles2.h"
#include "gameplay/kovaenemy.h"
#include "extern/platform.h"
#include "playfixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

int listLength(const particleStm* head) {
  int n = 0;
  for (; head; head = head->partSysNext) ++n;
  return n;
}

class Soak : public Playtest {
 protected:
  // Sets up and tears down the whole chain once, with a few frames of play in each level and
  // dynamic particle streams spawned the two ways play spawns them: the Insert key's spray and
  // an enemy's death burst.
  void playChainOnce() {
    kovaRun.fileNextLevel = "def/lvl1.xml";
    while (kovaRun.fileNextLevel != "end") {
      kovaLevelBegin();
      kovaLevelSetup();
      for (int i = 0; i < 10 && kovaRun.running; ++i) kovaFrame();
      platformScriptKey(KOVA_KEY_INSERT, KOVA_PRESS);
      for (int i = 0; i < 3 && kovaRun.running; ++i) kovaFrame();
      platformScriptKey(KOVA_KEY_INSERT, KOVA_RELEASE);
      killFirstEnemy();
      sprays += listLength(kovaGetDynPStm());
      for (int i = 0; i < 10 && kovaRun.running; ++i) kovaFrame();
      kovaLevelTeardown();
      for (const TEXTURE& slot : textureSlot) ASSERT_EQ(slot.texLoaded, 0) << "slot left in use";
      ASSERT_FALSE(glIsList(1)) << "the level's display list outlived it";
      ASSERT_EQ(kovaGetDynPStm(), nullptr) << "dynamic streams outlived the level";
    }
  }

  // One shot kills an enemy with no life left; it stands in the line of fire.
  void killFirstEnemy() {
    ENEMY* first = kovaLevel.enemyList;
    if (!first) return;
    first->enmTotalLife = 0;
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    for (int i = 0; i < 60 && kovaRun.running && first->enmState != 5; ++i) {  // 5: dead
      placeEnemy(0, 0.0f, 0.0f, 12.0f);
      kovaFrame();
    }
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    kills += first->enmState == 5;
  }

  int sprays = 0;  // dynamic streams alive just before the teardowns
  int kills = 0;
};

TEST_F(Soak, TwentyRunsThroughTheCampaignLeaveNothingBehind) {
  platformScriptSetFrameTime(1.0 / 60);
  playChainOnce();
  playChainOnce();
  const long before = residentKb();
  for (int run = 0; run < 18; ++run) playChainOnce();
  const long growth = residentKb() - before;
  std::printf("resident memory grew by %ld kB over 18 runs; %d dynamic streams and %d kills\n", growth, sprays,
              kills);
  // AddressSanitizer keeps freed memory in quarantine, so there the resident size grows
  // whatever the game does; its leak checker, at exit, is the test of that build.
  if (!kSanitized) {
    EXPECT_LT(growth, 8 * 1024);
  }
  EXPECT_GE(kills, 20) << "the soak must release death bursts too";
  EXPECT_GE(sprays, 2 * kills) << "the soak must release sprays and bursts";
}

}  // namespace
