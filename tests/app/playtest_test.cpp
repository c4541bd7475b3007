// Playing a level frame by frame: movement, jumps, dashes, enemies, the ends of a level
// and the frame's fixed physics steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "effects/kovaoverlay.h"
#include "extern/platform.h"
#include "gameplay/kovadefs.h"
#include "playfixture.h"

namespace {

// One far, still enemy keeps the level from being won while the player is tested.
const std::vector<TestEnemy> kLoneEnemy = {{1, 100.0f, 10.0f, 400.0f}};

TEST_F(Playtest, ForwardKeyMovesAlongTheHeadingAndForwardWithBackMovesBackAt20) {
  loadLevel(kLoneEnemy);
  settle();
  kovaPlayerCtl.rot_y = 90.0;  // heading +x
  const float x0 = px(), z0 = pz();
  platformScriptKey(KOVA_KEY_W, KOVA_PRESS);
  frames(50);
  EXPECT_FLOAT_EQ(kovaPlayerCtl.VplayerMove.v[X], 60.0f);
  EXPECT_NEAR(kovaPlayerCtl.VplayerMove.v[Z], 0.0f, 1e-4);
  EXPECT_GT(px() - x0, 5.0f);
  EXPECT_NEAR(pz(), z0, 1.0f);

  platformScriptKey(KOVA_KEY_S, KOVA_PRESS);
  frames(1);
  EXPECT_FLOAT_EQ(kovaPlayerCtl.VplayerMove.v[X], -20.0f);
  const float x1 = px();
  frames(200);  // the forward run's momentum dies out first
  EXPECT_LT(px(), x1);
}

TEST_F(Playtest, SteadyForwardKeyReachesAFiniteTopSpeed) {
  loadLevel(kLoneEnemy);
  settle();
  kovaPlayerCtl.rot_y = 90.0;
  platformScriptKey(KOVA_KEY_UP, KOVA_PRESS);
  frames(100);  // the yard is open for some 100 units ahead of the start
  const float a = px();
  frames(25);
  const float b = px();
  frames(25);
  const float c = px();
  const float speed1 = (b - a) / 0.25f, speed2 = (c - b) / 0.25f;
  EXPECT_GT(speed1, 10.0f);
  EXPECT_LT(speed1, 500.0f);
  EXPECT_NEAR(speed1, speed2, 0.1f * speed1) << "the speed keeps changing";
}

TEST_F(Playtest, StrafeKeysMoveSidewaysAndBothTogetherStrafeRight) {
  loadLevel(kLoneEnemy);
  settle();
  kovaPlayerCtl.rot_y = 90.0;  // heading +x: left is -z... (sin(180), cos(180)) = (0, -1)
  const float z0 = pz();
  platformScriptKey(KOVA_KEY_A, KOVA_PRESS);
  frames(30);
  EXPECT_NEAR(kovaPlayerCtl.VplayerMove.v[Z], -30.0f, 1e-3);
  EXPECT_LT(pz(), z0 - 2.0f);
  platformScriptKey(KOVA_KEY_D, KOVA_PRESS);
  frames(1);
  EXPECT_NEAR(kovaPlayerCtl.VplayerMove.v[Z], 30.0f, 1e-3);
}

TEST_F(Playtest, JumpLiftsThePlayerAndItLandsAgain) {
  loadLevel(kLoneEnemy);
  settle();
  const float ground = py();
  platformScriptKey(KOVA_KEY_SPACE, KOVA_PRESS);
  float highest = ground;
  int airborne = 0;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    highest = std::max(highest, py());
    airborne |= kovaPlayerCtl.is_jumping;
  }
  platformScriptKey(KOVA_KEY_SPACE, KOVA_RELEASE);
  frames(200);
  EXPECT_EQ(airborne, 1);
  EXPECT_GT(highest, ground + 13.0f);
  EXPECT_EQ(kovaPlayerCtl.is_jumping, 0);
  EXPECT_NEAR(py(), ground, 1.0f);
}

TEST_F(Playtest, SixDashesSucceedAndTheSeventhIsRefused) {
  loadLevel(kLoneEnemy);
  settle();
  const float expected[] = {85, 70, 55, 40, 25, 10, 10};
  for (float energy : expected) {
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_RIGHT, KOVA_PRESS);
    frames(1);
    platformScriptMouseButton(KOVA_MOUSE_BUTTON_RIGHT, KOVA_RELEASE);
    frames(110);  // the dash runs out in one second
    EXPECT_FLOAT_EQ(kovaRun.player.plyCurrentDashPower, energy);
  }
}

