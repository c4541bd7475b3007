// Bonuses: spawning with their billboards, spin and expiry, the pickup test, the powers a
// pickup gives, and the release.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/kovatexman.h"
#include "effects/kovabillboard.h"
#include "gameplay/kovabonus.h"
#include "glcontext.h"
#include "model/model.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Fixture that writes bonus kinds 0 and 1 straight into the preset table, with no definition file.
// Kind 0 carries life and score, kind 1 dash and weapon, so a test can tell from the result which
// preset was used. The tests count slots from 0, so they need the bonus and billboard tables empty
// when they start.
class Bonuses : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no model set, a test can run kovaUpdateBonusList without a GL context; the drawing test
    // at the end opens its own.
    kovaBonusSetModel(nullptr);
    BONUS& life = bonusSlotPreset[0];
    life.bonType = 0;
    life.bonTexId = 7;
    life.spawnTexId = 8;
    life.bonLifePower = 25;
    life.bonScorePower = 100;
    BONUS& dash = bonusSlotPreset[1];
    dash.bonType = 1;
    dash.bonTexId = 9;
    dash.bonDashPower = 150;
    dash.bonWeaponPower = 30;
  }
  // Spawning prints a line, which is swallowed here. gtest allows one stdout capture at a time, so
  // don't call this while a test has its own capture open.
  void spawn(int kind, float x, float y, float z) {
    CaptureStdout();
    kovaAddBonusSlot(kind, x, y, z);
    GetCapturedStdout();
  }
};

int liveBillboards() {
  int live = 0;
  for (const BILLBOARD& b : billboardSlot) live += b.bilState != 0;
  return live;
}

}  // namespace

TEST_F(Bonuses, SpawnCopiesThePresetAndAddsAFlashAndARing) {
  // The ring finds its texture by name at spawn time, so the name has to be registered before the
  // bonus is added.
  kovaTexManSetTexture(5, "ring_blue.tga", 5);
  CaptureStdout();
  kovaAddBonusSlot(0, 10, 20, 30);
  std::string out = GetCapturedStdout();
  // rfind with position 0 can match only at the very start, which makes this a prefix test;
  // whatever is printed after the first line is left open.
  EXPECT_EQ(out.rfind(" adding bonus : 0\n", 0), 0u) << out;
  const BONUS& b = bonusSlotList[0];
  EXPECT_EQ(b.bonType, 0);
  EXPECT_EQ(b.bonState, 1);
  EXPECT_EQ(b.bonTexId, 7);
  EXPECT_EQ(b.spawnTexId, 8);
  EXPECT_EQ(b.bonLifePower, 25);
  EXPECT_EQ(b.bonScorePower, 100);
  // SetUp puts neither the life of 8 seconds nor the radius of 2.5 into the preset; the spawn
  // supplies them.
  EXPECT_EQ(b.bonLife, 8.0f);
  EXPECT_EQ(b.bonRadiusCol, 2.5f);
  EXPECT_EQ(b.bonPosX, 10.0f);
  EXPECT_EQ(b.bonPosY, 20.0f);
  EXPECT_EQ(b.bonPosZ, 30.0f);

  // Each spawn takes two billboard slots, the flash first and the ring second. Counting spawns
  // from 0, spawn n owns slots 2n and 2n + 1, so the rings of the second and third spawns below
  // are slots 3 and 5.
  ASSERT_EQ(liveBillboards(), 2);
  const BILLBOARD& flash = billboardSlot[0];
  EXPECT_EQ(flash.isAligned, 1);
  EXPECT_EQ(flash.bilLifeTotal, 2.0f);
  EXPECT_EQ(flash.texId, 7);
  // Both billboards sit 3 below the bonus: 20 - 3 = 17. The flash wears bonTexId (7), not
  // spawnTexId (8).
  EXPECT_EQ(flash.bilPosY, 17.0f);
  EXPECT_EQ(flash.bilSizeFinal, 15.0f);
  const BILLBOARD& ring = billboardSlot[1];
  EXPECT_EQ(ring.isAligned, 0);
  EXPECT_EQ(ring.bilLifeTotal, 1.0f);
  EXPECT_EQ(ring.texId, 5);
  EXPECT_EQ(ring.bilPosX, 10.0f);
  EXPECT_EQ(ring.bilPosY, 17.0f);
  EXPECT_EQ(ring.bilPosZ, 30.0f);

  // Without the ring texture loaded the ring gets -1.
  spawn(1, 0, 0, 0);
  kovaTexManFreeTexture(5);
  spawn(1, 0, 0, 0);
  // The id is stored when the ring is made, so freeing the texture afterwards leaves this earlier
  // ring at 5.
  EXPECT_EQ(billboardSlot[3].texId, 5);
  EXPECT_EQ(billboardSlot[5].texId, -1);
  EXPECT_EQ(bonusSlotList[2].bonTexId, 9);
}

