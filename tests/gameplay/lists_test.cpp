// Enemy and bind lists, the distance and pickup-cube helpers, and the matrix hand-over.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "gameplay/kovaenemy.h"
#include "glcontext.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Builds short lists by hand and checks what releasing them returns, prints and does to the
// counters iEnm and iBind, then tries the geometry helpers on fixed numbers. Adding a slot does
// not raise iEnm, so the tests set both counters themselves and the release brings them back to
// zero. An enemy release prints, so stdout is captured around it. Only the matrix test needs a GL
// context, and it is skipped where none can be opened.
TEST(EnemyList, AddLinksAfterTheLastRecordOnly) {
  ENEMY* first = kovaAddEnmSlot(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next, nullptr);
  ENEMY* second = kovaAddEnmSlot(first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, nullptr);
  CaptureStdout();
  kovaFreeEnmList(first);
  GetCapturedStdout();
}

TEST(EnemyList, ReleasePrintsEveryEnemyInListOrderAndResetsTheCounter) {
  ENEMY* head = nullptr;
  ENEMY* last = nullptr;
  const double positions[3][3] = {{1.5, 2, -3}, {120, 10, -40}, {0, 0.25, 7}};
  for (int i = 0; i < 3; ++i) {
    // The caller does the counting, which is why three rounds end at exactly 3 and the ids run 1,
    // 2, 3.
    ++iEnm;
    last = kovaAddEnmSlot(last);
    if (!head) head = last;
    last->id = static_cast<int>(iEnm);
    // Elements 12 to 14 hold the translation of a column-order matrix, and the release prints its
    // position from there.
    for (int k = 0; k < 3; ++k) last->enmMtx.m[12 + k] = positions[i][k];
  }
  ASSERT_EQ(iEnm, 3u);
  CaptureStdout();
  EXPECT_EQ(kovaFreeEnmList(head), 0);
  EXPECT_EQ(GetCapturedStdout(),
            "#dealloc enm : 1, pos #1.500000 #2.000000 #-3.000000\n"
            "#dealloc enm : 2, pos #120.000000 #10.000000 #-40.000000\n"
            "#dealloc enm : 3, pos #0.000000 #0.250000 #7.000000\n");
  EXPECT_EQ(iEnm, 0u);
}

TEST(EnemyList, ReleasingNothingKeepsTheCounters) {
  // Non-zero values make an unwanted reset visible: a release that cleared the counters for an
  // empty list would fail below.
  iEnm = 4;
  iBind = 2;
  CaptureStdout();
  EXPECT_EQ(kovaFreeEnmList(nullptr), 0);
  EXPECT_EQ(kovaFreeBindList(nullptr), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(iEnm, 4u);
  EXPECT_EQ(iBind, 2u);
}

TEST(BindList, ReleaseIsSilentAndResetsTheCounter) {
  BIND* first = new BIND();
  first->next = new BIND();
  iBind = 2;
  CaptureStdout();
  EXPECT_EQ(kovaFreeBindList(first), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(iBind, 0u);
}

TEST(Geometry, DistanceIsEuclidean) {
  EXPECT_FLOAT_EQ(kovaGetDistance3D(0, 0, 0, 3, 4, 0), 5.0f);
  EXPECT_FLOAT_EQ(kovaGetDistance3D(1, 2, 3, 1, 2, 3), 0.0f);
  EXPECT_FLOAT_EQ(kovaGetDistance3D(-1, -2, -2, 0, 0, 0), 3.0f);
}

TEST(Geometry, BoxCollideIsStrictlyInsideOnEveryAxis) {
  // The first point is tested against a cube around the second that reaches size2 to each side.
  // The point 10, 10, 10 is 1, 1 and 2 away from 11, 9, 12, so a size2 of 2.5 holds it; with the
  // centre's z at 12.5 the distance equals 2.5 and it is out.
  struct Case {
    float size1, x1, y1, z1, size2, x2, y2, z2;
    int expected;
  } cases[] = {
      {0, 2.9f, 0, 0, 3, 0, 0, 0, 1},
      {0, 3.0f, 0, 0, 3, 0, 0, 0, 0},      // on a face is outside
      {100, 3.0f, 0, 0, 3, 0, 0, 0, 0},    // size1 changes nothing
      {100, 2.9f, 0, 0, 3, 0, 0, 0, 1},
      {0, 10, 10, 10, 2.5f, 11, 9, 12, 1},
      {0, 10, 10, 10, 2.5f, 11, 9, 12.5f, 0},  // z exactly on the face
      {0, 0, -2.9f, 0, 3, 0, 0, 0, 1},
      {0, 0, 0, -3.1f, 3, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 0},         // an empty cube holds nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(kovaGetBoxCollide(c.size1, c.x1, c.y1, c.z1, c.size2, c.x2, c.y2, c.z2), c.expected)
        << c.x1 << " " << c.y1 << " " << c.z1 << " in " << c.size2 << " around " << c.x2 << " " << c.y2 << " "
        << c.z2;
}

TEST(Geometry, BodyDrawMultipliesTheCurrentMatrixInColumnOrder) {
  if (!openTestContext(64, 64)) GTEST_SKIP() << "no display";
  MATRIX m;
  for (int i = 0; i < 16; ++i) m.m[i] = 0;
  m.m[0] = 2; m.m[5] = 3; m.m[10] = 4; m.m[15] = 1;
  m.m[12] = 10; m.m[13] = 20; m.m[14] = 30;
  m.m[4] = 0.5;  // x picks up half of y: not transposed
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A translation already in place tells multiplying from loading: a plain load of m would leave
  // 10, 20, 30 in the last column.
  glTranslatef(1, 1, 1);
  kovaGlBodyDraw(&m);
  float out[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, out);
  // The old matrix stands on the left, so its translation just adds 1 to each of 10, 20, 30.
  // Multiplied the other way round, x would come out as 10 + 2 + 0.5 = 12.5.
  const float expected[16] = {2, 0, 0, 0, 0.5f, 3, 0, 0, 0, 0, 4, 0, 11, 21, 31, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << "element " << i;
  closeTestContext();
}
