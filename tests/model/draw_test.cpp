// draw_test.cpp -- skinned drawing through GL feedback: where vertices, normals, texture
// coordinates and materials land.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/kovatexman.h"
#include "glcontext.h"
#include "modeltest.h"
#include "testfiles.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class ModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    useTestClock();
    Model_New(&mod);
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    // Object coordinates are window pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lightAlongAxes();
  }
  void TearDown() override {
    Model_Delete(&mod);
    restoreClock();
    closeTestContext();
  }
  // Three white-material lights, red along +x, green along +y, blue along +z: a lit
  // corner's colour is its normal's positive components.
  static void lightAlongAxes() {
    const float none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    const float directions[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
      glLightfv(GL_LIGHT0 + i, GL_POSITION, directions[i]);
      glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colours[i]);
      glLightfv(GL_LIGHT0 + i, GL_AMBIENT, none);
      glLightfv(GL_LIGHT0 + i, GL_SPECULAR, none);
      glEnable(GL_LIGHT0 + i);
    }
    glEnable(GL_LIGHTING);
  }
  std::vector<FeedbackPrimitive> draw() {
    return captureFeedback([this] { Model_Draw(&mod); });
  }
  MODEL mod;
};

// A joint at (400, 300) turned 90 degrees about z, keyed to turn a further 90 degrees; a
// triangle with one corner on it, one on an unkeyed child and one on no joint.
Ms3dDesc hinge() {
  Ms3dDesc d;
  d.vertices = {{{500, 300, 0}, 0}, {{400, 350, 0}, 1}, {{100, 100, 0}, -1}};
  Ms3dTriangleDesc t;
  t.vertices = {0, 1, 2};
  t.normals = {{{1.6f, -1.2f, 0}, {0, 0, 1}, {0, 0, 1}}};  // not unit length: drawn normalised
  t.s = {0.25f, 0.5f, 0.75f};
  t.t = {0.25f, 0.5f, 1.0f};
  d.triangles = {t};
  Ms3dMaterialDesc m;
  m.ambient = {0, 0, 0, 1};
  m.diffuse = {1, 1, 1, 1};
  d.materials = {m};
  d.groups = {{{0}, 0}};
  d.joints = {{"hinge", "", {0, 0, kPi / 2}, {400, 300, 0}, {{0, {0, 0, kPi / 2}}}, {}},
              {"tip", "hinge", {0, 0, 0}, {50, 0, 0}, {}, {}}};
  return d;
}

void expectCorner(const FeedbackVertex& v, float x, float y, const char* what) {
  EXPECT_NEAR(v.x, x, 0.01f) << what;
  EXPECT_NEAR(v.y, y, 0.01f) << what;
}

void expectColour(const FeedbackVertex& v, float r, float g, float b, const char* what) {
  EXPECT_NEAR(v.r, r, 0.01f) << what;
  EXPECT_NEAR(v.g, g, 0.01f) << what;
  EXPECT_NEAR(v.b, b, 0.01f) << what;
}

}  // namespace

TEST_F(ModelDraw, BindPoseDrawsEveryVertexWhereTheFileHasIt) {
  ASSERT_EQ(loadDesc(&mod, hinge()), 1);
  std::vector<FeedbackPrimitive> prims = draw();
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].vertices.size(), 3u);
  expectCorner(prims[0].vertices[0], 500, 300, "on the hinge");
  expectCorner(prims[0].vertices[1], 400, 350, "on the tip");
  expectCorner(prims[0].vertices[2], 100, 100, "on no joint");
  expectColour(prims[0].vertices[0], 0.8f, 0, 0, "bind normal (0.8, -0.6)");
  expectColour(prims[0].vertices[2], 0, 0, 1, "unbound normal");
  EXPECT_NEAR(prims[0].vertices[0].s, 0.25f, 1e-5f);
  EXPECT_NEAR(prims[0].vertices[0].t, 0.75f, 1e-5f);
  EXPECT_NEAR(prims[0].vertices[2].t, 0.0f, 1e-5f);
}

