// Fighting through a level frame by frame: shots that wound and kill, the kill's rewards,
// picking up the bonus it drops, and the win that ends the chain.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "effects/kovaoverlay.h"
#include "effects/kovaparticles2.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "gameplay/kovabonus.h"
#include "gameplay/kovabullet.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaplayer.h"
#include "playfixture.h"

namespace {

// A still target the size of the player, so both centres rest at the same height and the
// shots, which fly at the player's centre, meet it. Life 10, kind 1 (counted).
TestEnemy target(float z) { return {1, 100.0f, 10.0f, z, 0.0f, 0.0f, 10.0f, 5.0f, 2.5f}; }

// Where enemy i's body is now.
void enemyPosition(int i, float* x, float* y, float* z) {
  float m[16];
  physicsBodyGetMatrix(kovaLevel.newtonTmpCol[i], m);
  *x = m[12];
  *y = m[13];
  *z = m[14];
}

// What the fight saw of one enemy: its life and state after each frame that changed its life.
struct Wounds {
  std::vector<int> life;
  std::vector<int> state;
  int framesToKill = -1;
};

class Combat : public Playtest {
 protected:
  // Holds fire until enemy e dies (or maxFrames pass), then lets go.
  Wounds fireUntilDead(ENEMY* e, int maxFrames = 400) {
    Wounds w;
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    int life = e->enmTotalLife;
    for (int i = 0; i < maxFrames && kovaRun.running; ++i) {
      frames(1);
      if (e->enmTotalLife != life) {
        life = e->enmTotalLife;
        w.life.push_back(life);
        w.state.push_back(e->enmState);
      }
      if (e->enmState == 5) {
        w.framesToKill = i + 1;
        break;
      }
    }
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    return w;
  }

