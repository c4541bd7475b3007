// kovasetup.cpp -- level setup (world, map, music, resources, enemies, models, bodies) and
// teardown, in the fixed order the rest of the game relies on.
#include "app/kovasetup.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "app/kovaenemyai.h"
#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "core/kovalog.h"
#include "core/kovatexman.h"
#include "effects/kovaoverlay.h"
#include "effects/kovaparticledraw.h"
#include "effects/kovaparticles2.h"
#include "extern/audio.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "font/gltexfont.h"
#include "font/kovafont.h"
#include "gameplay/kovabonus.h"
#include "gameplay/kovabullet.h"
#include "gameplay/kovadefs.h"
#include "level/kovalevel.h"
#include "model/milkshapemodel.h"

static constexpr float PLAYER_START[3] = {100.0f, 10.0f, 0.0f};

// Ends the process over missing level data: the log says why, and so does standard error
// for a user at a terminal.
[[noreturn]] static void fatal(const char* line) {
  kovalog(line);
  std::fputs(line, stderr);
  std::exit(1);
}

[[noreturn]] static void modelMissing(const char* text) {
  platformMessageBox(text, "Error");
  std::exit(0);
}

static void progress(const char* text) {
  kovaGlPrintLoading(static_cast<float>(width), (height - 16) / 2, text, fontTex, 1, 12.0f);
}

static void identityAt(float* matrix, float x, float y, float z) {
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  matrix[12] = x;
  matrix[13] = y;
  matrix[14] = z;
}

void kovaSkyboxLoad() {
  static const char* const faces[6] = {"skyfront", "skyback", "skyup", "skydown", "skyleft", "skyright"};
  for (int i = 0; i < 6; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "%s.tga", faces[i]);
    skybox[i] = kovaTexManGetFreeId();
    kovaTexManLoad(file, skybox[i], 1, GL_CLAMP_TO_EDGE);
    std::printf("loaded %s #texid %d\n", faces[i], skybox[i]);
  }
}

// The six values of the level definition file, in the order the setup reads them; the
// last replaces the name of the file being read.
static void readLevelDefinition() {
  const std::string file = fileNextLevel;
  struct Entry {
    int node;
    std::string* value;
    bool traced;
  } entries[] = {
      {KOVA_LVL_DEF, &fileEntity, true},    {KOVA_LVL_PRESETS, &filePreset, true},
      {KOVA_LVL_DMF, &fileDMF, true},       {KOVA_LVL_MUSIC, &fileMusic, true},
      {KOVA_LVL_TITLE, &fileLevelTitle, false}, {KOVA_LVL_NEXT, &fileNextLevel, true},
  };
  for (const Entry& e : entries) {
    // An unreadable file or element reads as an empty text; the setup then stops on the map.
    const char* text = kovaLoadLvlXmlCfg(file.c_str(), e.node);
    *e.value = text ? text : "";
    if (e.traced) std::printf(" res value : %s\n", e.value->c_str());
  }
}

static void createPlayerBody() {
  PhysicsShape* sphere = physicsCreateSphere(nWorld, 2 * player.plyRadiusCol, 2 * player.plyRadiusCol,
                                             2 * player.plyRadiusCol);
  playerBody = physicsCreateBody(nWorld, sphere);
  kovalog("- kova \tlog : Adding Player to Newton !\n");
  physicsBodySetMassMatrix(playerBody, 40.0f, 1.0f, 1.0f, 1.0f);
  physicsBodySetForceCallback(playerBody, PhysicsApplyForceAndTorque);
  physicsBodySetTransformCallback(playerBody, PhysicsSetTransform);
  physicsWorldWakeBody(nWorld, playerBody);
  physicsBodySetAutoSleep(playerBody, 0);
  float matrix[16];
  identityAt(matrix, PLAYER_START[0], PLAYER_START[1], PLAYER_START[2]);
  physicsBodySetMatrix(playerBody, matrix);
  PhysicsSetTransform(playerBody, matrix);
  physicsReleaseShape(nWorld, sphere);
}

