/*
 * Runs the static and dynamic particle draw calls frame by frame and checks both the quads they
 * send and the particle records they leave behind. The fixture links its streams from head to last
 * and gives their particles a first life; a draw call then walks the list from the stream it is
 * given and advances frame counters, motion and life. The last argument of a draw call is the
 * frame time in seconds, and 0 freezes the particles. Tests overwrite single particles after the
 * start to make the random values predictable.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/kovabillboard.h"
#include "effects/kovaparticledraw.h"
#include "effects/kovaparticles2.h"
#include "effects_view.h"
#include "glcontext.h"

namespace {

class ParticleDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    setUnitView();
    // Must come before glScalef. Axes taken from the scaled view would shrink the quads twice, and
    // the size checks would fail.
    Prepare_Billboarding();  // axes of the unscaled view
    glScalef(0.01f, 0.01f, 0.01f);  // a few hundred units stay in view
  }
  void TearDown() override {
    // After a skipped SetUp head is still null, which the release accepts. Otherwise it frees the
    // whole list, so a test that releases its streams early must reset head.
    kovaFreePStmList(head);
    closeTestContext();
  }

  // A stream of n particles at (10, 20, 30), appended to this test's list, started.
  particleStm* stream(int n, float time, float alpha = 1.0f, int rainbow = 0) {
    // A null last starts a new list; otherwise the slot is linked behind last. The settings are
    // filled in before kova_particleInit, which draws the first life from them.
    last = kovaAddPStmSlot(last, n);
    if (!head) head = last;
    last->nbpart = n;
    last->time = time;
    last->duration = 0.5f;  // lives of 1/1.5 to 2 seconds
    last->size = 1;
    last->alpha = alpha;
    last->texid = 3;
    last->x = 10, last->y = 20, last->z = 30;
    last->Cslowdown = 2;
    last->col = 0;
    last->delay = 25;
    last->rainbow = rainbow;
    kova_particleInit(last, last->partList);
    return last;
  }

  particleStm* head = nullptr;
  particleStm* last = nullptr;
};

// Sums the flags, so it relies on active being 0 or 1.
int activeCount(const particleStm* s) {
  int n = 0;
  for (int i = 0; i < s->nbpart; ++i) n += s->partList[i].active;
  return n;
}

// The quads one call drew.
template <typename Draw>
std::vector<std::vector<FeedbackVertex>> drawn(Draw draw) {
  return feedbackQuads(captureFeedback(draw));
}

}  // namespace

TEST_F(ParticleDraw, CyclingStreamMovesToTheNextRowEvery26Frames) {
  particleStm* s = stream(1, -1, 1.0f, 1);
  particleStm* fixed = stream(1, -1, 1.0f, 0);
  fixed->col = 5;
  // The counter starts at 25. The first frame makes it 26, the next moves to row 1 and restarts it
  // at 1, and 25 more bring it back to 26. That is 28 frames in all, which the second stream
  // counts too because drawing head walks the whole list.
  const struct {
    int frames;
    unsigned int col, delay;
  } steps[] = {{1, 0, 26}, {1, 1, 1}, {25, 1, 26}, {1, 2, 1}};
  for (const auto& step : steps) {
    for (int f = 0; f < step.frames; ++f) kova_particleDrawStatic(head, 0, 0, 0, 0);
    EXPECT_EQ(s->col, step.col);
    EXPECT_EQ(s->delay, step.delay);
  }
  EXPECT_EQ(fixed->col, 5u) << "a stream that does not cycle keeps its row";
  EXPECT_EQ(fixed->delay, 25u + 28u) << "but counts its frames";
  s->col = 14;
  s->delay = 26;
  kova_particleDrawStatic(s, 0, 0, 0, 0);
  EXPECT_EQ(s->col, 0u) << "after row 14 comes row 0";
}

TEST_F(ParticleDraw, OpacityFollowsLifeOnlyWhenAlphaIsExactlyOne) {
  const struct {
    float alpha;
    bool followsLife;
  } cases[] = {{1.0f, true}, {0.5f, false}, {0.999f, false}};
  for (const auto& c : cases) {
    // Both pointers are cleared after the release, so stream starts a fresh list and TearDown does
    // not free the old one again.
    kovaFreePStmList(head);
    head = last = nullptr;
    particleStm* s = stream(2, -1, c.alpha);
    s->partList[0].fade = 0.5f;
    s->partList[1].fade = 1.8f;  // near the end of its life after half a second
    auto quads = drawn([] {});
    quads = drawn([&] { kova_particleDrawStatic(s, 0, 0, 0, 0.5f); });
    ASSERT_EQ(quads.size(), 2u);
    // The opacity is the life left after this frame's loss: 1 - 0.5 * 0.5 = 0.75 and 1 - 0.5 * 1.8
    // = 0.1.
    const float lives[] = {0.75f, 0.1f};
    for (int k = 0; k < 2; ++k) {
      float want = c.followsLife ? lives[k] : c.alpha;
      for (const FeedbackVertex& v : quads[k]) EXPECT_NEAR(v.a, want, 1e-5) << "alpha " << c.alpha << " particle " << k;
    }
  }
}

TEST_F(ParticleDraw, ParticleIsDrawnWhereItStoodThenMovesAndFalls) {
  particleStm* s = stream(1, -1);
  s->size = 2;
  particles& p = s->partList[0];
  p.x = 0, p.y = 0, p.z = 0;
  p.xi = 40, p.yi = -20, p.zi = 0;
  p.xg = 0, p.yg = -100, p.zg = 10;
  p.fade = 0.1f;
  p.r = 0.25f, p.g = 0.5f, p.b = 0.75f;
  // Positions move by speed * time / Cslowdown with the old speed, then gravity changes the speed.
  // First frame: x = 40 * 0.5 / 2 = 10, y = -20 * 0.5 / 2 = -5, yi = -20 - 100 * 0.5 = -70. The
  // second uses the new speed: y = -5 - 70 * 0.5 / 2 = -22.5.
  const struct {
    float drawnX, drawnY;  // centre of the quad drawn this frame
    float x, y, z, xi, yi, zi;
  } frames[] = {
      {0, 0, 10, -5, 0, 40, -70, 5},
      {10, -5, 20, -22.5f, 1.25f, 40, -120, 10},
  };
  for (const auto& f : frames) {
    auto quads = drawn([&] { kova_particleDrawStatic(s, 500, 500, 500, 0.5f); });
    ASSERT_EQ(quads.size(), 1u);
    // Corners 0 and 2 are opposite, so their midpoint is the centre of the quad. Dividing by 0.01
    // undoes the fixture's scale.
    ScenePoint a = toEye(quads[0][0]), c = toEye(quads[0][2]);
    EXPECT_NEAR((a.x + c.x) / 2 / 0.01f, f.drawnX, 1e-2);
    EXPECT_NEAR((a.y + c.y) / 2 / 0.01f, f.drawnY, 1e-2);
    EXPECT_NEAR((c.x - a.x) / 0.01f, 4, 1e-2) << "half size 2";
    EXPECT_NEAR(quads[0][0].r, 0.25f, 1e-6);
    EXPECT_NEAR(quads[0][0].b, 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(p.x, f.x);
    EXPECT_FLOAT_EQ(p.y, f.y);
    EXPECT_FLOAT_EQ(p.z, f.z);
    EXPECT_FLOAT_EQ(p.xi, f.xi);
    EXPECT_FLOAT_EQ(p.yi, f.yi);
    EXPECT_FLOAT_EQ(p.zi, f.zi);
  }
  EXPECT_FLOAT_EQ(p.life, 0.9f);
}

TEST_F(ParticleDraw, StreamLifetimesByEmissionTime) {
  // A life lasts at most 2 seconds here, so particles still burning after 20 have been reborn. A
  // time of -1 burns on and 0 gives a single life. A positive time limits the dynamic stream
  // alone, since the static call leaves accum at 0.
  const struct {
    bool dynamic;
    float time;
    bool stillBurning;  // after 20 seconds of 0.1 s frames
  } cases[] = {
      {false, -1, true}, {false, 0, false}, {false, 5, true},
      {true, -1, true},  {true, 0, false},  {true, 2, false},
  };
  for (const auto& c : cases) {
    kovaFreePStmList(head);
    head = last = nullptr;
    particleStm* s = stream(20, c.time);
    for (int f = 0; f < 200; ++f) {
      if (c.dynamic)
        kova_particleDrawDyn(s, 0, 0, 0, 0.1f);
      else
        kova_particleDrawStatic(s, 0, 0, 0, 0.1f);
    }
    EXPECT_EQ(activeCount(s), c.stillBurning ? 20 : 0) << (c.dynamic ? "dynamic" : "static") << " time " << c.time;
    EXPECT_NEAR(s->accum, c.dynamic ? 20.0f : 0.0f, 1e-3);
    auto quads = drawn([&] { kova_particleDrawStatic(s, 0, 0, 0, 0.1f); });
    EXPECT_EQ(static_cast<int>(quads.size()), activeCount(s)) << "dead particles are not drawn";
  }
}

TEST_F(ParticleDraw, DynamicStreamRebirthsUntilItsTimeThenDiesOut) {
  particleStm* s = stream(12, 2);
  int rebirthsAfterTime = 0, deathsBeforeTime = 0, lastDeath = 0;
  for (int f = 1; f <= 60; ++f) {
    // The copy is needed because a reborn particle is active again and looks like one that did not
    // die. The end of a life is worked out from the old life and fade.
    std::vector<particles> before(s->partList, s->partList + s->nbpart);
    kova_particleDrawDyn(s, 0, 0, 0, 0.1f);
    for (int i = 0; i < s->nbpart; ++i) {
      if (!before[i].active) continue;
      if (before[i].life - 0.1f * before[i].fade >= 0) continue;  // not the end of a life
      const particles& p = s->partList[i];
      EXPECT_EQ(p.x, s->x);
      EXPECT_EQ(static_cast<int>(p.xi) % 2, 0);
      EXPECT_GE(p.yi, -60);
      EXPECT_LE(p.zi, 58);
      if (p.active) {
        EXPECT_EQ(p.life, 1.0f);
        if (s->accum >= 2) ++rebirthsAfterTime;
      } else {
        EXPECT_EQ(p.life, 0.0f);
        if (s->accum < 2) ++deathsBeforeTime;
        lastDeath = f;
      }
    }
  }
  EXPECT_EQ(rebirthsAfterTime, 0);
  EXPECT_EQ(deathsBeforeTime, 0);
  EXPECT_EQ(activeCount(s), 0);
  // Frame 20 is the 2 second mark. With a fade of at least 0.5 the last lives end by about 4
  // seconds, well within the 60 frames.
  EXPECT_GT(lastDeath, 20) << "particles alive at 2 s finish their current life first";
}

TEST_F(ParticleDraw, RebornParticlesTakeTheCurrentRowWhileOthersKeepTheirs) {
  particleStm* s = stream(2, -1, 1.0f, 1);
  s->col = 7;
  s->delay = 0;  // no cycling in this frame
  // A fade of at least 0.5 takes 0.05 or more in this frame, so 0.01 runs out. The other particle
  // loses at most 0.15 of its 1.0 and lives on.
  s->partList[0].life = 0.01f;  // ends its life in this frame
  s->partList[1].life = 1.0f;
  const float keepR = s->partList[1].r, keepG = s->partList[1].g;
  kova_particleDrawStatic(s, 0, 0, 0, 0.1f);
  EXPECT_EQ(s->partList[0].r, colors[7][0]);
  EXPECT_EQ(s->partList[0].g, colors[7][1]);
  EXPECT_EQ(s->partList[0].b, colors[7][2]);
  EXPECT_GE(s->partList[0].fade, 0.5f);
  EXPECT_LE(s->partList[0].fade, 1.5f);
  EXPECT_EQ(s->partList[1].r, keepR);
  EXPECT_EQ(s->partList[1].g, keepG);
}

TEST_F(ParticleDraw, ZeroFrameTimeDrawsInPlaceAndOnlyCountsFrames) {
  particleStm* a = stream(5, 2, 1.0f, 1);
  particleStm* b = stream(3, -1);
  std::vector<particles> before(a->partList, a->partList + a->nbpart);
  // Drawing a also draws b, which is linked behind it: 5 + 3 = 8 quads.
  auto quads = drawn([&] { kova_particleDrawDyn(a, 0, 0, 0, 0); });
  EXPECT_EQ(quads.size(), 8u) << "every living particle of the list";
  for (int i = 0; i < a->nbpart; ++i)
    EXPECT_EQ(std::memcmp(&before[i], &a->partList[i], sizeof(particles)), 0) << "particle " << i;
  EXPECT_EQ(a->accum, 0.0f);
  EXPECT_EQ(a->delay, 26u);
  EXPECT_EQ(b->delay, 26u);
}
