// A level's own characters in play: the player's start from the level file, a kind's model
// scaled with its body, and a death clip played where the enemy fell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "playfixture.h"

namespace {

float enemyHeightAboveFloor(int i) {
  float body[16];
  physicsBodyGetMatrix(kovaLevel.newtonTmpCol[i], body);
  return body[13] - kovaGetFloor(body[12], body[13], body[14]);
}

TEST_F(Playtest, TheLevelPlacesThePlayerAndAScaledKindGrowsItsBody) {
  levelXml = "<playerstart><posx>130</posx><posy>12</posy><posz>20</posz><angle>90</angle></playerstart>";
  entityXml = "<model><kind>1</kind><scale>2</scale></model>";
  loadLevel({{1, 100.0f, 10.0f, 60.0f}, {2, 150.0f, 10.0f, 60.0f}});
  EXPECT_NEAR(px(), 130.0f, 1e-3f);
  EXPECT_NEAR(py(), 12.0f, 1e-3f);
  EXPECT_NEAR(pz(), 20.0f, 1e-3f);
  EXPECT_DOUBLE_EQ(kovaPlayerCtl.rot_y, 90.0);
  settle();
  EXPECT_NEAR(px(), 130.0f, 1.0f) << "it starts where the level says, and stays";
  // colradius 4 (the fixture's): a sphere of 8, twice that for the kind scaled by 2.
  EXPECT_FLOAT_EQ(kovaLevel.enemyList->enmRadiusCol, 8.0f);
  EXPECT_NEAR(enemyHeightAboveFloor(0), 16.0f, 0.5f);
  EXPECT_NEAR(enemyHeightAboveFloor(1), 8.0f, 0.5f);
}

// A level with a still kind-1 target 30 units ahead on +x (and a far enemy that keeps the
// level going), the target shot down; false when it never dies.
bool shootDownTarget(Playtest* test, const std::function<void(int)>& frames, const std::function<void()>& settle) {
  (void)test;
  settle();
  kovaPlayerCtl.rot_y = 90.0;
  frames(30);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
  for (int i = 0; i < 400 && kovaLevel.enemyList->enmState != 5; ++i) frames(1);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
  return kovaLevel.enemyList->enmState == 5;
}

const std::vector<TestEnemy> kTargetAndBystander = {{1, 130.0f, 10.0f, 0.0f, 0.0f, 0.0f, 2.0f, 5.0f, 2.5f},
                                                    {2, 100.0f, 10.0f, -400.0f, 0.0f, 0.0f, 2.0f, 5.0f, 2.5f}};

TEST_F(Playtest, ADeathClipPlaysOnceWhereTheEnemyFell) {
  // Frames 5 to 17 at the standard 24 a second: 11 frames, 0.46 s.
  entityXml = "<model><kind>1</kind><death>5 17</death></model>";
  loadLevel(kTargetAndBystander);
  ASSERT_TRUE(shootDownTarget(this, [this](int n) { frames(n); }, [this] { settle(); })) << "the target never died";
  ENEMY* dead = kovaLevel.enemyList;
  EXPECT_NEAR(dead->enmDeathLeft, 11.0f / 24.0f, 0.02f);
  EXPECT_NEAR(dead->enmMtx.m[12], 130.0f, 3.0f) << "it falls where it stood";
  float low[3], high[3];
  frames(5);
  Model_Bounds(&kovaLevel.Enm[0], 1, low, high);
  const float first = high[1];
  frames(20);
  Model_Bounds(&kovaLevel.Enm[0], 1, low, high);
  EXPECT_NE(high[1], first) << "the death clip does not move";
  frames(30);
  EXPECT_LE(dead->enmDeathLeft, 0.0f) << "the clip ends and the enemy is gone";
  EXPECT_EQ(kovaRun.running, 1);
}

TEST_F(Playtest, WithoutADeathClipAnEnemyVanishesAtOnce) {
  loadLevel(kTargetAndBystander);
  ASSERT_TRUE(shootDownTarget(this, [this](int n) { frames(n); }, [this] { settle(); })) << "the target never died";
  EXPECT_FLOAT_EQ(kovaLevel.enemyList->enmDeathLeft, 0.0f);
}

}  // namespace
