/*
 * Checks the sky box, the box, the cinemascope bars and the fade veils by capturing what a call
 * sends to OpenGL and comparing it with tables written out by hand. The fixture opens an 800 x 600
 * context under the unit view, and tests that work in pixels switch to pixelView first. Captured
 * triangles are joined back into quads, so the rows of a table must follow the drawing order. The
 * fade level and state live outside the fixture, so a fade test sets the state before it draws.
 * The last test reads the framebuffer instead, since feedback shows no blending.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/kovaoverlay.h"
#include "effects_view.h"
#include "glcontext.h"

namespace {

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the view is not set without a context. TearDown still runs
    // after a skip.
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    setUnitView();
  }
  void TearDown() override { closeTestContext(); }

  // The pixel pass: origin bottom-left, one unit a pixel.
  void pixelView() {
    // Replaces the projection from SetUp. Window coordinates then equal scene units, so captured
    // vertices are compared directly, without toEye. The modelview matrix is left current for the
    // caller's own transforms.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
};

// One expected vertex: its position in the units passed to the draw call, before the test's scale,
// and its texture coordinates.
struct Corner {
  float x, y, z, s, t;
};

// Compares corner by corner, so the starting corner and the direction of travel count too.
// Dividing by scale undoes the test's glScalef: x = -500 at 0.01 is -5 in eye space, 150 in the
// window, and comes back as 150 / 50 - 8 = -5, then -500. Depth gets a wider tolerance because
// toEye multiplies its rounding error by 200.
void expectQuad(const std::vector<FeedbackVertex>& quad, const Corner (&want)[4], float scale, const char* what) {
  ASSERT_EQ(quad.size(), 4u) << what;
  for (int k = 0; k < 4; ++k) {
    ScenePoint p = toEye(quad[k]);
    EXPECT_NEAR(p.x / scale, want[k].x, 1e-2) << what << " corner " << k;
    EXPECT_NEAR(p.y / scale, want[k].y, 1e-2) << what << " corner " << k;
    EXPECT_NEAR(p.z / scale, want[k].z, 1e-1) << what << " corner " << k;
    EXPECT_EQ(quad[k].s, want[k].s) << what << " corner " << k;
    EXPECT_EQ(quad[k].t, want[k].t) << what << " corner " << k;
  }
}

}  // namespace

TEST_F(Overlays, SkyBoxFacesSpanTheBoxWithTheirTextureCorners) {
  const float scale = 0.01f;  // 500 units show as 5
  glScalef(scale, scale, scale);
  // Culling is switched on to show that the call suspends it and puts it back. In this view the
  // back and front faces of the table both run clockwise, so they would be culled before reaching
  // the feedback buffer.
  glEnable(GL_CULL_FACE);
  const int faces[6] = {1, 2, 3, 4, 5, 6};
  auto quads = feedbackQuads(captureFeedback([&] { kovaSkyBoxDraw(0, 0, 0, 1000, 600, 1000, faces); }));
  ASSERT_EQ(quads.size(), 6u);
  const float a = 500, h = 300;
  const Corner want[6][4] = {
      {{-a, -h, -a, 0, 0}, {-a, h, -a, 0, 1}, {a, h, -a, 1, 1}, {a, -h, -a, 1, 0}},  // back
      {{-a, -h, a, 1, 0}, {-a, h, a, 1, 1}, {a, h, a, 0, 1}, {a, -h, a, 0, 0}},      // front
      {{-a, -h, -a, 1, 0}, {-a, -h, a, 1, 1}, {a, -h, a, 0, 1}, {a, -h, -a, 0, 0}},  // down
      {{-a, h, -a, 1, 1}, {-a, h, a, 1, 0}, {a, h, a, 0, 0}, {a, h, -a, 0, 1}},      // up
      {{-a, -h, -a, 1, 0}, {-a, -h, a, 0, 0}, {-a, h, a, 0, 1}, {-a, h, -a, 1, 1}},  // left
      {{a, -h, -a, 0, 0}, {a, -h, a, 1, 0}, {a, h, a, 1, 1}, {a, h, -a, 0, 1}},      // right
  };
  for (int f = 0; f < 6; ++f) expectQuad(quads[f], want[f], scale, "sky face");
  for (const auto& q : quads)
    for (const auto& v : q) EXPECT_EQ(v.r, 1.0f) << "drawn in white";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(Overlays, SkyBoxIsCentredOnTheGivenPoint) {
  const float scale = 0.01f;
  glScalef(scale, scale, scale);
  const int faces[6] = {};
  // The sizes are full extents: half of 200, 60 and 100 around (100, 10, -50) puts the back face
  // at z = -50 - 50 = -100.
  auto quads = feedbackQuads(captureFeedback([&] { kovaSkyBoxDraw(100, 10, -50, 200, 60, 100, faces); }));
  ASSERT_EQ(quads.size(), 6u);
  // back face at z = -100, x from 0 to 200, y from -20 to 40
  const Corner back[4] = {{0, -20, -100, 0, 0}, {0, 40, -100, 0, 1}, {200, 40, -100, 1, 1}, {200, -20, -100, 1, 0}};
  expectQuad(quads[0], back, scale, "back face");
}

TEST_F(Overlays, BoxIsCentredOnItsOffsetWithOutwardWinding) {
  // Here the first three arguments act as half sizes, unlike the sky box's full ones: 0.5 gives
  // corners 0.5 either side of the offset (1, 2, 0).
  auto quads = feedbackQuads(captureFeedback([] { kovaBoxDraw(0.5f, 0.5f, 0.5f, 1, 2, 0); }));
  ASSERT_EQ(quads.size(), 6u);
  const float l = 0.5f;
  const Corner want[6][4] = {
      {{-l, -l, l, 0, 0}, {l, -l, l, 1, 0}, {l, l, l, 1, 1}, {-l, l, l, 0, 1}},
      {{-l, -l, -l, 1, 0}, {-l, l, -l, 1, 1}, {l, l, -l, 0, 1}, {l, -l, -l, 0, 0}},
      {{-l, l, -l, 0, 1}, {-l, l, l, 0, 0}, {l, l, l, 1, 0}, {l, l, -l, 1, 1}},
      {{-l, -l, -l, 1, 1}, {l, -l, -l, 0, 1}, {l, -l, l, 0, 0}, {-l, -l, l, 1, 0}},
      {{l, -l, -l, 1, 0}, {l, l, -l, 1, 1}, {l, l, l, 0, 1}, {l, -l, l, 0, 0}},
      {{-l, -l, -l, 0, 0}, {-l, -l, l, 1, 0}, {-l, l, l, 1, 1}, {-l, l, -l, 0, 1}},
  };
  // Outward directions in the same face order as the table above: +Z, -Z, +Y, -Y, +X, -X.
  const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    Corner shifted[4];
    for (int k = 0; k < 4; ++k) shifted[k] = {want[f][k].x + 1, want[f][k].y + 2, want[f][k].z, want[f][k].s, want[f][k].t};
    expectQuad(quads[f], shifted, 1, "box face");
    // counter-clockwise seen from outside: the winding's normal points out of the box
    ScenePoint a = toEye(quads[f][0]), b = toEye(quads[f][1]), c = toEye(quads[f][2]);
    // Cross product of the edges from corner 0 to corners 1 and 2. For the first face u = (1, 0,
    // 0) and v = (1, 1, 0) give n = (0, 0, 1), whose dot product with +Z is 1. A reversed winding
    // would make it negative.
    float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    EXPECT_GT(n[0] * normals[f][0] + n[1] * normals[f][1] + n[2] * normals[f][2], 0) << "face " << f;
  }
  // Feedback vertices carry no normals, so the current normal left behind by the last face is read
  // instead.
  GLfloat last[4];
  glGetFloatv(GL_CURRENT_NORMAL, last);
  EXPECT_EQ(last[0], -1.0f) << "each face sends its normal, the last one -X";
}

TEST_F(Overlays, CinemascopeBarsFrameASixHundredPixelScreen) {
  pixelView();
  glTranslatef(50, 50, 0);  // the bars ignore whatever the caller left in the matrix
  glColor3f(1, 1, 1);
  // The bottom bar covers 0 to 30 and the top one 30 + 540 = 570 to 600.
  auto quads = feedbackQuads(captureFeedback([] { kovaCinemascope(800, 600, 30, 540); }));
  ASSERT_EQ(quads.size(), 2u);
  const float bars[2][4] = {{0, 0, 800, 30}, {0, 570, 800, 600}};
  for (int q = 0; q < 2; ++q) {
    ASSERT_EQ(quads[q].size(), 4u);
    // The bounds start inverted so that the first vertex replaces them. Comparing bounds leaves
    // the corner order free.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& v : quads[q]) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      EXPECT_EQ(v.r + v.g + v.b, 0.0f) << "black";
    }
    EXPECT_NEAR(minX, bars[q][0], 1e-3);
    EXPECT_NEAR(minY, bars[q][1], 1e-3);
    EXPECT_NEAR(maxX, bars[q][2], 1e-3);
    EXPECT_NEAR(maxY, bars[q][3], 1e-3);
  }
}

namespace {

// The darkness of the veil drawn by one call, or -1 when nothing is drawn.
template <typename Call>
float veilOf(Call call) {
  // The veil is grey, so the red of one corner stands for its level. The count is checked with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  auto quads = feedbackQuads(captureFeedback(call));
  if (quads.empty()) return -1;
  EXPECT_EQ(quads.size(), 1u);
  return quads[0][0].r;
}

}  // namespace

TEST_F(Overlays, FadeOutLiftsTheVeilInQuarterSteps) {
  pixelView();
  kovaFadeSetState(-1);
  // The level counts down from a full veil: 1 - 0.25 = 0.75 on the first call. A level of exactly
  // 0 is still drawn and keeps the state at -1; the call after it ends the fade.
  const float veils[] = {0.75f, 0.5f, 0.25f, 0.0f};
  for (float want : veils) {
    EXPECT_NEAR(veilOf([] { kovaFadeOut(0.25f, 800, 600); }), want, 1e-6);
    EXPECT_EQ(kovaFadeGetState(), -1);
  }
  EXPECT_EQ(veilOf([] { kovaFadeOut(0.25f, 800, 600); }), -1) << "fifth call draws nothing";
  EXPECT_EQ(kovaFadeGetState(), 0);
}

TEST_F(Overlays, FadeInDarkensToBlackThenReportsTheEnd) {
  pixelView();
  kovaFadeSetState(1);
  const struct {
    float veil;
    int result;
  } steps[] = {{0.5f, 0}, {1.0f, 0}, {-1, 1}};
  for (const auto& step : steps) {
    // A value no call should return, so a result that was not assigned shows up.
    int result = -7;
    EXPECT_EQ(veilOf([&] { result = kovaFadeIn(0.5f, 800, 600); }), step.veil);
    EXPECT_EQ(result, step.result);
  }
  EXPECT_EQ(kovaFadeGetState(), 0);
}

TEST_F(Overlays, FadesOnlyRunInTheirOwnState) {
  pixelView();
  const struct {
    int state;
    bool fadeInRuns, fadeOutRuns;
  } cases[] = {{0, false, false}, {-1, false, true}, {1, true, false}};
  for (const auto& c : cases) {
    kovaFadeSetState(c.state);
    int result = -7;
    EXPECT_EQ(veilOf([&] { result = kovaFadeIn(0.1f, 800, 600); }) >= 0, c.fadeInRuns) << "state " << c.state;
    EXPECT_EQ(result, 0);
    // Set again so that the second check starts from the same state, whatever kovaFadeIn did to
    // it.
    kovaFadeSetState(c.state);
    EXPECT_EQ(veilOf([] { kovaFadeOut(0.1f, 800, 600); }) >= 0, c.fadeOutRuns) << "state " << c.state;
  }
  kovaFadeSetState(5);
  EXPECT_EQ(kovaFadeGetState(), 5);
  EXPECT_EQ(kovaFadeIn(0.1f, 800, 600), 0);
}

TEST_F(Overlays, ALongFrameEndsEitherFadeInOneCall) {
  pixelView();
  kovaFadeSetState(1);
  EXPECT_EQ(kovaFadeIn(3.0f, 800, 600), 1);
  EXPECT_EQ(kovaFadeGetState(), 0);
  kovaFadeSetState(-1);
  EXPECT_EQ(veilOf([] { kovaFadeOut(3.0f, 800, 600); }), -1);
  EXPECT_EQ(kovaFadeGetState(), 0);
}

TEST_F(Overlays, VeilScalesEveryPixelByOneMinusItsLevel) {
  pixelView();
  glEnable(GL_BLEND);
  // A blend function the veil must replace: adding to the background would brighten it instead of
  // darkening it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glClearColor(0.8f, 0.4f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  kovaFadeSetState(1);
  kovaFadeIn(0.5f, 800, 600);
  unsigned char px[4];
  glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // Half a veil leaves half of the background: 0.8 * (1 - 0.5) = 0.4, or 102 of 255. The tolerance
  // of 2 absorbs 8-bit rounding.
  EXPECT_NEAR(px[0], 0.4 * 255, 2);
  EXPECT_NEAR(px[1], 0.2 * 255, 2);
  EXPECT_NEAR(px[2], 0.5 * 255, 2);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is off afterwards";
}
