// Shots, pickups and the enemy count in play: enemies of every size on the floor can be shot,
// the bonus each drops can be walked into, and only counted kinds change the count.
#include <gtest/gtest.h>

#include <cmath>

#include "app/kovagame.h"
#include "app/kovasetup.h"
#include "effects/kovaoverlay.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "gameplay/kovabonus.h"
#include "gameplay/kovaenemy.h"
#include "playfixture.h"

namespace {

class Hits : public Playtest {
 protected:
  // Holds fire at enemy e for at most maxFrames; the frames it took to kill it, or -1.
  int fireUntilDead(const ENEMY* e, int maxFrames) {
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    int frame = 0;
    while (frame < maxFrames && kovaRun.running && e->enmState != 5) {
      frames(1);
      ++frame;
    }
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    return e->enmState == 5 ? frame : -1;
  }
  static int presentBonuses() {
    int n = 0;
    for (const BONUS& b : bonusSlotList) n += b.bonState != 0;
    return n;
  }
};

// A still enemy that one hit kills (life 0), of collision radius r, standing on the floor
// 12 units beyond its body in front of the player; a counted one far off keeps the level on.
TEST_F(Hits, EnemiesOfEveryRadiusOnTheFloorAreShotAndTheirBonusWalkedInto) {
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE(testing::Message() << "collision radius " << r);
    const float radius = static_cast<float>(r);
    loadLevel({{1, 100.0f, 10.0f, 400.0f}, {1, 100.0f, 10.0f, -400.0f, 0.0f, 0.0f, 0.0f, 5.0f, radius}});
    settle();
    kovaPlayerCtl.rot_y = 90.0;  // heading +x, open yard ahead
    const float ahead = kovaBodyRadius(radius) + 12.0f;
    placeEnemy(1, ahead, kovaBodyRadius(radius) - kovaBodyRadius(kovaRun.player.plyRadiusCol) + 1.0f, 0.0f);
    frames(60);  // it settles on the floor
    float body[16];
    physicsBodyGetMatrix(kovaLevel.newtonTmpCol[1], body);
    ASSERT_NEAR(body[13] - kovaBodyRadius(radius), py() - kovaBodyRadius(kovaRun.player.plyRadiusCol), 0.5f)
        << "both stand on one floor";

    ASSERT_GT(fireUntilDead(kovaLevel.enemyList->next, 100), 0) << "never hit";
    ASSERT_EQ(presentBonuses(), 1);
    platformScriptKey(KOVA_KEY_W, KOVA_PRESS);
    for (int i = 0; i < 300 && presentBonuses() > 0; ++i) frames(1);
    platformScriptKey(KOVA_KEY_W, KOVA_RELEASE);
    EXPECT_EQ(presentBonuses(), 0) << "the bonus was never collected";
    kovaLevelTeardown();
  }
}

TEST_F(Hits, OnlyCountedKindsLowerTheEnemyCount) {
  // Kind 4 has no model and does not count; the far kind 1 does.
  loadLevel({{1, 100.0f, 10.0f, 400.0f}, {4, 100.0f, 10.0f, -400.0f, 0.0f, 0.0f, 0.0f, 5.0f, 2.5f}});
  settle();
  ASSERT_EQ(kovaLevel.enmNum, 1);
  kovaPlayerCtl.rot_y = 90.0;
  placeEnemy(1, 30.0f, 0.0f, 0.0f);
  frames(30);
  ASSERT_GT(fireUntilDead(kovaLevel.enemyList->next, 100), 0);
  frames(5);
  EXPECT_EQ(kovaLevel.enmNum, 1) << "an uncounted kind's death changed the count";
  EXPECT_EQ(kovaRun.gameStat, -1) << "won with a counted enemy left";
  EXPECT_NE(kovaFadeGetState(), 1);
}

}  // namespace
