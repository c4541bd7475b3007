// The demo campaign played through by a scripted player at several frame rates: the simple
// policy of turning to the nearest enemy, closing in, firing and dashing when hurt wins
// every level in time; a player who stands still loses the last level, but not at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "core/kovavector.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "playfixture.h"

namespace {

constexpr int kLevels = 3;
constexpr double kTimeLimit = 180.0;  // seconds of game time a level may take

enum class Policy { Fight, StandStill };

struct Outcome {
  bool won = false;
  bool lost = false;
  bool fell = false;  // the player dropped below the level's floor
  double seconds = 0.0;
  int life = 0;
  std::string survivors;  // where the enemies left alive are, for a failure's message
};

// The nearest living enemy, or nullptr.
const ENEMY* nearestEnemy(float px, float pz, float* distance) {
  const ENEMY* nearest = nullptr;
  for (const ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    if (e->enmState == 5) continue;
    float m[16];
    physicsBodyGetMatrix(kovaLevel.newtonTmpCol[e->id], m);
    const float d = std::hypot(m[12] - px, m[14] - pz);
    if (!nearest || d < *distance) {
      nearest = e;
      *distance = d;
    }
  }
  return nearest;
}

std::string survivors() {
  std::string out;
  for (const ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    if (e->enmState == 5) continue;
    float m[16];
    physicsBodyGetMatrix(kovaLevel.newtonTmpCol[e->id], m);
    char line[96];
    std::snprintf(line, sizeof line, " kind %d state %d life %d at (%.0f, %.0f, %.0f);", e->enmType, e->enmState,
                  e->enmTotalLife, m[12], m[13], m[14]);
    out += line;
  }
  return out;
}

class Campaign : public Playtest {
 protected:
  // Plays level n (1 to 3) at fps frames/s until it is won or lost, or the time runs out.
  Outcome play(int n, int fps, Policy policy) {
    kovaRun.fileNextLevel = "def/lvl" + std::to_string(n) + ".xml";
    kovaLevelBegin();
    kovaLevelSetup();
    frameTime_ = -1.0;
    const double frame = 1.0 / fps;
    Outcome o;
    bool dashHeld = false;
    if (policy == Policy::Fight) platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    const int limit = static_cast<int>(kTimeLimit * fps);
    int i = 0;
    for (; i < limit && kovaRun.gameStat == -1 && kovaRun.running; ++i) {
      if (policy == Policy::Fight) {
        float distance = 0.0f;
        if (const ENEMY* target = nearestEnemy(px(), pz(), &distance)) {
          float m[16];
          physicsBodyGetMatrix(kovaLevel.newtonTmpCol[target->id], m);
          const double wanted = std::atan2(m[12] - px(), m[14] - pz()) * 180.0 / PI;
          const double turn = std::remainder(wanted - kovaPlayerCtl.rot_y, 360.0);
          // The mouse turns 0.3 degrees per pixel, leftwards for a positive turn.
          platformScriptMouseMove(static_cast<int>(kovaRun.xpos - std::lround(turn / 0.3)), static_cast<int>(kovaRun.ypos));
          platformScriptKey(KOVA_KEY_W, distance > 60.0f ? KOVA_PRESS : KOVA_RELEASE);
        }
        const bool dash = kovaRun.player.plyTotalLife < 30 && !dashHeld;
        platformScriptMouseButton(KOVA_MOUSE_BUTTON_RIGHT, dash ? KOVA_PRESS : KOVA_RELEASE);
        dashHeld = dash;
      }
      frames(1, frame);
      if (py() < levelLowestY - 20.0f) o.fell = true;
    }
    o.survivors = survivors();
    o.won = kovaRun.gameStat == 1;
    o.lost = kovaRun.gameStat == 0;
    o.seconds = i * frame;
    o.life = kovaRun.player.plyTotalLife;
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_RIGHT, KOVA_RELEASE);
    platformScriptKey(KOVA_KEY_W, KOVA_RELEASE);
    frames(1, frame);  // the releases arrive
    kovaLevelTeardown();
    return o;
  }
};

class CampaignAtFrameRate : public Campaign, public ::testing::WithParamInterface<int> {};

TEST_P(CampaignAtFrameRate, TheScriptedPlayerWinsEveryLevelWithinThreeMinutes) {
  const int fps = GetParam();
  for (int n = 1; n <= kLevels; ++n) {
    const Outcome o = play(n, fps, Policy::Fight);
    std::printf("level %d at %3d frames/s: %s after %.1f s, life %d%s\n", n, fps, o.won ? "won" : "lost", o.seconds,
                o.life, o.fell ? ", fell out" : "");
    EXPECT_TRUE(o.won) << "level " << n << " at " << fps << " frames/s: life " << o.life << " after " << o.seconds
                       << " s, player at (" << px() << ", " << pz() << "), left:" << o.survivors;
    EXPECT_FALSE(o.fell) << "level " << n << " at " << fps << " frames/s";
  }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CampaignAtFrameRate, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "fps";
                         });

TEST_F(Campaign, StandingStillLosesTheLastLevelAfterTenSecondsAtEveryFrameRate) {
  std::vector<double> times;
  for (int fps : {30, 60, 144}) {
    const Outcome o = play(kLevels, fps, Policy::StandStill);
    std::printf("level %d at %3d frames/s, standing still: %s after %.1f s\n", kLevels, fps,
                o.lost ? "lost" : "not lost", o.seconds);
    EXPECT_TRUE(o.lost) << fps << " frames/s";
    EXPECT_GE(o.seconds, 10.0) << fps << " frames/s";
    times.push_back(o.seconds);
  }
  const double shortest = *std::min_element(times.begin(), times.end());
  const double longest = *std::max_element(times.begin(), times.end());
  EXPECT_LE(longest - shortest, shortest / 3) << "from " << shortest << " s to " << longest << " s";
}

}  // namespace