static void setMaterialRules() {
  MtlDefault = physicsMaterialDefaultGroup(nWorld);
  physicsMaterialSetSoftness(nWorld, MtlDefault, MtlDefault, 0.1f);
  physicsMaterialSetElasticity(nWorld, MtlDefault, MtlDefault, 0.1f);
  physicsMaterialSetFriction(nWorld, MtlDefault, MtlDefault, 0.9f, 0.3f);
  physicsMaterialSetCollidable(nWorld, MtlDefault, MtlDefault, 1);
  MtlLvl = MtlDefault;
  MtlPlyr = physicsMaterialCreateGroup(nWorld);
  MtlEnm = physicsMaterialCreateGroup(nWorld);
  physicsMaterialSetFriction(nWorld, MtlPlyr, MtlLvl, 0.9f, 0.3f);
  physicsMaterialSetElasticity(nWorld, MtlPlyr, MtlLvl, 0.01f);
  physicsBodySetMaterialGroup(playerBody, MtlPlyr);
  physicsBodySetLinearDamping(playerBody, 1.0f);
}

static void loadModel(MODEL* model, const char* file, const char* failure) {
  Model_New(model);
  if (!Model_LoadModelData(model, file, "test")) modelMissing(failure);
}

static void createEnemies() {
  static const struct {
    const char* file;
    const char* failure;
  } kinds[] = {
      {"models/zumbiz.ms3d", "Couldn't load the model data\\zumbiz.ms3d"},
      {"models/ninbotz.ms3d", "Couldn't load the model data\\ninbotz.ms3d"},
      {"models/golem2.ms3d", "Couldn't load the model data\\golem.ms3d"},
  };
  int i = 0;
  for (ENEMY* e = enemyList; e; e = e->next) {
    kovalog("- kova \tlog : Adding Enemy to Newton !\n");
    const float radius = 2 * e->enmRadiusCol;
    PhysicsShape* sphere = physicsCreateSphere(nWorld, radius, radius, radius);
    PhysicsBody* body = physicsCreateBody(nWorld, sphere);
    newtonTmpCol[i] = body;
    physicsBodySetMassMatrix(body, 20.0f, 1.0f, 1.0f, 1.0f);
    physicsBodySetForceCallback(body, EnmApplyForceAndTorque);
    float matrix[16];
    identityAt(matrix, static_cast<float>(e->enmMtx.m[12]), static_cast<float>(e->enmMtx.m[13]),
               static_cast<float>(e->enmMtx.m[14]));
    physicsBodySetMatrix(body, matrix);
    physicsBodySetLinearDamping(body, 0.5f);
    physicsBodySetUserData(body, e);
    physicsBodySetMaterialGroup(body, MtlEnm);
    physicsReleaseShape(nWorld, sphere);
    Model_New(&Enm[i]);
    if (e->enmType >= 1 && e->enmType <= 3) {
      if (!Model_LoadModelData(&Enm[i], kinds[e->enmType - 1].file, "test")) modelMissing(kinds[e->enmType - 1].failure);
      enmNum += 1;
    }
    e->id = i;
    e->enmState = 0;
    ++i;
  }
}

// The lowest point of the map in the world frame, for the fall rule.
static float lowestPoint() {
  float lowest = 0.0f;
  bool any = false;
  for (unsigned o = 0; o < dmf.numObjects; ++o) {
    const dmf_object_t& object = dmf.objectList[o];
    for (unsigned v = 0; v < object.numVertices; ++v) {
      const float y = object.vertices[v].y + KOVA_LEVEL_OFFSET_Y;
      if (!any || y < lowest) lowest = y;
      any = true;
    }
  }
  return lowest;
}

// The level's collision tree needs no per-face reaction.
static void kovaLevelCollisionCallback(PhysicsBody*, PhysicsBody*, const float*, int, int, const int*) {}

void kovaLevelBegin() {
  running = 1;
  gamemode = 1;
  enmNum = 0;
  enemyList = nullptr;
  gameStat = -1;
}