TEST_F(Playtest, EnemyJustInside150ChasesAndOneAt150DoesNot) {
  loadLevel({{1, 100.0f, 10.0f, 400.0f}, {1, 100.0f, 10.0f, -400.0f}});
  settle();
  // A frame shorter than the physics step moves nothing: the distances stay exact.
  mAccumulativeLoopTime = 0.0;
  placeEnemy(0, 149.0f, 0.0f, 0.0f);
  placeEnemy(1, 0.0f, 0.0f, 150.0f);
  frames(1, 0.004);
  EXPECT_EQ(kovaLevel.enemyList->enmState, 2);
  EXPECT_NE(kovaLevel.enemyList->next->enmState, 2);
}

TEST_F(Playtest, NoEnemyHurtsThePlayerWhileTheOpeningVeilIsUp) {
  loadLevel({{1, 100.0f, 10.0f, 400.0f, 0.0f, 0.0f, 10.0f, 100.0f}});
  settle();
  ASSERT_EQ(kovaFadeGetState(), -1);
  const int life = kovaRun.player.plyTotalLife;
  for (int i = 0; i < 100 && kovaFadeGetState() == -1; ++i) {
    placeEnemy(0, 5.0f, 0.0f, 0.0f);
    frames(1);
    ASSERT_EQ(kovaLevel.enemyList->enmState, 3) << "frame " << i;
  }
  EXPECT_EQ(kovaRun.player.plyTotalLife, life);
  frames(150);  // the veil is gone
  ASSERT_EQ(kovaFadeGetState(), 0);
  for (int i = 0; i < 100; ++i) {
    placeEnemy(0, 5.0f, 0.0f, 0.0f);
    frames(1);
  }
  EXPECT_NEAR(kovaRun.player.plyTotalLife, life - 30, 1) << "damage 100 takes 30 points a second";
}

TEST_F(Playtest, LifeAtZeroEndsTheLevelAsLostAfterTheOneSecondFade) {
  loadLevel(kLoneEnemy);
  settle();
  kovaRun.player.plyTotalLife = 0;
  frames(1);
  EXPECT_EQ(kovaRun.gameStat, 0);
  EXPECT_EQ(kovaFadeGetState(), 1);
  frames(95);
  EXPECT_EQ(kovaRun.running, 1);
  frames(10);
  EXPECT_EQ(kovaRun.running, 0);
  EXPECT_EQ(kovaRun.gameStat, 0);
}

TEST_F(Playtest, EscEndsTheLevelAsAbandoned) {
  loadLevel(kLoneEnemy);
  frames(250);  // past the opening fade
  EXPECT_EQ(kovaFadeGetState(), 0);
  platformScriptKey(KOVA_KEY_ESCAPE, KOVA_PRESS);
  frames(120);
  EXPECT_EQ(kovaRun.running, 0);
  EXPECT_EQ(kovaRun.gameStat, -1);
}

TEST_F(Playtest, OpeningFadeTakesTwoSecondsAndClosingFadeOne) {
  loadLevel(kLoneEnemy);
  EXPECT_EQ(kovaFadeGetState(), -1);
  frames(195);
  EXPECT_EQ(kovaFadeGetState(), -1);
  frames(10);
  EXPECT_EQ(kovaFadeGetState(), 0);
  platformScriptKey(KOVA_KEY_ESCAPE, KOVA_PRESS);
  frames(1);  // the key arrives at the end of this frame
  frames(95);
  EXPECT_EQ(kovaRun.running, 1);
  frames(10);
  EXPECT_EQ(kovaRun.running, 0);
}

TEST_F(Playtest, FrameOf35MsRunsThreePhysicsStepsAndCarries5Ms) {
  loadLevel(kLoneEnemy);
  frames(1);
  mAccumulativeLoopTime = 0.0;
  frames(1, 0.035);
  EXPECT_NEAR(mAccumulativeLoopTime, 0.005, 1e-6);
  mAccumulativeLoopTime = 0.0;
  frames(1, 0.004);
  EXPECT_NEAR(mAccumulativeLoopTime, 0.004, 1e-9);
}

