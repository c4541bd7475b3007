// The rules a player can rely on: the same fight at every frame rate, enemies that find
// their way round cover, a camera that keeps the player in sight and a flash on every hit.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "effects/kovaoverlay.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "model/model.h"
#include "playfixture.h"

namespace {

class FairPlay : public Playtest {
 protected:
  // Past the opening veil, with the player on the floor.
  void start(const std::vector<TestEnemy>& enemies) {
    loadLevel(enemies);
    settle();
    frames(210);
    ASSERT_EQ(kovaFadeGetState(), 0);
  }
};

// At 30, 60, 144 and 240 frames/s: what two seconds of contact with an enemy of damage 50
// cost, and how far an enemy of turn speed 1 turns in one second towards a player 150
// degrees off its heading.
TEST_F(FairPlay, ContactDamageAndTurningAreTheSameAtEveryFrameRate) {
  struct Outcome {
    int fps;
    int lifeLost;
    float turned;
  };
  std::vector<Outcome> outcomes;
  for (int fps : {30, 60, 144, 240}) {
    start({{1, 100.0f, 10.0f, 400.0f, 0.0f, 0.0f, 10.0f, 50.0f}, {2, 100.0f, 10.0f, -400.0f, 0.0f, 1.0f, 10.0f, 0.0f}});
    const double frame = 1.0 / fps;
    const int life = kovaRun.player.plyTotalLife;
    for (int i = 0; i < 2 * fps; ++i) {
      placeEnemy(0, 5.0f, 0.0f, 0.0f);
      frames(1, frame);
    }
    const int lifeLost = life - kovaRun.player.plyTotalLife;

    placeEnemy(0, 1000.0f, 0.0f, 0.0f);
    // The player lies 150 degrees off the turner's heading of 0.
    placeEnemy(1, -50.0f, 0.0f, 86.6f);
    ENEMY* turner = kovaLevel.enemyList->next;
    turner->enmAngle = 0.0f;
    frames(fps, frame);
    outcomes.push_back({fps, lifeLost, turner->enmAngle});
    kovaLevelTeardown();
  }
  for (const Outcome& o : outcomes) {
    EXPECT_NEAR(o.lifeLost, 30, 1.5) << o.fps << " frames/s";
    EXPECT_NEAR(o.turned, 60.0f, 3.0f) << o.fps << " frames/s";
  }
}

TEST_F(FairPlay, AnEnemyFacingItsTargetStaysOnItInsteadOfSwinging) {
  start({{1, 100.0f, 10.0f, 400.0f, 0.0f, 3.0f, 10.0f, 0.0f}});
  placeEnemy(0, 0.0f, 0.0f, -100.0f);  // heading 0 points straight at the player
  kovaLevel.enemyList->enmAngle = 0.0f;
  for (int i = 0; i < 20; ++i) {
    frames(1, 1.0 / 30);
    ASSERT_NEAR(std::remainder(kovaLevel.enemyList->enmAngle, 360.0f), 0.0f, 0.5f) << "frame " << i;
  }
}

// Level 1's low cover stands between a still player and a chasing enemy: the enemy goes
// round it instead of pushing against it (without a way round, the enemy that starts off
// the middle presses on the cover's face for ever).
TEST_F(FairPlay, AChasingEnemyGoesRoundCoverToReachThePlayer) {
  for (float side : {0.0f, -1.0f, 1.0f}) {
    start({{1, 100.0f, 10.0f, 400.0f, 1100.0f, 1.5f, 10.0f, 0.0f, 2.0f}});
    placePlayer(190.0f, 4.0f * side);  // a little off the middle, to either side
    frames(1);
    placeEnemy(0, 55.0f, 0.0f, -4.0f * side);  // just behind the cover at x 215-225
    ENEMY* e = kovaLevel.enemyList;
    e->enmAngle = 270.0f;
    double reached = -1.0;
    for (int i = 0; i < 800 && reached < 0; ++i) {
      placePlayer(190.0f, 4.0f * side);
      frames(1);
      if (e->enmDistToPlayer < 10.0f) reached = i * 0.01;
    }
    EXPECT_GE(reached, 0.0) << "side " << side << ": stuck at " << e->enmDistToPlayer;
    kovaLevelTeardown();
  }
}

// The pixels the player's model covers in the frame just drawn: the frame is drawn again
// without the model, and the two are compared.
struct Footprint {
  int pixels = 0;
  int rows = 0;
};

std::vector<unsigned char> readFrame() {
  std::vector<unsigned char> rgb(3 * kovaRun.width * kovaRun.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kovaRun.width, kovaRun.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

class Camera : public FairPlay {
 protected:
  // Draws two frames of no time, with and without the player's model.
  Footprint playerFootprint() {
    frames(1, 0.0);
    const std::vector<unsigned char> with = readFrame();
    Model_Delete(&kovaLevel.Model);
    Model_New(&kovaLevel.Model);
    frames(1, 0.0);
    const std::vector<unsigned char> without = readFrame();
    Footprint f;
    for (int y = 0; y < kovaRun.height; ++y) {
      bool any = false;
      for (int x = 0; x < kovaRun.width; ++x) {
        const unsigned char* a = &with[3 * (y * kovaRun.width + x)];
        const unsigned char* b = &without[3 * (y * kovaRun.width + x)];
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) {
          ++f.pixels;
          any = true;
        }
      }
      f.rows += any;
    }
    return f;
  }
};

TEST_F(Camera, ThePlayerStaysInViewWithAWallRightBehindIt) {
  struct Case {
    const char* name;
    float x, heading;
  } cases[] = {
      {"open yard behind", 120.0f, 90.0f},
      {"outer wall right behind", 76.0f, 90.0f},
      {"outer wall at an angle", 76.0f, 60.0f},
  };
  for (const Case& c : cases) {
    start({{1, 100.0f, 10.0f, 400.0f}});
    placePlayer(c.x, 0.0f);
    kovaPlayerCtl.rot_y = c.heading;
    frames(20);
    EXPECT_GT(kovaPlayerCtl.Veye.v[X], 70.0f) << c.name << ": the eye is in or behind the wall";
    const Footprint f = playerFootprint();
    // At least 40 pixels tall in an 800x600 window, whatever the window's height.
    EXPECT_GE(f.rows, 40 * kovaRun.height / 600) << c.name;
    EXPECT_GE(f.pixels, 3 * f.rows) << c.name;
    kovaLevelTeardown();
  }
}

TEST_F(FairPlay, AHitFlashesTheViewRed) {
  start({{1, 100.0f, 10.0f, 400.0f, 0.0f, 0.0f, 10.0f, 100.0f}});
  auto redness = [] {
    const std::vector<unsigned char> rgb = readFrame();
    long red = 0, other = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      red += rgb[i];
      other += std::max(rgb[i + 1], rgb[i + 2]);
    }
    return static_cast<double>(red - other) / (rgb.size() / 3);
  };
  frames(1);
  const double calm = redness();
  const int life = kovaRun.player.plyTotalLife;
  for (int i = 0; i < 20 && kovaRun.player.plyTotalLife == life; ++i) {
    placeEnemy(0, 5.0f, 0.0f, 0.0f);
    frames(1);
  }
  ASSERT_LT(kovaRun.player.plyTotalLife, life);
  const double hit = redness();
  EXPECT_GT(hit, calm + 40.0) << "calm " << calm << ", hit " << hit;
  placeEnemy(0, 1000.0f, 0.0f, 0.0f);
  frames(40);
  EXPECT_LT(redness(), calm + 10.0) << "the flash did not fade";
}

}  // namespace
