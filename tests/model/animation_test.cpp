// animation_test.cpp -- the model clock, the matrix kit's conventions, and keyframe animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/msmatrix.h"
#include "model/msvector.h"
#include "modeltest.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void expectMatrixNear(const float* actual, const float* expected, const char* what) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-4f) << what << " element " << k;
}

class ModelAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    useTestClock();
    Model_New(&mod);
  }
  void TearDown() override {
    Model_Delete(&mod);
    restoreClock();
  }
  void load(const Ms3dDesc& d) { ASSERT_EQ(loadDesc(&mod, d), 1); }
  // Advances at clock time ms within a clip that never ends.
  void at(int64_t ms) {
    testClockMs = ms;
    Model_AdvanceAnimation(&mod, 0, 100000);
  }
  MODEL mod;
};

// One root joint whose x offset follows the clip time in milliseconds.
Ms3dDesc clockJoint() {
  Ms3dDesc d;
  d.joints = {{"root", "", {0, 0, 0}, {0, 0, 0}, {}, {{0, {0, 0, 0}}, {100, {100000, 0, 0}}}}};
  return d;
}

}  // namespace

TEST(MsMatrix, EulerAnglesTurnAboutXThenYThenZ) {
  // Rz Ry Rx, all 90 degrees: x first about x (stays), then about y (to -z), then z (stays).
  float m[16];
  MsMatrix_LoadIdentity(m);
  float angles[3] = {kPi / 2, kPi / 2, kPi / 2};
  MsMatrix_SetRotationRadians(m, angles);
  struct Case {
    float in[3], out[3];
  } cases[] = {{{1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    MsVector v;
    MsVector_MsVector(&v, c.in);
    MsVector_Transform3(&v, m);
    EXPECT_NEAR(v.x, c.out[0], 1e-6f);
    EXPECT_NEAR(v.y, c.out[1], 1e-6f);
    EXPECT_NEAR(v.z, c.out[2], 1e-6f);
  }
  // Column-major: column 0 is the image of x.
  EXPECT_NEAR(m[2], -1, 1e-6f);
  EXPECT_EQ(m[3], 0);
}

TEST(MsMatrix, PostMultiplyAppliesTheRightMatrixFirstAndInversesUndo) {
  float parent[16], child[16];
  MsMatrix_LoadIdentity(parent);
  MsMatrix_LoadIdentity(child);
  float turn[3] = {0, 0, kPi / 2}, shift[3] = {10, 0, 0}, step[3] = {0, 5, 0};
  MsMatrix_SetRotationRadians(parent, turn);
  MsMatrix_SetTranslation(parent, shift);
  MsMatrix_SetTranslation(child, step);
  parent[15] = 7;  // the bottom row is rebuilt, not carried
  MsMatrix_PostMultiply(parent, child);
  float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  expectMatrixNear(parent, expected, "parent * child");

  float point[3] = {5, 3, 0};
  MsMatrix_InverseTranslateVect(parent, point);
  MsMatrix_InverseRotateVect(parent, point);
  EXPECT_NEAR(point[0], 3, 1e-5f);
  EXPECT_NEAR(point[1], 0, 1e-5f);

  MsVector v;
  float p[3] = {1, 0, 0};
  MsVector_MsVector(&v, p);
  v.w = 9;
  MsVector_Transform(&v, parent);
  EXPECT_NEAR(v.x, 5, 1e-5f);
  EXPECT_NEAR(v.y, 1, 1e-5f);
  EXPECT_FLOAT_EQ(v.w, 1);  // w comes from the bottom row, whatever it was
}

TEST(ModelClock, CounterReadsMillisecondsSinceTheLastReset) {
  useTestClock();
  testClockMs = 1000;
  TIMER* tim = Timer_GetNewTimer();
  EXPECT_EQ(tim->usePerformanceCounter, 1);
  testClockMs = 1250;
  EXPECT_NEAR(Timer_GetTime(tim), 250.0, 1e-3);
  Timer_Reset(tim);
  testClockMs = 1261;
  EXPECT_NEAR(Timer_GetTime(tim), 11.0, 1e-3);
  delete tim;
  restoreClock();
}

static uint32_t millisClock = 0;
static uint32_t readMillis() { return millisClock; }

TEST(ModelClock, MillisecondClockSurvivesItsWrap) {
  Timer_SetClockSources([]() -> int64_t { return 0; }, 0, readMillis);  // no counter
  millisClock = 0xFFFFFFFFu - 5;  // 6 ms before the wrap
  TIMER* tim = Timer_GetNewTimer();
  EXPECT_EQ(tim->usePerformanceCounter, 0);
  millisClock = 5;
  EXPECT_DOUBLE_EQ(Timer_GetTime(tim), 11.0);
  delete tim;
  restoreClock();
}

TEST_F(ModelAnimation, ClipFromFrame50To60RestartsOnceTheClockPasses375Ms) {
  load(clockJoint());
  const float frame50 = static_cast<float>(50 * MODEL_FRAME_MS);
  struct Step {
    int64_t clock;
    float expectedX;
  } steps[] = {
      {0, frame50},
      {200, frame50 + 200},
      {374, frame50 + 374},
      {376, frame50},         // past frame 59: rewound, clock reset
      {376 + 100, frame50 + 100},
  };
  for (const Step& s : steps) {
    testClockMs = s.clock;
    Model_AdvanceAnimation(&mod, 50, 60);
    EXPECT_NEAR(mod.pJoints[0].mat_final[12], s.expectedX, 0.01f) << "clock " << s.clock;
  }
}

TEST_F(ModelAnimation, KeyframesBeforeAtBetweenAndAfter) {
  Ms3dDesc d;
  // Rotation about x and x offset, keyed at 1 s and 2 s; a doubled key at 3 s.
  d.joints = {{"root", "", {0, 0, 0}, {0, 0, 0},
               {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {2, 0, 0}}, {3, {2, 0, 0}}},
               {{1, {10, 0, 0}}, {2, {20, 0, 0}}, {3, {30, 0, 0}}, {3, {30, 0, 0}}}}};
  load(d);
  struct Case {
    int64_t clock;
    float angle, x;
  } cases[] = {
      {0, 0, 10}, {500, 0, 10}, {1000, 0, 10}, {1500, 0.5f, 15}, {1750, 0.75f, 17.5f},
      {2000, 1, 20}, {3000, 2, 30}, {3001, 2, 30}, {9000, 2, 30},
  };
  for (const Case& c : cases) {
    at(c.clock);
    const float* m = mod.pJoints[0].mat_final;
    float expected[16];
    MsMatrix_LoadIdentity(expected);
    float angles[3] = {c.angle, 0, 0}, offset[3] = {c.x, 0, 0};
    MsMatrix_SetRotationRadians(expected, angles);
    MsMatrix_SetTranslation(expected, offset);
    expectMatrixNear(m, expected, ("clock " + std::to_string(c.clock)).c_str());
  }
}

TEST_F(ModelAnimation, UnkeyedParentKeepsItsBindPoseAndItsKeyedChildFollows) {
  Ms3dDesc d;
  // Root at (10, 0, 0) turned 90 degrees about z; child 5 up from it, keyed 1 along x.
  d.joints = {{"root", "", {0, 0, kPi / 2}, {10, 0, 0}, {}, {}},
              {"child", "Root", {0, 0, 0}, {0, 5, 0}, {}, {{0, {1, 0, 0}}}}};
  load(d);
  at(100);
  expectMatrixNear(mod.pJoints[0].mat_final, mod.pJoints[0].mat_absolute, "root");
  const float* child = mod.pJoints[1].mat_final;
  EXPECT_NEAR(child[12], 5, 1e-4f);  // 10 + R(0, 5) + R(1, 0) = 10 - 5 + 0
  EXPECT_NEAR(child[13], 1, 1e-4f);
  EXPECT_NEAR(child[1], 1, 1e-5f);  // and it inherits the turn
}

TEST_F(ModelAnimation, KeysOfOneKindOnlyLeaveTheOtherAtRest) {
  Ms3dDesc d;
  d.joints = {{"turned", "", {0, 0, 0}, {3, 4, 5}, {{0, {0, 0, kPi}}}, {}},
              {"moved", "", {0, 0, kPi / 2}, {0, 0, 0}, {}, {{0, {1, 2, 3}}}}};
  load(d);
  at(50);
  const float* turned = mod.pJoints[0].mat_final;
  EXPECT_NEAR(turned[12], 3, 1e-5f);
  EXPECT_NEAR(turned[13], 4, 1e-5f);
  EXPECT_NEAR(turned[0], -1, 1e-5f);
  const float* moved = mod.pJoints[1].mat_final;
  EXPECT_NEAR(moved[12], -2, 1e-5f);  // bind turn applied to the offset (1, 2, 3)
  EXPECT_NEAR(moved[13], 1, 1e-5f);
  EXPECT_NEAR(moved[14], 3, 1e-5f);
}

TEST_F(ModelAnimation, CursorsMoveForwardAndRestartRewindsThem) {
  Ms3dDesc d;
  Ms3dJointDesc j{"root", "", {0, 0, 0}, {0, 0, 0}, {}, {}};
  for (int k = 0; k < 100; ++k) j.translationKeys.push_back({k * 0.1f, {static_cast<float>(k), 0, 0}});
  d.joints = {j};
  load(d);
  int last = 0;
  for (int64_t ms = 0; ms <= 10000; ms += 37) {
    at(ms);
    int cursor = mod.pJoints[0].currentTranslationKeyframe;
    EXPECT_GE(cursor, last);
    last = cursor;
    EXPECT_NEAR(mod.pJoints[0].mat_final[12], std::min(ms / 100.0, 99.0), 1e-2) << ms;
  }
  EXPECT_EQ(last, 100);
  Model_Restart(&mod);
  EXPECT_EQ(mod.pJoints[0].currentTranslationKeyframe, 0);
  expectMatrixNear(mod.pJoints[0].mat_final, mod.pJoints[0].mat_absolute, "after restart");
  at(testClockMs + 250);  // the restart reset the clock
  EXPECT_NEAR(mod.pJoints[0].mat_final[12], 2.5f, 1e-3f);
}
