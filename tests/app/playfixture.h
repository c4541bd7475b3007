// playfixture.h -- plays a level of the generated campaign frame by frame on the scripted
// platform: a real window, GL, physics and data, with the clock and the input under the
// test's control.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testfiles.h"

// One enemy of a test level, in the entity file's terms.
struct TestEnemy {
  int type;
  float x, y, z;
  float forwardspeed = 0.0f;
  float turnspeed = 0.0f;
  float life = 10.0f;
  float damage = 5.0f;
  float colradius = 4.0f;
};

class Playtest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Fills the working folder with the data to play: by default the generated campaign, its
  // folders linked and its definition files copied. False skips the test.
  virtual bool prepareData();

  // Writes a level made of campaign level 1's map and presets with these enemies, and
  // sets it up as the game's chain would.
  void loadLevel(const std::vector<TestEnemy>& enemies);
  // Runs n frames of frameTime seconds each.
  void frames(int n, double frameTime = 0.01);
  // Runs frames until the player stands on the floor (at most two seconds).
  void settle();
  // Places enemy i (in list order) at the player's position plus (dx, dy, dz).
  void placeEnemy(int i, float dx, float dy, float dz);
  // Moves the player to (x, its height, z) and stops it there.
  void placePlayer(float x, float z);
  float px() const;
  float py() const;
  float pz() const;

  TempDir dir;
  std::vector<std::string> extraTextures;  // "texture" elements loadLevel adds to the entity file
  std::string entityXml, levelXml;         // elements loadLevel adds to the entity and level files
  bool ready = false;
  double frameTime_ = -1.0;
};