TEST_F(Playtest, LevelWithoutCountedEnemiesIsWonInItsFirstFrame) {
  loadLevel({{7, 100.0f, 10.0f, 400.0f}});
  EXPECT_EQ(kovaLevel.enmNum, 0);
  frames(1);
  EXPECT_EQ(kovaRun.gameStat, 1);
  EXPECT_EQ(kovaFadeGetState(), 1);
}

}  // namespace

namespace {

// A death test's child ends without running destructors, so its scratch folder (the working
// folder the fixture made) would stay behind; it is removed when the child exits.
void removeScratchFolderAtExit() {
  std::atexit([] {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::current_path(ignored);
    if (folder.filename().string().rfind("kova-test-", 0) != 0) return;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
  });
}

long virtualKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return 0;
}

// The process ends with status 1, and standard error names the file at fault: the level
// definition when it cannot be read, else the map it names.
TEST_F(Playtest, MissingLevelDataEndsTheProcessNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(writeFile("def/nomap.xml", "<level><leveldef>def/lvl1ent.xml</leveldef><levelpresets>def/lvl1pre.xml"
                                         "</levelpresets><leveldmf>maps/gone.dmf</leveldmf></level>"));
  const struct {
    const char* level;
    const char* message;
  } cases[] = {
      {"def/missing.xml", "kova: def/missing.xml: - kova \terror : DMF loading failed !"},
      {"def/nomap.xml", "kova: maps/gone.dmf: - kova \terror : DMF loading failed !"},
  };
  for (const auto& c : cases) {
    kovaRun.fileNextLevel = c.level;
    EXPECT_EXIT(kovaLevelSetup(), ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.message)) << c.level;
  }
}

// A map the game runs out of memory cutting into triangles ends the level start with status 1
// and a line naming the map, instead of drawing pieces of it. The memory runs out for real: a
// polygon of four million corners needs some 16 MB to read and hundreds to cut, and the
// address space is capped in between. AddressSanitizer reserves far more than any cap.
TEST_F(Playtest, AMapThatCannotBeCutIntoTrianglesEndsTheLevelStart) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory defeats an address-space cap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string map = "DeleD Map File;Version 1.0;m;0;0;1;0;none;c;0;0;1;fan;0;0;0;0;0;0;t;"
                    "3;-500;0;-500;500;0;-500;500;0;500;1;4000000;0;";
  map.reserve(map.size() + 8000000 + 8);
  for (int i = 0; i < 4000000; ++i) map += i % 3 == 0 ? "0;" : (i % 3 == 1 ? "1;" : "2;");
  map += "0;";
  ASSERT_TRUE(writeFile("fan.dmf", map));
  const std::string level = "<level><leveldef>" + std::string(kovaLoadLvlXmlCfg("def/lvl1.xml", 0)) +
                            "</leveldef><levelpresets>" + kovaLoadLvlXmlCfg("def/lvl1.xml", 1) +
                            "</levelpresets><leveldmf>fan.dmf</leveldmf><levelmusic></levelmusic>"
                            "<leveltitle>Fan</leveltitle><levelnext>end</levelnext></level>";
  ASSERT_TRUE(writeFile("def/fan.xml", level));
  kovaRun.fileNextLevel = "def/fan.xml";
  kovaLevelBegin();
  EXPECT_EXIT(
      {
        removeScratchFolderAtExit();
        rlimit cap;
        getrlimit(RLIMIT_AS, &cap);
        cap.rlim_cur = static_cast<rlim_t>(virtualKb() + 96 * 1024) * 1024;
        setrlimit(RLIMIT_AS, &cap);
        kovaLevelSetup();
      },
      ::testing::ExitedWithCode(1), "- kova \terror : out of memory preparing the map fan.dmf !");
}

// A model that does not load ends the game with status 1; the box (on standard error where no
// box can be shown), the log and standard error name the file that failed.
TEST_F(Playtest, AModelThatDoesNotLoadIsNamedAndEndsTheGameWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The working folder holds a copy of the campaign: each model is broken in turn, then restored.
  for (const char* broken : {"brigand.ms3d", "bonus.ms3d", "golem2.ms3d"}) {
    SCOPED_TRACE(broken);
    const std::string file = std::string("models/") + broken;
    const std::string original = readFile(file);
    ASSERT_TRUE(writeFile(file, "MS3D000000 cut short"));
    EXPECT_EXIT(
        {
          removeScratchFolderAtExit();
          unsetenv("DISPLAY");  // no box can be shown: its text goes to standard error
          loadLevel({{3, 100.0f, 10.0f, 400.0f}});
        },
        ::testing::ExitedWithCode(1),
        "Error: Couldn't load the model data : " + file + "\n- kova \terror : Couldn't load the model data : " + file +
            " !\n");
    ASSERT_TRUE(writeFile(file, original));
  }
}

}  // namespace

