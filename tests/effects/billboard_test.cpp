/*
 * These tests check billboards by the geometry they send to GL: captureFeedback records what a
 * drawing call emits, feedbackQuads picks out the quads and toEye turns their vertices back into
 * eye coordinates. Some call QuadBillboarded directly, which needs Prepare_Billboarding to run
 * first, after the view is set. Others add entries to the shared billboardSlot table and step it
 * with kovaUpdateBillboardList, which draws each live slot at its present age and then ages it.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/kovabillboard.h"
#include "effects_view.h"
#include "glcontext.h"

namespace {

class Billboards : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    setUnitView();
  }
  void TearDown() override { closeTestContext(); }
};

void expectPoint(const FeedbackVertex& v, float x, float y, float z, const char* what) {
  ScenePoint p = toEye(v);
  EXPECT_NEAR(p.x, x, 1e-3) << what;
  EXPECT_NEAR(p.y, y, 1e-3) << what;
  EXPECT_NEAR(p.z, z, 1e-2) << what;
}

// Rotation of p by deg degrees about the unit axis n (Rodrigues).
ScenePoint rotateAbout(ScenePoint p, ScenePoint n, float deg) {
  // For example, (2, -2, 0) turned 90 degrees about (1, 1, 0) scaled to unit length ends at (0, 0,
  // -2.83), while (2, 2, 0) lies on the axis and stays put.
  double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  double dot = n.x * p.x + n.y * p.y + n.z * p.z;
  ScenePoint cr = {n.y * p.z - n.z * p.y, n.z * p.x - n.x * p.z, n.x * p.y - n.y * p.x};
  return {static_cast<float>(p.x * c + cr.x * s + n.x * dot * (1 - c)),
          static_cast<float>(p.y * c + cr.y * s + n.y * dot * (1 - c)),
          static_cast<float>(p.z * c + cr.z * s + n.z * dot * (1 - c))};
}

}  // namespace

TEST_F(Billboards, QuadCornersAndTextureCoordinatesFollowTheCameraAxes) {
  Prepare_Billboarding();  // identity view: right (1, 0, 0), up (0, 1, 0)
  EXPECT_EQ(bb_rg_x, 1.0f);
  EXPECT_EQ(bb_up_y, 1.0f);
  auto prims = feedbackQuads(captureFeedback([] { QuadBillboarded(1, 0, 0, 0, 0); }));
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].size(), 4u);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // The first texture coordinate follows the screen's y and the second its x, so the picture lies
  // on its side.
  const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    expectPoint(prims[0][k], corners[k][0], corners[k][1], 0, "corner");
    EXPECT_EQ(prims[0][k].s, tex[k][0]) << "corner " << k;
    EXPECT_EQ(prims[0][k].t, tex[k][1]) << "corner " << k;
  }
  // the angle is ignored and the centre moves the whole square
  prims = feedbackQuads(captureFeedback([] { QuadBillboarded(1, 2, 1, 0, 45); }));
  ASSERT_EQ(prims.size(), 1u);
  // The centre (2, 1) with half size 1 puts corner A at (1, 0) and corner C at (3, 2).
  expectPoint(prims[0][0], 1, 0, 0, "moved corner A");
  expectPoint(prims[0][2], 3, 2, 0, "moved corner C");
}

TEST_F(Billboards, QuadFacesACameraLookingFromAnywhere) {
  gluLookAt(30, 20, -40, 5, 2, 7, 0, 1, 0);
  // The camera axes come from the current view matrix, so this must follow gluLookAt.
  Prepare_Billboarding();
  auto prims = feedbackQuads(captureFeedback([] {
    glPushMatrix();
    glTranslatef(5, 2, 7);  // the view frame translated, as for a particle
    QuadBillboarded(2, 0, 0, 0, 0);
    glPopMatrix();
  }));
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].size(), 4u);
  ScenePoint centre = toEye(prims[0][0]);
  // The centre is worked out from the first corner, so the loop checks the square's shape and its
  // facing, not where it stands.
  centre.x += 2;
  centre.y += 2;
  const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  for (int k = 0; k < 4; ++k)
    expectPoint(prims[0][k], centre.x + corners[k][0], centre.y + corners[k][1], centre.z,
                "square in the screen plane");
}

TEST_F(Billboards, GrowsAndDarkensOverFiveFramesThenFreesItsSlot) {
  glRotatef(90, 1, 0, 0);  // look down on the horizontal plane: (x, 0, z) shows at (x, -z)
  ASSERT_EQ(kovaAddBillboardSlot(0.0f, 0.5f, 7, 0, 0, 0, 5), 0);
  // Half size is 5 times age over life, and brightness is 1 minus that fraction. At age 0.2 of 0.5
  // they are 2 and 0.6. The fifth frame draws at age 0.4, then reaches 0.5 and frees the slot.
  const struct {
    float half;
    float brightness;
  } frames[] = {{0, 1}, {1, 0.8f}, {2, 0.6f}, {3, 0.4f}, {4, 0.2f}};
  for (const auto& f : frames) {
    ASSERT_EQ(billboardSlot[0].bilState, 1) << "still live before frame with half size " << f.half;
    auto prims = feedbackQuads(captureFeedback([] { kovaUpdateBillboardList(0.1); }));
    EXPECT_NEAR(billboardSlot[0].bilSizeCurrent, f.half, 1e-4);
    ASSERT_EQ(prims.size(), 1u);
    for (const FeedbackVertex& v : prims[0]) {
      EXPECT_NEAR(v.r, f.brightness, 1e-3);
      EXPECT_NEAR(v.g, f.brightness, 1e-3);
      EXPECT_NEAR(v.b, f.brightness, 1e-3);
      EXPECT_NEAR(std::fabs(toEye(v).x), f.half, 1e-3);
    }
  }
  EXPECT_EQ(billboardSlot[0].bilState, 0);
  auto after = captureFeedback([] { kovaUpdateBillboardList(0.1); });
  EXPECT_TRUE(after.empty()) << "a dead billboard draws nothing";
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f) << "the colour is set back to white";
}

TEST_F(Billboards, FlatRingLiesInTheHorizontalPlaneWithItsCornerOrder) {
  glRotatef(90, 1, 0, 0);
  kovaAddBillboardSlot(0.0f, 1.0f, 3, 1, 0, 2, 4);
  kovaUpdateBillboardList(0.5);  // first frame has half size 0
  auto prims = feedbackQuads(captureFeedback([] { kovaUpdateBillboardList(0.1); }));
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].size(), 4u);
  // world corners (-2, 0, 2), (2, 0, 2), (2, 0, -2), (-2, 0, -2) around (1, 0, 2)
  const float world[4][2] = {{-2, 2}, {2, 2}, {2, -2}, {-2, -2}};
  const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    // The turned view shows world z as minus y, so the first corner, at world (-1, 0, 4), appears
    // at (-1, -4).
    expectPoint(prims[0][k], 1 + world[k][0], -(2 + world[k][1]), 0, "ring corner");
    EXPECT_EQ(prims[0][k].s, tex[k][0]);
    EXPECT_EQ(prims[0][k].t, tex[k][1]);
    // The ring is drawn at age 0.5 of a life of 1, hence half brightness and half of its final
    // size 4.
    EXPECT_NEAR(prims[0][k].r, 0.5f, 1e-3);
  }
}

TEST_F(Billboards, FullTableDropsTheRequestAndFreedSlotsAreReusedInOrder) {
  for (int i = 0; i < BILLBOARDMAXNUM; ++i)
    ASSERT_EQ(kovaAddBillboardSlot(1.0f, i == 3 || i == 7 ? 0.1f : 10.0f, i, 0, 0, 0, 1), i);
  // A refused request returns 0, just as a first slot does, so the caller cannot tell them apart;
  // slot 0's own fields show that nothing was overwritten.
  EXPECT_EQ(kovaAddBillboardSlot(1.0f, 1.0f, 99, 5, 5, 5, 1), 0);
  EXPECT_EQ(billboardSlot[0].texId, 0) << "a full table changes nothing";
  EXPECT_EQ(billboardSlot[0].bilPosX, 0.0f);

  captureFeedback([] { kovaUpdateBillboardList(0.1); });  // slots 3 and 7 end
  EXPECT_EQ(billboardSlot[3].bilState, 0);
  EXPECT_EQ(billboardSlot[7].bilState, 0);
  // The lowest free slot is taken first: 3, then 7, after which the table is full again.
  EXPECT_EQ(kovaAddBillboardSlot(0.0f, 2.0f, 42, 1, 2, 3, 6), 3);
  EXPECT_EQ(billboardSlot[3].texId, 42);
  EXPECT_EQ(billboardSlot[3].bilLifeCurrent, 0.0f) << "a reused slot starts young";
  EXPECT_EQ(billboardSlot[3].isAligned, 0);
  EXPECT_EQ(kovaAddBillboardSlot(1.0f, 2.0f, 43, 1, 2, 3, 6), 7);
  EXPECT_EQ(kovaAddBillboardSlot(1.0f, 2.0f, 44, 1, 2, 3, 6), 0);
}

TEST_F(Billboards, EachCameraFacingSlotHasItsOwnTilt) {
  Prepare_Billboarding();
  for (int i = 0; i <= 18; ++i) kovaAddBillboardSlot(1.0f, 1.0f, 1, 0, 0, 0, 4);
  // This step brings each slot to half its life, so the captured frame has half size 2 instead of
  // 0.
  kovaUpdateBillboardList(0.5);
  auto prims = feedbackQuads(captureFeedback([] { kovaUpdateBillboardList(0.1); }));  // half size 2
  // All 19 slots are live and drawn in table order, so the index of a quad is also its slot
  // number.
  ASSERT_EQ(prims.size(), 19u);
  const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  for (int k = 0; k < 4; ++k)
    expectPoint(prims[0][k], corners[k][0], corners[k][1], 0, "slot 0 faces the camera");
  // Makes (r, r, 0) a unit vector, which rotateAbout requires of its axis.
  const float r = 1.0f / std::sqrt(2.0f);
  for (int k = 0; k < 4; ++k) {
    ScenePoint p = rotateAbout({corners[k][0], corners[k][1], 0}, {r, r, 0}, 90);
    expectPoint(prims[18][k], p.x, p.y, p.z, "slot 18 turned 90 degrees about (1, 1, 0)");
  }
}