TEST_F(Bonuses, AFullTableOrAnUnknownKindAddsNothing) {
  // No time passes between the spawns, so nothing expires and the table really fills up.
  for (int i = 0; i < BONUSMAXNUM; ++i) spawn(i % 2, static_cast<float>(i), 0, 0);
  ASSERT_EQ(liveBillboards(), 2 * BONUSMAXNUM);
  CaptureStdout();
  kovaAddBonusSlot(0, 99, 0, 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(liveBillboards(), 2 * BONUSMAXNUM);

  // Emptied first, so that the refusals below come from the kind and not from a full table. -1 and
  // 10 lie just outside the valid kinds 0 to 9.
  kovaFreeBonusList();
  for (int kind : {-1, 10, 1000}) {
    CaptureStdout();
    kovaAddBonusSlot(kind, 0, 0, 0);
    EXPECT_EQ(GetCapturedStdout(), "") << kind;
  }
  for (const BONUS& b : bonusSlotList) EXPECT_EQ(b.bonState, 0);
}

TEST_F(Bonuses, AnUntouchedBonusSpinsAndExpiresAfterEightSeconds) {
  spawn(0, 0, 0, 0);
  // Fifteen frames of 0.5 s make 7.5 s. At 60 degrees a second that is 450 degrees, with half a
  // second of life left; the sixteenth frame uses it up at 480.
  for (int frame = 1; frame < 16; ++frame) kovaUpdateBonusList(0.5);
  EXPECT_EQ(bonusSlotList[0].bonState, 1);
  EXPECT_FLOAT_EQ(bonusSlotList[0].bonAngle, 450.0f);
  kovaUpdateBonusList(0.5);
  EXPECT_EQ(bonusSlotList[0].bonState, 0);
  EXPECT_EQ(bonusSlotList[0].bonLife, 0.0f);
  EXPECT_FLOAT_EQ(bonusSlotList[0].bonAngle, 480.0f);
  kovaUpdateBonusList(0.5);
  EXPECT_FLOAT_EQ(bonusSlotList[0].bonAngle, 480.0f);  // a free slot is left alone
  EXPECT_EQ(kovaCheckBonusCollision(2.5f, 0, 0, 0), -1);
}

// The body's sphere touches the bonus's sphere of 2.5, in three dimensions.
TEST_F(Bonuses, PickupNeedsTheCentresNearerThanTheSumOfRadiiAndIsOnePerCall) {
  // expected is the kind picked up, or -1. The bonus lies at (10, 0, 0). A body of 2.5 at (12.4,
  // 1, -2) is about 3.28 away, under the sum of 5, and picks it up; at x = 15 the distance equals
  // the sum, which is a miss.
  struct Case {
    float radius, x, y, z;
    int expected;
  } cases[] = {
      {2.5f, 10, 0, 0, 0},    {2.5f, 14.9f, 0, 0, 0}, {2.5f, 15, 0, 0, -1},   {2.5f, 12.4f, 1, -2, 0},
      {5, 10, 7.4f, 0, 0},    {5, 10, -7.5f, 0, -1},  {0, 10, -2.5f, 0, -1},  {0, 10, 0, 2.49f, 0},
      {100, 60, 50, 0, 0},
  };
  for (const Case& c : cases) {
    // A pickup spends the bonus, so each case starts with a new one in slot 0.
    kovaFreeBonusList();
    spawn(0, 10, 0, 0);
    EXPECT_EQ(kovaCheckBonusCollision(c.radius, c.x, c.y, c.z), c.expected) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(bonusSlotList[0].bonState, c.expected == 0 ? 0 : 1);
  }

  kovaFreeBonusList();
  spawn(0, 0, 0, 0);
  spawn(1, 1, 0, 0);
  // The point is 0.5 from both bonuses. Each call takes the first present slot in reach, so the
  // kinds come back as 0, then 1, then none.
  EXPECT_EQ(kovaCheckBonusCollision(0, 0.5f, 0, 0), 0);
  EXPECT_EQ(bonusSlotList[1].bonState, 1);
  EXPECT_EQ(kovaCheckBonusCollision(0, 0.5f, 0, 0), 1);
  EXPECT_EQ(kovaCheckBonusCollision(0, 0.5f, 0, 0), -1);
}

TEST_F(Bonuses, PickupRaisesDashAndWeaponAddsScoreAndTopsUpLifeBelowAHundred) {
  // Score and life are added, while dash and weapon are raised to the preset's value and never
  // lowered: dash 100 becomes 150, but 200 stays 200. The limit of 100 is tested before life is
  // added, so 99 ends at 124 and 100 gets nothing.
  struct Case {
    int kind;
    int life;
    float dash, weapon;
    int lifeAfter;
    float dashAfter, weaponAfter;
    int scoreAfter;
  } cases[] = {
      {0, 90, 100, 10, 115, 100, 10, 1100},
      {0, 100, 100, 10, 100, 100, 10, 1100},
      {0, 99, 100, 10, 124, 100, 10, 1100},
      {1, 50, 100, 10, 50, 150, 30, 1000},
      {1, 50, 200, 40, 50, 200, 40, 1000},
  };
  for (const Case& c : cases) {
    PLAYER player{};
    player.plyTotalLife = c.life;
    player.plyCurrentDashPower = c.dash;
    player.plyCurrentWPower = c.weapon;
    player.plyScore = 1000;
    CaptureStdout();
    kovaPlayerUpdate(&player, c.kind);
    std::string out = GetCapturedStdout();
    const BONUS& p = bonusSlotPreset[c.kind];
    EXPECT_EQ(out, "bonus Dpower: " + std::to_string(p.bonDashPower) + "\nbonus WPower: " +
                       std::to_string(p.bonWeaponPower) + "\nbonus Score: " + std::to_string(p.bonScorePower) +
                       "\nbonus Life: " + std::to_string(p.bonLifePower) + "\n");
    EXPECT_EQ(player.plyTotalLife, c.lifeAfter) << c.kind << " at " << c.life;
    EXPECT_EQ(player.plyCurrentDashPower, c.dashAfter);
    EXPECT_EQ(player.plyCurrentWPower, c.weaponAfter);
    EXPECT_EQ(player.plyScore, c.scoreAfter);
  }
  PLAYER player{};
  CaptureStdout();
  kovaPlayerUpdate(&player, 10);
  kovaPlayerUpdate(&player, -1);
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(Bonuses, PickupsReadTheCurrentPreset) {
  spawn(0, 0, 0, 0);
  // The slot still holds the 100 copied at spawn. A score of 7 shows that the pickup looks the
  // powers up in the preset by kind.
  bonusSlotPreset[0].bonScorePower = 7;  // a later level redefines the kind
  PLAYER player{};
  int kind = kovaCheckBonusCollision(0, 0, 0, 0);
  ASSERT_EQ(kind, 0);
  CaptureStdout();
  kovaPlayerUpdate(&player, kind);
  GetCapturedStdout();
  EXPECT_EQ(player.plyScore, 7);
}

TEST_F(Bonuses, ReleaseClearsThePresentBonusesOnly) {
  spawn(1, 3, 4, 5);
  // One second gives the bonus an angle and shortens its life, so the zeros below come from the
  // release.
  kovaUpdateBonusList(1.0);
  kovaFreeBonusList();
  const BONUS& b = bonusSlotList[0];
  EXPECT_EQ(b.bonState, 0);
  EXPECT_EQ(b.bonType, 0);
  EXPECT_EQ(b.bonAngle, 0.0f);
  EXPECT_EQ(b.bonLife, 0.0f);
  EXPECT_EQ(bonusSlotPreset[1].bonDashPower, 150);
  // The flash and ring live in the billboard table and outlast the bonus that made them.
  EXPECT_EQ(liveBillboards(), 2);
}

TEST_F(Bonuses, TheModelIsDrawnSpunAtTheBonusWithItsTexture) {
  if (!openTestContext(100, 100)) GTEST_SKIP() << "no display";
  MODEL model;
  Model_New(&model);
  model.numMeshes = 1;
  model.pMeshes = new Mesh[1];
  model.pMeshes[0].materialIndex = 0;
  model.pMeshes[0].numTriangles = 1;
  model.pMeshes[0].pTriangleIndices = new int[1]{0};
  model.numMaterials = 1;
  model.pMaterials = new Material[1]();
  model.numTriangles = 1;
  model.pTriangles = new Triangle[1]();
  for (int k = 0; k < 3; ++k) model.pTriangles[0].vertexIndices[k] = k;
  model.numVertices = 3;
  model.pVertices = new Vertex[3];
  // The triangle lies in the plane x = 0. Its first corner, one unit along +z, shows the spin, and
  // the second, two units up, shows that the spin is about the vertical axis.
  const float corners[3][3] = {{0, 0, 1}, {0, 2, 0}, {0, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    model.pVertices[k].boneID = -1;
    for (int a = 0; a < 3; ++a) model.pVertices[k].location[a] = corners[k][a];
  }
  kovaBonusSetModel(&model);

  glViewport(0, 0, 100, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // 100 units across 100 pixels puts the origin at pixel 50 with one pixel per unit. The bonus at
  // (10, 5) lands on (60, 55).
  glOrtho(-50, 50, -50, 50, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A culled triangle would return nothing in feedback, and lighting would alter the vertex
  // colours checked below.
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // A colour other than white, so that the white found in the vertices must have been set by the
  // drawing itself.
  glColor3f(0.2f, 0.3f, 0.4f);
  spawn(1, 10, 5, 0);
  auto prims = captureFeedback([] { kovaUpdateBonusList(1.5); });  // 90 degrees
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].vertices.size(), 3u);
  const FeedbackVertex& tip = prims[0].vertices[0];
  EXPECT_NEAR(tip.x, 61.0f, 0.01f);  // (0, 0, 1) turned onto +x, then moved to the bonus
  EXPECT_NEAR(tip.y, 55.0f, 0.01f);
  EXPECT_NEAR(prims[0].vertices[1].y, 57.0f, 0.01f);
  EXPECT_NEAR(prims[0].vertices[2].x, 60.0f, 0.01f);
  EXPECT_FLOAT_EQ(tip.r, 1.0f);
  EXPECT_FLOAT_EQ(tip.b, 1.0f);
  EXPECT_EQ(model.pMaterials[0].texture, 9u);
  float modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  // Element 12 of the column-major matrix is the x translation, which was 10 while the bonus was
  // drawn.
  EXPECT_FLOAT_EQ(modelview[12], 0.0f);  // pushed and popped

  // The bonus code is given no model before this local one is deleted, so that it keeps no pointer
  // to it.
  kovaBonusSetModel(nullptr);
  Model_Delete(&model);
  closeTestContext();
}