TEST_F(ModelDraw, AnimatedVerticesAndNormalsFollowTheirJoints) {
  ASSERT_EQ(loadDesc(&mod, hinge()), 1);
  testClockMs = 10;
  Model_AdvanceAnimation(&mod, 0, 100);
  std::vector<FeedbackPrimitive> prims = draw();
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].vertices.size(), 3u);
  // What hangs on the hinge turns a further 90 degrees about (400, 300); the unkeyed tip
  // holds its bind pose.
  expectCorner(prims[0].vertices[0], 400, 400, "on the hinge");
  expectCorner(prims[0].vertices[1], 400, 350, "on the tip");
  expectCorner(prims[0].vertices[2], 100, 100, "on no joint");
  expectColour(prims[0].vertices[0], 0.6f, 0.8f, 0, "turned normal (0.6, 0.8)");
  expectColour(prims[0].vertices[1], 0, 0, 1, "tip normal");
}

TEST_F(ModelDraw, MaterialsSetColourAndTexture) {
  Ms3dDesc d = hinge();
  d.triangles.push_back(d.triangles[0]);
  d.groups = {{{0}, 0}, {{1}, -1}};
  d.materials[0].diffuse = {0.5f, 0.25f, 1, 1};
  ASSERT_EQ(loadDesc(&mod, d), 1);
  mod.pMaterials[0].texture = 7;
  glEnable(GL_TEXTURE_2D);

  // The textured mesh alone: its texture bound and enabled, its diffuse colour set.
  mod.numMeshes = 1;
  Model_Draw(&mod);
  int bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 7);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  float diffuse[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[1], 0.25f);

  // A mesh without a material turns texturing off and keeps the colour.
  mod.numMeshes = 2;
  Model_Draw(&mod);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[1], 0.25f);

  // A material with texture 0 is drawn untextured.
  mod.pMaterials[0].texture = 0;
  glEnable(GL_TEXTURE_2D);
  mod.numMeshes = 1;
  Model_Draw(&mod);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  mod.numMeshes = 2;
}

// A model wholly out of view sends no triangles, though its materials are still set, so
// what it leaves for the next draw is the same; one reaching into the view sends them all.
TEST_F(ModelDraw, ModelOutOfViewSendsNothingButSetsItsMaterials) {
  Ms3dDesc d = hinge();
  ASSERT_EQ(loadDesc(&mod, d), 1);
  mod.pMaterials[0].texture = 7;
  const struct {
    const char* what;
    float dx, dy, dz;
    int sent;
  } cases[] = {
      {"in view", 0, 0, 0, 1},
      {"reaching in past the right edge", 650, 0, 0, 1},
      {"beyond the right edge", 800, 0, 0, 0},
      {"below the bottom", 0, -400, 0, 0},
      {"behind the far plane", 0, 0, -150, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    glDisable(GL_TEXTURE_2D);
    glLoadIdentity();
    glTranslatef(c.dx, c.dy, c.dz);
    int sent = -1;
    EXPECT_EQ(captureFeedback([&] { sent = Model_Draw(&mod); }).size(), static_cast<size_t>(c.sent));
    EXPECT_EQ(sent, c.sent);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    int bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 7);
  }
  glLoadIdentity();
}

// A model sharing another's data draws the same triangles in a pose of its own: animating
// one leaves the other where it stands, and either may be released first.
TEST_F(ModelDraw, SharedCopyDrawsTheOwnersDataWithItsOwnPose) {
  for (bool ownerFirst : {true, false}) {
    SCOPED_TRACE(ownerFirst ? "owner released first" : "copy released first");
    MODEL owner, copy;
    Model_New(&owner);
    ASSERT_EQ(loadDesc(&owner, hinge()), 1);
    Model_New(&copy);
    Model_Share(&copy, &owner);
    EXPECT_EQ(copy.pVertices, owner.pVertices);
    EXPECT_EQ(copy.pMeshes, owner.pMeshes);
    EXPECT_NE(copy.pJoints, owner.pJoints);

    testClockMs = 10;
    Model_AdvanceAnimation(&copy, 0, 100);
    std::vector<FeedbackPrimitive> turned = captureFeedback([&] { Model_Draw(&copy); });
    std::vector<FeedbackPrimitive> still = captureFeedback([&] { Model_Draw(&owner); });
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_EQ(still.size(), 1u);
    expectCorner(turned[0].vertices[0], 400, 400, "the copy's hinge turned");
    expectCorner(still[0].vertices[0], 500, 300, "the owner's hinge in its bind pose");
    testClockMs = 0;
    if (ownerFirst) {
      Model_Delete(&owner);
      Model_Delete(&copy);
    } else {
      Model_Delete(&copy);
      Model_Delete(&owner);
    }
  }
}
