/*
 * Fires bullets into the global slot table and checks their timing, flight, hits, drawing and
 * release. A shot enters through kovaAddBulletSlot, which adds elapsed time to a shared delay;
 * kovaUpdateBulletList then moves and draws it, and kovaCheckBulletCollision tests it against a
 * body. Two fields run separately: bulState says whether a bullet can still hit, bulLife whether
 * it still flies. Sounds go to a recorder and drawing is read back through GL feedback, so the
 * fixture needs an open context before each test.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kovatexman.h"
#include "effects/kovabillboard.h"
#include "effects_view.h"
#include "gameplay/kovabullet.h"
#include "gameplay/kovasound.h"
#include "glcontext.h"

// Every sound the bullets ask for lands here instead of the mixer.
static std::vector<int> soundsPlayed;
// The sound hook takes a plain function with no object behind it, so the ids go into a file-wide
// vector that SetUp empties.
static int recordSound(int sndId) {
  soundsPlayed.push_back(sndId);
  return -1;
}

namespace {

class Bullets : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves SetUp at once and the test body doesn't run, but gtest still calls
    // TearDown, which then closes a context that was not opened.
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    setUnitView();
    soundsPlayed.clear();
    kovaSoundSetPlayer(recordSound);
  }
  void TearDown() override {
    kovaSoundSetPlayer(nullptr);
    closeTestContext();
  }

  // Fires one bullet at once, whatever the delay, and returns its slot.
  int fire(float angle, float dist, float x, float y, float z) {
    // Looks for the lowest free slot before firing, because kovaAddBulletSlot fills that same one
    // and the tests need its index. With a full table it returns -1 without asking for a shot.
    for (int i = 0; i < BULLETMAXNUM; ++i)
      if (bulletSlot[i].bulState == 0) {
        // A whole second is well past the 0.2 s between shots, so the request fires whatever delay
        // had built up.
        kovaAddBulletSlot(1.0f, angle, dist, x, y, z);
        return i;
      }
    return -1;
  }
  // One frame of flight; the primitives it drew.
  std::vector<FeedbackPrimitive> frame(double elapsed) {
    return captureFeedback([=] { kovaUpdateBulletList(elapsed); });
  }
};

int liveBullets() {
  int n = 0;
  // Adding the states works as a count because a live bullet's bulState is 1.
  for (const BULLET& b : bulletSlot) n += b.bulState;
  return n;
}

}  // namespace

TEST_F(Bullets, FireHeldAtTenthSecondFramesShootsFirstThenEveryOther) {
  const bool fires[] = {true, false, true, false, true, false, true, false, true, false};
  int shot = 0;
  for (int request = 0; request < 10; ++request) {
    // Requests come 0.1 s apart and a shot needs 0.2 s, so after the first every second one fires.
    // No update runs in between, so no bullet expires and shot serves both as the count and as the
    // next slot's index.
    kovaAddBulletSlot(0.1f, 0, 1000, 0, 0, 0);
    bool fired = liveBullets() > shot;
    EXPECT_EQ(fired, fires[request]) << "request " << request + 1;
    if (fired) {
      EXPECT_EQ(bulletSlot[shot].bulLife, 0.5f);
      EXPECT_EQ(bulletSlot[shot].bulRadiusCol, 3.0f);
      EXPECT_EQ(bulletSlot[shot].bulForwardSpeed, 150.0f);
      ++shot;
    }
  }
  EXPECT_EQ(soundsPlayed, std::vector<int>(5, 13)) << "one firing sound per bullet";
}

// Held fire shoots five bullets a second whatever the frame rate: the time past the delay
// counts towards the next shot instead of being dropped.
TEST_F(Bullets, HeldFireShootsFiveASecondAtEveryFrameRate) {
  for (int fps : {30, 60, 144, 240}) {
    // Each rate starts from the same delay, already long enough for a shot in the first frame.
    bulletDelay = 0.7f;
    int shots = 0;
    for (int frame = 0; frame < 4 * fps; ++frame) {
      kovaAddBulletSlot(1.0f / fps, 0, 1000, 0, 0, 0);
      // The table is emptied every frame, so this adds 0 or 1 and the table can't fill up and
      // block shots. Four seconds at five a second give 20, with one shot of leeway for where the
      // last frame falls.
      shots += liveBullets();
      kovaFreeBulletList();
    }
    EXPECT_NEAR(shots, 20, 1) << fps << " frames/s";
  }
}

TEST_F(Bullets, FullTableFiresNothingUntilASlotFreesThenAtOnce) {
  // The bullets stand 10 apart and each reaches 3, so the body of radius 1 at x = 40 touches slot
  // 4 and no neighbour.
  for (int i = 0; i < BULLETMAXNUM; ++i) ASSERT_EQ(fire(0, 1000, 10.0f * i, 0, 0), i);
  kovaAddBulletSlot(0.3f, 0, 1000, 0, 0, 0);
  EXPECT_EQ(liveBullets(), BULLETMAXNUM);
  // One sound for each of the 15 bullets; the refused request makes none.
  EXPECT_EQ(soundsPlayed.size(), 15u);
  ASSERT_EQ(kovaCheckBulletCollision(1, 40, 0, 0), 1);  // spends slot 4
  kovaAddBulletSlot(0.0f, 90, 1000, 1, 2, 3);  // the delay kept growing while the table was full
  EXPECT_EQ(bulletSlot[4].bulState, 1);
  EXPECT_EQ(bulletSlot[4].bulAngle, 90.0f);
  EXPECT_EQ(bulletSlot[4].bulPosX, 1.0f);
  EXPECT_EQ(soundsPlayed.size(), 16u);
}

TEST_F(Bullets, StrikesTheWallOnceMoreThanFiveUnitsPastIt) {
  // Feedback returns only what lies inside the view volume, so a box flying out of view would look
  // like a bullet that wasn't drawn. The scale changes the view, not the bullet's own numbers.
  glScalef(0.05f, 0.05f, 0.05f);  // keep the whole flight in view
  char impact[] = "impact.tga";
  kovaTexManSetTexture(9, impact, 9);
  int slot = fire(0, 10, 2, 1, 0);  // 7.5 units a frame at 0.05 s
  // Drops the firing sound, so the impact sound is the one left to compare.
  soundsPlayed.clear();
  // 10 - 7.5 = 2.5, then -5. Exactly 5 past the wall is not yet a strike; the third frame reaches
  // -12.5 and is.
  const float distLeft[] = {2.5f, -5.0f};
  for (float want : distLeft) {
    frame(0.05);
    EXPECT_FLOAT_EQ(bulletSlot[slot].distToStatic, want);
    EXPECT_EQ(bulletSlot[slot].bulState, 1) << "no strike yet at " << want;
  }
  EXPECT_EQ(billboardSlot[0].bilState, 0);
  auto prims = frame(0.05);
  EXPECT_FALSE(prims.empty()) << "drawn in the frame in which it strikes";
  EXPECT_EQ(bulletSlot[slot].bulState, 0);
  EXPECT_EQ(bulletSlot[slot].bulLife, 0.0f);
  EXPECT_EQ(soundsPlayed, std::vector<int>{18});
  const BILLBOARD& flash = billboardSlot[0];
  EXPECT_EQ(flash.bilState, 1);
  EXPECT_EQ(flash.isAligned, 1);
  EXPECT_EQ(flash.texId, 9);
  EXPECT_EQ(flash.bilLifeTotal, 0.5f);
  EXPECT_EQ(flash.bilSizeFinal, 15.0f);
  // The flash appears where the bullet has got to, not back at the wall: z is 3 × 7.5 = 22.5, and
  // y is 1 + 6, the height at which the bullet is drawn.
  EXPECT_FLOAT_EQ(flash.bilPosX, 2);
  EXPECT_FLOAT_EQ(flash.bilPosY, 7);
  EXPECT_FLOAT_EQ(flash.bilPosZ, 22.5f);
  EXPECT_TRUE(frame(0.05).empty()) << "a bullet that struck is gone";
}

TEST_F(Bullets, WithoutImpactTextureTheFlashGetsNoTexture) {
  // With no distance to the wall, one frame of 7.5 units is already more than 5 past it. The flash
  // must still appear, with texture id -1.
  fire(0, 0, 0, 0, 0);
  frame(0.05);
  EXPECT_EQ(billboardSlot[0].bilState, 1);
  EXPECT_EQ(billboardSlot[0].texId, -1);
}

TEST_F(Bullets, ExpiresHalfASecondOut75UnitsAlongItsHeading) {
  glScalef(0.05f, 0.05f, 0.05f);
  int slot = fire(30, 1000, 5, 2, -4);
  // Four frames of 0.125 s use up the life of 0.5 s exactly, as binary fractions add without
  // rounding. At 150 units a second that is 75 units; heading 0 points along +z and 90 along +x,
  // so 30 degrees moves x by 37.5 and z by about 64.95.
  for (int f = 0; f < 4; ++f) {
    ASSERT_EQ(bulletSlot[slot].bulState, 1) << "frame " << f;
    EXPECT_FALSE(frame(0.125).empty()) << "drawn in frame " << f;
  }
  EXPECT_EQ(bulletSlot[slot].bulState, 0);
  EXPECT_EQ(bulletSlot[slot].bulLife, 0.0f);
  EXPECT_NEAR(bulletSlot[slot].bulPosX, 5 + 75 * std::sin(M_PI / 6), 1e-3);
  EXPECT_EQ(bulletSlot[slot].bulPosY, 2.0f);
  EXPECT_NEAR(bulletSlot[slot].bulPosZ, -4 + 75 * std::cos(M_PI / 6), 1e-3);
  EXPECT_EQ(billboardSlot[0].bilState, 0) << "an expiring bullet leaves no trace";
  EXPECT_TRUE(frame(0.125).empty());
}

// The bullet's sphere of 3 against the body's sphere, in three dimensions.
TEST_F(Bullets, HitNeedsTheCentresNearerThanTheSumOfRadii) {
  const struct {
    float radius, dx, dy, dz;
    int hit;
    const char* why;
  } cases[] = {
      {0, 2.9f, 0, 0, 1, "within the bullet's 3"},
      {0, 0, 0, -3.0f, 0, "exactly 3 away is no hit"},
      {10, 12.9f, 0, 0, 1, "a large body reaches the bullet"},
      {10, 13.0f, 0, 0, 0, "exactly 3 + 10 away"},
      {8, 0, 3.0f, 0, 1, "a body of 8 on the floor, its centre 3 above a shot at the player's 5"},
      {20, 0, 15.0f, 0, 1, "a body of 20 on the floor, its centre 15 above the shot"},
      {0, 2.9f, 2.9f, 0, 0, "4.1 away"},
      {1.2f, 2.9f, 2.9f, 0, 1, "4.1 away, within 3 + 1.2"},
  };
  for (const auto& c : cases) {
    // A hit spends the bullet and a miss leaves it live, so every case gets a single new one.
    kovaFreeBulletList();
    fire(0, 1000, 10, 20, 30);
    EXPECT_EQ(kovaCheckBulletCollision(c.radius, 10 + c.dx, 20 + c.dy, 30 + c.dz), c.hit) << c.why;
  }
}

TEST_F(Bullets, OneBulletHitsOnlyTheFirstOfTwoEnemies) {
  fire(0, 1000, 0, 0, 0);
  fire(0, 1000, 50, 0, 0);
  EXPECT_EQ(kovaCheckBulletCollision(5, 1, 0, 0), 1);
  EXPECT_EQ(kovaCheckBulletCollision(5, 1, 0, 0), 0) << "the bullet is spent";
  EXPECT_EQ(bulletSlot[0].bulState, 0);
  EXPECT_EQ(bulletSlot[0].bulLife, 0.5f) << "a spent bullet keeps flying";
  EXPECT_EQ(bulletSlot[1].bulState, 1) << "the far bullet is untouched";
}

TEST_F(Bullets, AHitTakesTheDamageItsBulletCarries) {
  fire(0, 1000, 0, 0, 0);
  fire(0, 1000, 50, 0, 0);
  EXPECT_EQ(bulletSlot[0].bulDamage, 2) << "the player's gun";
  // Differs from the gun's 2, so the result shows which bullet the damage was read from.
  bulletSlot[1].bulDamage = 7;
  int damage = -1;
  ASSERT_EQ(kovaCheckBulletCollision(5, 50, 0, 0, &damage), 1);
  EXPECT_EQ(damage, 7) << "the damage comes from the bullet that hit";
  ASSERT_EQ(kovaCheckBulletCollision(5, 0, 0, 0, &damage), 1);
  EXPECT_EQ(damage, 2);
  damage = -1;
  EXPECT_EQ(kovaCheckBulletCollision(5, 0, 0, 0, &damage), 0);
  EXPECT_EQ(damage, -1) << "a miss leaves it alone";
}

TEST_F(Bullets, SpentBulletIsStillDrawnAndStillStrikesTheWall) {
  glScalef(0.05f, 0.05f, 0.05f);
  fire(0, 4, 0, 0, 0);
  // The body is 1 away, within 3 + 5, so the bullet is spent while bulLife still runs.
  ASSERT_EQ(kovaCheckBulletCollision(5, 0, 0, 1), 1);
  soundsPlayed.clear();
  EXPECT_FALSE(frame(0.05).empty());  // 7.5 units: distToStatic -3.5
  EXPECT_GT(bulletSlot[0].bulLife, 0.0f);
  EXPECT_FALSE(frame(0.05).empty());  // -11: strikes
  EXPECT_EQ(bulletSlot[0].bulLife, 0.0f);
  EXPECT_EQ(billboardSlot[0].bilState, 1) << "impact flash behind the enemy";
  EXPECT_EQ(soundsPlayed, std::vector<int>{18});
}

TEST_F(Bullets, DrawnAsABlueHalfUnitBoxSixUnitsUpTurnedByItsHeading) {
  // The view is lowered by 6, and the loop adds 6 back to y to get scene heights.
  glTranslatef(0, -6, 0);  // keep the raised box in view
  fire(90, 1000, 1, 0, 2);
  // No elapsed time: the box is drawn where it was fired. Its centre is then (1, 6, 2), and half a
  // unit each way gives the limits checked below.
  auto quads = feedbackQuads(frame(0.0));
  ASSERT_EQ(quads.size(), 6u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const auto& q : quads) {
    ASSERT_EQ(q.size(), 4u);
    for (const FeedbackVertex& v : q) {
      EXPECT_EQ(v.b, 1.0f);
      EXPECT_EQ(v.r + v.g, 0.0f);
      ScenePoint p = toEye(v);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y + 6), maxY = std::max(maxY, p.y + 6);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
  }
  EXPECT_NEAR(minX, 0.5f, 1e-3);
  EXPECT_NEAR(maxX, 1.5f, 1e-3);
  EXPECT_NEAR(minY, 5.5f, 1e-3);
  EXPECT_NEAR(maxY, 6.5f, 1e-3);
  EXPECT_NEAR(minZ, 1.5f, 1e-2);
  EXPECT_NEAR(maxZ, 2.5f, 1e-2);
  // turned by 90 degrees: the box's +Z face (its first) now faces +X
  for (const FeedbackVertex& v : quads[0]) EXPECT_NEAR(toEye(v).x, 1.5f, 1e-3);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(Bullets, FreeClearsFlightButKeepsPositionsAndTheDelay) {
  fire(45, 30, 7, 8, 9);
  // The full second that fire() passed leaves nothing over, so the delay now holds just these 0.15
  // s, short of another shot.
  kovaAddBulletSlot(0.15f, 0, 0, 0, 0, 0);  // delay 0.15, below the limit
  kovaFreeBulletList();
  const BULLET& b = bulletSlot[0];
  EXPECT_EQ(b.bulState, 0);
  EXPECT_EQ(b.bulLife, 0.0f);
  EXPECT_EQ(b.bulAngle, 0.0f);
  EXPECT_EQ(b.bulForwardSpeed, 0.0f);
  // The wall distance goes back to 100, not to 0 like the other flight values.
  EXPECT_EQ(b.distToStatic, 100.0f);
  EXPECT_EQ(b.bulPosX, 7.0f);
  EXPECT_EQ(b.bulRadiusCol, 3.0f);
  EXPECT_FLOAT_EQ(bulletDelay, 0.15f);
  EXPECT_TRUE(frame(0.1).empty()) << "nothing flies after the release";
}
