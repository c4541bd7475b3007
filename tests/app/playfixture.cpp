// playfixture.cpp -- the scripted playtest fixture.
#include "playfixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "gameplay/kovadefs.h"
#include "glcontext.h"

namespace fs = std::filesystem;

// Copies into the current folder, which must therefore already be the test's scratch folder. An
// empty source path means there is nothing to play, and SetUp then skips the test.
bool Playtest::prepareData() {
  const std::string data = campaignDataDir();
  if (data.empty()) return false;
  // A copy, not links: the game refuses links that lead out of its data folder.
  fs::copy(data, ".", fs::copy_options::recursive);
  return true;
}

// The order matters: the GL calls of kovaGlInit need the context opened before them. Each
// GTEST_SKIP returns at once, leaving ready false.
void Playtest::SetUp() {
  if (!prepareData()) GTEST_SKIP() << "no generated campaign (or real data files)";
  // The rules do not depend on the window's size; a small one keeps the software renderer quick.
  if (!openTestContext(320, 240)) GTEST_SKIP() << "no display";
  kovaRun.screen_width = kovaRun.width = 320;
  kovaRun.screen_height = kovaRun.height = 240;
  kovaRun.CinemascopeLo = 12;
  kovaRun.CinemascopeHi = 216;
  platformScriptBegin(0.01);
  kovaGlInit();
  platformSetKeyCallback(handle_key_down);
  platformSetMousePosCallback(MousePosFun);
  platformSetMouseWheelCallback(MouseWheelFun);
  platformSetMouseButtonCallback(MouseButtonFun);
  ready = true;
}

// This runs after a skipped SetUp too, hence the check of ready. A test may have torn its level
// down already, so only a world that still exists is torn down, and that happens before the GL
// context closes.
void Playtest::TearDown() {
  if (!ready) return;
  if (kovaLevel.nWorld) kovaLevelTeardown();
  platformScriptEnd();
  closeTestContext();
}

static std::string text(const std::string& file, int node) { return kovaLoadLvlXmlCfg(file.c_str(), node); }

// Writes an entity file and a level file that names it, then starts that level. A failed ASSERT
// leaves only this function, not the calling test. Enemies are appended in the order given, which
// is the order placeEnemy counts in.
void Playtest::loadLevel(const std::vector<TestEnemy>& enemies) {
  // The campaign's first entity file, with this test's enemies in place of its own.
  pugi::xml_document entity;
  ASSERT_TRUE(entity.load_file(text("def/lvl1.xml", 0).c_str()));
  pugi::xml_node root = entity.document_element();
  while (pugi::xml_node old = root.child("enemy")) root.remove_child(old);
  // Each texture is put in front of the one before, so {"a", "b"} stands in the file as b, a.
  for (const std::string& texture : extraTextures)
    root.prepend_child("texture").append_child(pugi::node_pcdata).set_value(texture.c_str());
  if (!entityXml.empty()) {
    ASSERT_TRUE(root.append_buffer(entityXml.data(), entityXml.size()));
  }
  for (const TestEnemy& e : enemies) {
    pugi::xml_node node = root.append_child("enemy");
    auto add = [&](const char* name, double value) {
      node.append_child(name).append_child(pugi::node_pcdata).text().set(value);
    };
    add("type", e.type);
    add("posx", e.x);
    add("posy", e.y);
    add("posz", e.z);
    add("angle", 0);
    add("forwardspeed", e.forwardspeed);
    add("turnspeed", e.turnspeed);
    add("colradius", e.colradius);
    add("life", e.life);
    add("damage", e.damage);
  }
  ASSERT_TRUE(entity.save_file("def/test_ent.xml"));

  pugi::xml_document level;
  pugi::xml_node def = level.append_child("level");
  auto value = [&](const char* name, const std::string& v) {
    def.append_child(name).append_child(pugi::node_pcdata).set_value(v.c_str());
  };
  value("leveldef", "def/test_ent.xml");
  value("levelpresets", text("def/lvl1.xml", 1));
  value("leveldmf", text("def/lvl1.xml", 2));
  value("levelmusic", text("def/lvl1.xml", 3));
  value("levelnext", "end");
  value("leveltitle", "Playtest");
  if (!levelXml.empty()) {
    ASSERT_TRUE(def.append_buffer(levelXml.data(), levelXml.size()));
  }
  ASSERT_TRUE(level.save_file("def/test.xml", "", pugi::format_raw));

  // The name has to be set first, because kovaLevelSetup takes the level to load from it.
  kovaRun.fileNextLevel = "def/test.xml";
  kovaLevelBegin();
  kovaLevelSetup();
  // No real frame time equals -1, so the first frames() call after a load restarts the clock even
  // when the frame time is unchanged.
  frameTime_ = -1.0;
}

// The scripted clock moves on at every swap, so a frame sees the time the previous swap
// added; a change of frame time therefore starts the frame clock afresh.
void Playtest::frames(int n, double frameTime) {
  // After the reset the clock is moved on by one frame by hand; otherwise the first frame would
  // see no time pass. Going from 0.01 to 0.035, that first frame already measures 0.035.
  if (frameTime != frameTime_) {
    frameTime_ = frameTime;
    platformScriptSetFrameTime(frameTime);
    kovaFrameResetClock();
    platformScriptAdvanceClock(frameTime);
  }
  // Stops early once the game is no longer running, so fewer than n frames may be played.
  for (int i = 0; i < n && kovaRun.running; ++i) kovaFrame();
}

void Playtest::settle() {
  for (int i = 0; i < 200; ++i) {
    frames(1);
    // The test is first made at i = 21, the 22nd frame, so a player that has not yet begun to drop
    // is not taken for one that has landed. If it never passes, settle returns after 200 frames
    // without failing.
    if (i > 20 && kovaPlayerCtl.is_jumping == 0 && kovaFrameState.distToFloor < 5.5f) return;
  }
}

void Playtest::placeEnemy(int i, float dx, float dy, float dz) {
  // An upright, unrotated matrix with the position in elements 12 to 14. With the player at (100,
  // 10, 0), an offset of (5, 0, 0) gives (105, 10, 0). The index i must be that of a loaded enemy.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, px() + dx, py() + dy, pz() + dz, 1};
  physicsBodySetMatrix(kovaLevel.newtonTmpCol[i], matrix);
}

void Playtest::placePlayer(float x, float z) {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, py(), z, 1};
  const float still[3] = {0.0f, 0.0f, 0.0f};
  physicsBodySetMatrix(kovaLevel.playerBody, matrix);
  // Moving a body does not stop it, so without this the player would carry its old speed on from
  // the new place.
  physicsBodySetVelocity(kovaLevel.playerBody, still);
  PhysicsSetTransform(kovaLevel.playerBody, matrix);
}

// These three read the position from the game's own player matrix, not from the physics body.
float Playtest::px() const { return static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]); }
float Playtest::py() const { return static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]); }
float Playtest::pz() const { return static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]); }