namespace {

TEST_F(Playtest, VolumeKeysStepByThreeWithinTheirRange) {
  loadLevel(kLoneEnemy);
  struct Case {
    int key;
    int* volume;
    int before, after;
  } cases[] = {
      {KOVA_KEY_F3, &kovaRun.volumeSfx, 200, 203}, {KOVA_KEY_F3, &kovaRun.volumeSfx, 254, 255},
      {KOVA_KEY_F2, &kovaRun.volumeSfx, 1, 0},     {KOVA_KEY_F5, &kovaRun.volumeMusic, 150, 153},
      {KOVA_KEY_F4, &kovaRun.volumeMusic, 2, 0},   {KOVA_KEY_F5, &kovaRun.volumeMusic, 255, 255},
  };
  for (const Case& c : cases) {
    *c.volume = c.before;
    platformScriptKey(c.key, KOVA_PRESS);
    frames(1);
    platformScriptKey(c.key, KOVA_RELEASE);
    EXPECT_EQ(*c.volume, c.after) << "key " << c.key << " from " << c.before;
  }
}

TEST_F(Playtest, MouseTurnsTheHeadingAndTheWheelMovesTheCameraWithinBounds) {
  loadLevel(kLoneEnemy);
  settle();
  kovaPlayerCtl.rot_y = 270.0;  // the yard is open behind the start
  platformScriptMouseMove(static_cast<int>(kovaRun.xpos) + 10, static_cast<int>(kovaRun.ypos));
  frames(1);
  EXPECT_NEAR(kovaPlayerCtl.rot_y, 267.0, 1e-9);
  EXPECT_EQ(kovaRun.xpos, kovaRun.screen_width / 2);
  const float before = kovaRun.level;
  platformScriptMouseWheel(1);
  frames(2);
  EXPECT_NEAR(kovaRun.level, before - 0.1f, 1e-6);
  // One wheel step brings the eye 10 units closer and 5 lower.
  EXPECT_NEAR(kovaPlayerCtl.Veye.v[Y] - py(), 100.0f * KOVA_CAMERA_RISE * kovaRun.level, 1e-3);
  EXPECT_NEAR(std::hypot(kovaPlayerCtl.Veye.v[X] - px(), kovaPlayerCtl.Veye.v[Z] - pz()), 100.0f * kovaRun.level, 1e-3);

  // However far the wheel turns, the eye stays over the player and at a sensible distance.
  for (int step : {1, -1}) {
    for (int i = 0; i < 40; ++i) {
      platformScriptMouseWheel(step);
      frames(1);
      ASSERT_GT(kovaPlayerCtl.Veye.v[Y], py()) << "wheel " << step << " x " << i;
    }
    EXPECT_FLOAT_EQ(kovaRun.level, step > 0 ? KOVA_CAMERA_LEVEL_MIN : KOVA_CAMERA_LEVEL_MAX);
  }
  kovaRun.level = KOVA_CAMERA_LEVEL_DEFAULT;
}

// The demo level has every texture; what a modder forgets is named in kova.log once per
// file, while the level loads, and the level plays on.
TEST_F(Playtest, MissingTexturesAreLoggedOnceEachWhileTheLevelLoads) {
  extraTextures = {"Not_Here.TGA", "not_here.tga", "also_gone.tga"};
  loadLevel(kLoneEnemy);
  std::string missing;
  std::string log = readFile("kova.log");
  for (size_t at = log.find("Texture not loaded"); at != std::string::npos; at = log.find("Texture not loaded", at + 1))
    missing += log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at));
  EXPECT_EQ(missing,
            "- kova \terror : Texture not loaded, drawn as a checker ( ./textures/also_gone.tga ) #named->1!\n"
            "- kova \terror : Texture not loaded, drawn as a checker ( ./textures/not_here.tga ) #named->1!\n");
  settle();
  EXPECT_EQ(kovaRun.running, 1);
}

}  // namespace