  // The present bonus nearest (x, y, z), or -1.
  static int bonusNear(float x, float y, float z, float within) {
    for (int i = 0; i < BONUSMAXNUM; ++i) {
      const BONUS& b = bonusSlotList[i];
      if (b.bonState == 0) continue;
      if (std::fabs(b.bonPosX - x) < within && std::fabs(b.bonPosY - y) < within && std::fabs(b.bonPosZ - z) < within)
        return i;
    }
    return -1;
  }
};

TEST_F(Combat, SixHitsKillAnEnemyOfLife10ForScoreABurstAndABonusThePlayerWalksInto) {
  // The second enemy, far off and counted, keeps the kill from winning the level.
  loadLevel({target(400.0f), target(-400.0f)});
  settle();
  kovaPlayerCtl.rot_y = 90.0;  // heading +x, open yard ahead
  placeEnemy(0, 30.0f, 0.0f, 0.0f);
  frames(30);
  ASSERT_GT(kovaLevel.enemyList->enmDistToPlayer, 10.0f) << "the target must not attack";
  ASSERT_LT(kovaLevel.enemyList->enmDistToPlayer, 40.0f);
  float ex, ey, ez;
  enemyPosition(0, &ex, &ey, &ez);
  const int enemies = kovaLevel.enmNum, score = kovaRun.player.plyScore, life = kovaRun.player.plyTotalLife;

  const Wounds w = fireUntilDead(kovaLevel.enemyList);
  EXPECT_EQ(w.life, (std::vector<int>{8, 6, 4, 2, 0, -2}));
  EXPECT_EQ(w.state, (std::vector<int>{4, 4, 4, 4, 4, 5}));
  ASSERT_GT(w.framesToKill, 0) << "the target never died";
  EXPECT_EQ(kovaRun.player.plyScore, score + 200);
  EXPECT_EQ(kovaLevel.enmNum, enemies - 1);
  EXPECT_EQ(kovaRun.player.plyTotalLife, life) << "a still target 30 units off drains nothing";

  const particleStm* burst = kovaLevel.DynPStm;
  ASSERT_NE(burst, nullptr) << "no death burst";
  EXPECT_NEAR(burst->x, ex, 0.1f);
  EXPECT_NEAR(burst->y, ey, 0.1f);
  EXPECT_NEAR(burst->z, ez, 0.1f);
  for (int i = 0; i < burst->nbpart; ++i) {
    const particles& p = burst->partList[i];
    ASSERT_LT(kovaGetDistance3D(p.x, p.y, p.z, ex, ey, ez), 5.0f) << "particle " << i << " bursts elsewhere";
  }
  const int slot = bonusNear(ex, ey, ez, 0.1f);
  ASSERT_GE(slot, 0) << "no bonus where the enemy died";
  const int kind = bonusSlotList[slot].bonType;
  ASSERT_TRUE(kind == 0 || kind == 1) << kind;

  // A dead enemy stays dead: more shots at its place change nothing.
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
  frames(60);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
  EXPECT_EQ(kovaLevel.enemyList->enmTotalLife, -2);
  EXPECT_EQ(kovaLevel.enemyList->enmState, 5);
  EXPECT_EQ(kovaRun.player.plyScore, score + 200);
  EXPECT_EQ(kovaLevel.enmNum, enemies - 1);

  // Walk into it with room for either kind to show what it gives.
  kovaRun.player.plyTotalLife = 90;
  kovaRun.player.plyCurrentDashPower = 10.0f;
  const BONUS preset = bonusSlotPreset[kind];
  platformScriptKey(KOVA_KEY_W, KOVA_PRESS);
  int walked = 0;
  while (walked < 500 && bonusSlotList[slot].bonState != 0) {
    frames(1);
    ++walked;
  }
  platformScriptKey(KOVA_KEY_W, KOVA_RELEASE);
  ASSERT_EQ(bonusSlotList[slot].bonState, 0) << "the bonus was never collected";
  EXPECT_GT(bonusSlotList[slot].bonLife, 0.0f) << "the bonus ran out instead of being collected";
  EXPECT_NEAR(px(), ex, kovaBodyRadius(kovaRun.player.plyRadiusCol) + BONUS_RADIUS_COL + 0.1f)
      << "collected before the player's body reached it";
  EXPECT_GT(std::fabs(px() - ex), kovaBodyRadius(kovaRun.player.plyRadiusCol)) << "collected late";
  EXPECT_EQ(kovaRun.player.plyScore, score + 200 + preset.bonScorePower);
  EXPECT_EQ(kovaRun.player.plyTotalLife, 90 + (preset.bonLifePower > 0 ? preset.bonLifePower : 0));
  EXPECT_FLOAT_EQ(kovaRun.player.plyCurrentDashPower, std::max(10.0f, static_cast<float>(preset.bonDashPower)));
  EXPECT_GT(preset.bonScorePower + preset.bonLifePower + preset.bonDashPower, 0) << "the campaign's bonus gives nothing";
}

TEST_F(Combat, KillingEveryCountedEnemyWinsTheLastLevelOfTheChain) {
  loadLevel({target(400.0f), target(-400.0f)});
  settle();
  kovaPlayerCtl.rot_y = 90.0;
  placeEnemy(0, 30.0f, 0.0f, 0.0f);
  placeEnemy(1, 0.0f, 0.0f, -40.0f);  // behind the first line of fire
  frames(30);
  ASSERT_EQ(kovaLevel.enmNum, 2);

  ASSERT_GT(fireUntilDead(kovaLevel.enemyList).framesToKill, 0);
  frames(40);  // the last shots fly out
  EXPECT_EQ(kovaLevel.enmNum, 1);
  EXPECT_EQ(kovaRun.gameStat, -1) << "won with an enemy left";
  EXPECT_NE(kovaFadeGetState(), 1);

  kovaPlayerCtl.rot_y = 180.0;  // heading -z, at the second enemy
  ASSERT_GT(fireUntilDead(kovaLevel.enemyList->next).framesToKill, 0);
  EXPECT_EQ(kovaLevel.enmNum, 0);
  EXPECT_EQ(kovaRun.gameStat, 1);
  EXPECT_EQ(kovaFadeGetState(), 1);
  // This level names "end" as its next one: after the win the chain shows the last screen.
  EXPECT_EQ(kovaRun.fileNextLevel, "end");
  frames(95);
  EXPECT_EQ(kovaRun.running, 1) << "the closing fade takes a second";
  frames(15);
  EXPECT_EQ(kovaRun.running, 0);
  EXPECT_EQ(kovaRun.gameStat, 1);
}

// The colour the last frame left at a world point, read back from the frame it drew.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(float x, float y, float z) {
  GLdouble modelview[16], projection[16];
  const GLint viewport[4] = {0, 0, kovaRun.width, kovaRun.height};
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(60.0, static_cast<double>(kovaRun.width) / kovaRun.height, 1.0, 1024.0);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(kovaPlayerCtl.Veye.v[X], kovaPlayerCtl.Veye.v[Y], kovaPlayerCtl.Veye.v[Z], kovaPlayerCtl.MtxPlayer.m[12],
            kovaPlayerCtl.MtxPlayer.m[13], kovaPlayerCtl.MtxPlayer.m[14], 0, 1, 0);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glPopMatrix();
  GLdouble wx, wy, wz;
  gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
  unsigned char rgb[3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(static_cast<int>(wx), static_cast<int>(wy), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(Combat, ShotsShowBlueWhateverTextureThePlayerModelLeftBound) {
  loadLevel({target(400.0f)});
  frames(250);  // past the opening fade
  kovaPlayerCtl.rot_y = 90.0;
  kovaRun.level = 0.2f;  // the camera close behind, so a shot covers several pixels
  frames(2);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
  frames(2);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
  frames(1);
  const BULLET& shot = bulletSlot[0];
  ASSERT_GT(shot.bulLife, 0.0f) << "no shot in flight";
  const Rgb c = pixelAt(shot.bulPosX, shot.bulPosY + 6, shot.bulPosZ);
  kovaRun.level = KOVA_CAMERA_LEVEL_DEFAULT;
  EXPECT_GE(c.b, 250) << c.r << " " << c.g << " " << c.b;
  EXPECT_GE(c.b - std::max(c.r, c.g), 150) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