void kovaLevelSetup() {
  kovalog("- kova \tlog : Loading new level !\n");
  VectorLoad(&Veye, 0.0f, 300.0f, -400.0f);
  VectorLoad(&VplayerMove, 0.0f, 0.0f, 0.0f);
  VectorLoad(&VplayerStrafe, 0.0f, 0.0f, 0.0f);
  MatrixLoadIdentity(&MtxPlayer);
  MatrixLoadIdentity(&MtxTmp);
  player.plyTotalLife = 100;
  player.plyLifeLossCarry = 0.0f;
  player.plyRadiusCol = 2.5f;
  player.plyCurrentWeapon = 1;
  player.plyCurrentWPower = 10.0f;
  player.plyCurrentDash = 15.0f;
  player.plyCurrentDashPower = 100.0f;

  kovaSetResDir("./textures/");
  fontTex = kovaTexManGetFreeId();
  kovaTexManSetTexture(fontTex, "font.tga", fontTex);
  const int fontLoaded = fontLoad("textures/font.tga", fontTex);
  std::printf("font tex #%d #succes %d\n", fontTex, fontLoaded);
  progress("Loading font");

  kovaGlOrthoBegin();
  nWorld = physicsCreateWorld();
  physicsSetSolverModel(nWorld, 3);
  physicsSetFrictionModel(nWorld, 1);
  kovalog("- kova \tlog : Newton Creation Success !\n");
  progress("Loading NGD");

  kovaSetResDir("./skybox/");
  kovaSkyboxLoad();
  kovalog("- kova \tlog : Skybox Loading Success !\n");
  progress("Loading skybox");

  kovaSetResDir("./textures/");
  kovaFreeBulletList();
  readLevelDefinition();

  kovaSetResDir("./textures/");
  if (ReadDMF(&dmf, fileDMF.c_str(), ProgressCallback, TextureLoadCallback) != 0)
    fatal("- kova \terror : DMF loading failed !\n");
  kovalog("- kova \tlog : DMF loading Success !\n");
  TriangulateDMF(&dmf);
  ScaleDMF(&dmf, 0.2f, 0.2f, 0.2f, 1.0f, dmf.version >= DMF_VERSION_1_1 ? -1.0f : 1.0f);
  dmf.glDisplayList = 1;
  kovaCompileDmf(dmf, 1, nWorld, kovaLevelCollisionCallback);
  levelLowestY = lowestPoint();
  progress("Loading level");

  music = audioMusicLoad(fileMusic.c_str());
  kovaLoadResXmlCfg(fileEntity.c_str());
  progress("Loading entities");
  kovaLoadResXmlCfg(filePreset.c_str());
  progress("Loading particles presets");
  kovaLoadBonusPresetXmlCfg(filePreset.c_str());
  progress("Loading bonus presets");

  enemyList = kovaLoadEnmXmlCfg(fileEntity.c_str());
  if (!enemyList) fatal("- kova \terror : No enemy list loaded !\n");
  StaticPStm = kovaLoadPStmXmlCfg(fileEntity.c_str());
  if (!StaticPStm) fatal("- kova \terror : No PStm list loaded !\n");
  PresetPStm = kovaLoadPStmPresetXmlCfg(filePreset.c_str());
  if (!PresetPStm) fatal("- kova \terror : No PStm Preset list loaded !\n");

  kovaSetResDir("./models/");
  loadModel(&Model, "models/brigand.ms3d", "Couldn't load the model data\\zombie.ms3d");
  loadModel(&Bonus, "models/bonus.ms3d", "Couldn't load the model data\\bonus.ms3d");
  kovaBonusSetModel(&Bonus);

  createPlayerBody();
  setMaterialRules();
  createEnemies();

  kovaFrameResetClock();
  kova_particleDrawStatic(StaticPStm, 0, 0, 0, 0.1);
  kovaGlOrthoEnd();
  kovaFadeSetState(-1);
  audioSetSfxMasterVolume(volumeSfx);
  audioMusicSetMasterVolume(music, volumeMusic);
  audioMusicSetLooping(music, 1);
  audioMusicPlay(music);
}

void kovaLevelTeardown() {
  audioMusicFree(music);
  music = nullptr;
  glDeleteLists(dmf.glDisplayList, 1);
  physicsDestroyWorld(nWorld);
  nWorld = nullptr;
  playerBody = nullptr;
  for (PhysicsBody*& body : newtonTmpCol) body = nullptr;
  kovaFreeEnmList(enemyList);
  enemyList = nullptr;
  kovaFreePStmList(StaticPStm);
  StaticPStm = nullptr;
  kovaFreePStmList(PresetPStm);
  PresetPStm = nullptr;
  kovaFreePStmList(kovaGetDynPStm());
  DynPStm = nullptr;
  DynPStmList = nullptr;
  kovaFreeBonusList();
  Model_Delete(&Model);
  Model_Delete(&Bonus);
  for (MODEL& model : Enm) Model_Delete(&model);
  kovaFontKill(fontTex);
  FreeDMF(&dmf);
  kovaTexManFreeList();
}
