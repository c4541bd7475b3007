// kovasetup.cpp -- level setup (world, map, music, resources, enemies, models, bodies) and
// teardown, in the fixed order the rest of the game relies on.
#include "app/kovasetup.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/kovaenemyai.h"
#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "core/kovafatal.h"
#include "core/kovafile.h"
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
#include "gameplay/kovaenemykind.h"
#include "level/kovalevel.h"
#include "model/milkshapemodel.h"

// Where the player starts when the level definition file does not say.
static constexpr float PLAYER_START[3] = {100.0f, 10.0f, 0.0f};
static float playerStart[3];

// What only the setup needs of the level: the material groups, the player's body and the
// files the definition names.
static int MtlDefault = 0, MtlLvl = 0, MtlPlyr = 0, MtlEnm = 0;
static std::string fileEntity, filePreset, fileDMF, fileMusic;

// Ends the process over missing level data: the log says why, and standard error says it
// too, for a user at a terminal, led by the file at fault when the line does not name it.
[[noreturn]] static void fatal(const char* line, const std::string& file = std::string()) {
  const std::string message = file.empty() ? std::string(line) : "kova: " + file + ": " + line;
  kovaFatal(1, line, message.c_str());
}

// A model the level needs did not load: the box, the log and standard error name the file.
[[noreturn]] static void modelMissing(const char* file) {
  const std::string text = std::string("Couldn't load the model data : ") + file;
  platformErrorBox(text.c_str(), "Error");
  fatal(("- kova \terror : " + text + " !\n").c_str());
}

void kovaLoadFontOrExit() {
  static const char* const file = "textures/font.tga";
  kovaRun.fontTex = kovaTexManGetFreeId();
  kovaTexManSetTexture(kovaRun.fontTex, "font.tga", kovaRun.fontTex);
  const int result = fontLoad(file, kovaRun.fontTex);
  if (result == 1) return;
  char line[KOVA_LOG_LINE];
  std::snprintf(line, sizeof line, "- kova \terror : Font loading failed ( %s: %s ) !\n", file, fontLoadText(result));
  platformErrorBox(line, "Error");
  kovaFatal(1, line, line);
}

static void progress(const char* text) {
  kovaGlPrintLoading(static_cast<float>(kovaRun.width), (kovaRun.height - 16) / 2, text, kovaRun.fontTex, 1, 12.0f);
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
    kovaLevel.skybox[i] = kovaTexManAcquire(file, GL_CLAMP_TO_EDGE);
    std::printf("loaded %s #texid %d\n", faces[i], kovaLevel.skybox[i]);
  }
}

// The six values of the level definition file, in the order the setup reads them; the
// last replaces the name of the file being read, which is returned.
static std::string readLevelDefinition() {
  const std::string file = kovaRun.fileNextLevel;
  struct Entry {
    int node;
    std::string* value;
    bool traced;
  } entries[] = {
      {KOVA_LVL_DEF, &fileEntity, true},
      {KOVA_LVL_PRESETS, &filePreset, true},
      {KOVA_LVL_DMF, &fileDMF, true},
      {KOVA_LVL_MUSIC, &fileMusic, true},
      {KOVA_LVL_TITLE, &kovaLevel.fileLevelTitle, false},
      {KOVA_LVL_NEXT, &kovaRun.fileNextLevel, true},
  };
  for (const Entry& e : entries) {
    // An unreadable file or element reads as an empty text; the setup then stops on the map.
    const char* text = kovaLoadLvlXmlCfg(file.c_str(), e.node);
    *e.value = text ? text : "";
    if (e.traced) std::printf(" res value : %s\n", e.value->c_str());
  }
  return file;
}

static void createPlayerBody() {
  const float radius = kovaBodyRadius(kovaRun.player.plyRadiusCol);
  PhysicsShape* sphere = physicsCreateSphere(kovaLevel.nWorld, radius, radius, radius);
  kovaLevel.playerBody = physicsCreateBody(kovaLevel.nWorld, sphere);
  kovalog("- kova \tlog : Adding Player to Newton !\n");
  physicsBodySetMassMatrix(kovaLevel.playerBody, 40.0f, 1.0f, 1.0f, 1.0f);
  physicsBodySetForceCallback(kovaLevel.playerBody, PhysicsApplyForceAndTorque);
  physicsBodySetTransformCallback(kovaLevel.playerBody, PhysicsSetTransform);
  physicsWorldWakeBody(kovaLevel.nWorld, kovaLevel.playerBody);
  physicsBodySetAutoSleep(kovaLevel.playerBody, 0);
  float matrix[16];
  identityAt(matrix, playerStart[0], playerStart[1], playerStart[2]);
  physicsBodySetMatrix(kovaLevel.playerBody, matrix);
  PhysicsSetTransform(kovaLevel.playerBody, matrix);
  physicsReleaseShape(kovaLevel.nWorld, sphere);
}

static void setMaterialRules() {
  MtlDefault = physicsMaterialDefaultGroup(kovaLevel.nWorld);
  physicsMaterialSetSoftness(kovaLevel.nWorld, MtlDefault, MtlDefault, 0.1f);
  physicsMaterialSetElasticity(kovaLevel.nWorld, MtlDefault, MtlDefault, 0.1f);
  physicsMaterialSetFriction(kovaLevel.nWorld, MtlDefault, MtlDefault, 0.9f, 0.3f);
  physicsMaterialSetCollidable(kovaLevel.nWorld, MtlDefault, MtlDefault, 1);
  MtlLvl = MtlDefault;
  MtlPlyr = physicsMaterialCreateGroup(kovaLevel.nWorld);
  MtlEnm = physicsMaterialCreateGroup(kovaLevel.nWorld);
  physicsMaterialSetFriction(kovaLevel.nWorld, MtlPlyr, MtlLvl, 0.9f, 0.3f);
  physicsMaterialSetElasticity(kovaLevel.nWorld, MtlPlyr, MtlLvl, 0.01f);
  physicsBodySetMaterialGroup(kovaLevel.playerBody, MtlPlyr);
  physicsBodySetLinearDamping(kovaLevel.playerBody, 1.0f);
}

static void loadModel(MODEL* model, const char* file) {
  Model_New(model);
  if (!Model_LoadModelData(model, file, "test")) modelMissing(file);
}

// A character's model as the level's settings for its kind have it.
static void loadCharacter(MODEL* model, const CHARMODEL& settings) {
  loadModel(model, settings.file.c_str());
  Model_SetClipRate(model, settings.fps);
}

// The model an earlier enemy of the kind (of ids below count) loaded, if one did: the
// enemies of a kind share one copy of its model and textures.
static const MODEL* loadedModelOfKind(int type, int count) {
  int id = 0;
  for (const ENEMY* e = kovaLevel.enemyList; e && id < count; e = e->next, ++id)
    if (e->enmType == type && kovaLevel.Enm[id].numVertices > 0 && !kovaLevel.Enm[id].pShared)
      return &kovaLevel.Enm[id];
  return nullptr;
}

static void createEnemies() {
  int i = 0;
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    kovalog("- kova \tlog : Adding Enemy to Newton !\n");
    const CHARMODEL* look = kovaCharModel(kovaLevel.charModels, e->enmType);
    if (look) e->enmRadiusCol *= look->scale;  // the body is the model's size
    const float radius = kovaBodyRadius(e->enmRadiusCol);
    PhysicsShape* sphere = physicsCreateSphere(kovaLevel.nWorld, radius, radius, radius);
    PhysicsBody* body = physicsCreateBody(kovaLevel.nWorld, sphere);
    kovaLevel.newtonTmpCol[i] = body;
    physicsBodySetMassMatrix(body, 20.0f, 1.0f, 1.0f, 1.0f);
    physicsBodySetForceCallback(body, EnmApplyForceAndTorque);
    float matrix[16];
    identityAt(matrix, static_cast<float>(e->enmMtx.m[12]), static_cast<float>(e->enmMtx.m[13]),
               static_cast<float>(e->enmMtx.m[14]));
    physicsBodySetMatrix(body, matrix);
    physicsBodySetLinearDamping(body, 0.5f);
    physicsBodySetUserData(body, e);
    physicsBodySetMaterialGroup(body, MtlEnm);
    physicsReleaseShape(kovaLevel.nWorld, sphere);
    // A type without a kind gets an empty model: nothing to draw, nothing to animate.
    if (const ENEMYKIND* kind = kovaEnemyKind(e->enmType)) {
      if (const MODEL* loaded = loadedModelOfKind(e->enmType, i))
        Model_Share(&kovaLevel.Enm[i], loaded);
      else
        loadCharacter(&kovaLevel.Enm[i], *look);
      if (kind->countsForWin) kovaLevel.enmNum += 1;
    } else {
      Model_New(&kovaLevel.Enm[i]);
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
  for (unsigned o = 0; o < kovaLevel.dmf.numObjects; ++o) {
    const dmf_object_t& object = kovaLevel.dmf.objectList[o];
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
  kovaRun.running = 1;
  kovaRun.gamemode = 1;
  kovaLevel.enmNum = 0;
  kovaLevel.enemyList = nullptr;
  kovaRun.gameStat = -1;
}

void kovaLevelSetup() {
  kovalog("- kova \tlog : Loading new level !\n");
  VectorLoad(&kovaPlayerCtl.Veye, 0.0f, 300.0f, -400.0f);
  VectorLoad(&kovaPlayerCtl.VplayerMove, 0.0f, 0.0f, 0.0f);
  VectorLoad(&kovaPlayerCtl.VplayerStrafe, 0.0f, 0.0f, 0.0f);
  MatrixLoadIdentity(&kovaPlayerCtl.MtxPlayer);
  kovaRun.player.plyTotalLife = 100;
  kovaRun.player.plyLifeLossCarry = 0.0f;
  kovaRun.player.plyRadiusCol = 2.5f;
  kovaRun.player.plyCurrentWeapon = 1;
  kovaRun.player.plyCurrentWPower = 10.0f;
  kovaRun.player.plyCurrentDash = 15.0f;
  kovaRun.player.plyCurrentDashPower = 100.0f;

  kovaSetResDir("./textures/");
  kovaLoadFontOrExit();
  std::printf("font tex #%d #succes %d\n", kovaRun.fontTex, 1);
  progress("Loading font");

  kovaGlOrthoBegin();
  kovaLevel.nWorld = physicsCreateWorld();
  physicsSetSolverModel(kovaLevel.nWorld, 3);
  physicsSetFrictionModel(kovaLevel.nWorld, 1);
  kovalog("- kova \tlog : Newton Creation Success !\n");
  progress("Loading NGD");

  kovaSetResDir("./skybox/");
  kovaSkyboxLoad();
  kovalog("- kova \tlog : Skybox Loading Success !\n");
  progress("Loading skybox");

  kovaSetResDir("./textures/");
  kovaFreeBulletList();
  const std::string definition = readLevelDefinition();
  for (int i = 0; i < 3; ++i) playerStart[i] = PLAYER_START[i];
  float heading = static_cast<float>(kovaPlayerCtl.rot_y);
  if (kovaLoadLvlStart(definition.c_str(), playerStart, &heading)) kovaPlayerCtl.rot_y = heading;

  kovaSetResDir("./textures/");
  // A level definition that names no map is the file at fault, not the map. A refused map has
  // been named with its reason already; a map that does not read is named here with its own.
  const unsigned dmfResult = ReadDMF(&kovaLevel.dmf, fileDMF.c_str(), ProgressCallback, TextureLoadCallback);
  if (dmfResult != DMF_NO_ERROR) {
    if (dmfResult != DMF_FILE_ERROR) kovaReportBadFile(fileDMF.c_str(), DMFErrorText(dmfResult));
    fatal("- kova \terror : DMF loading failed !\n", fileDMF.empty() ? definition : fileDMF);
  }
  kovalog("- kova \tlog : DMF loading Success !\n");
  // A map only partly cut into triangles would draw and collide with pieces missing.
  if (TriangulateDMF(&kovaLevel.dmf) != DMF_NO_ERROR) {
    const std::string line = "- kova \terror : out of memory preparing the map " + fileDMF + " !\n";
    fatal(line.c_str());
  }
  ScaleDMF(&kovaLevel.dmf, 0.2f, 0.2f, 0.2f, 1.0f, kovaLevel.dmf.version >= DMF_VERSION_1_1 ? -1.0f : 1.0f);
  kovaLevel.dmf.glDisplayList = 1;
  kovaCompileDmf(kovaLevel.dmf, 1, kovaLevel.nWorld, kovaLevelCollisionCallback);
  levelLowestY = lowestPoint();
  progress("Loading level");

  kovaLevel.music = audioMusicLoad(fileMusic.c_str());
  kovaLoadResXmlCfg(fileEntity.c_str());
  progress("Loading entities");
  kovaLoadResXmlCfg(filePreset.c_str());
  progress("Loading particles presets");
  kovaLoadBonusPresetXmlCfg(filePreset.c_str());
  progress("Loading bonus presets");

  // Each list names the file it comes from, or the level definition when that names none.
  const std::string entityFile = fileEntity.empty() ? definition : fileEntity;
  const std::string presetFile = filePreset.empty() ? definition : filePreset;
  kovaLevel.enemyList = kovaLoadEnmXmlCfg(fileEntity.c_str());
  if (!kovaLevel.enemyList) fatal("- kova \terror : No enemy list loaded !\n", entityFile);
  kovaLevel.StaticPStm = kovaLoadPStmXmlCfg(fileEntity.c_str());
  if (!kovaLevel.StaticPStm) fatal("- kova \terror : No PStm list loaded !\n", entityFile);
  kovaLevel.PresetPStm = kovaLoadPStmPresetXmlCfg(filePreset.c_str());
  if (!kovaLevel.PresetPStm) fatal("- kova \terror : No PStm Preset list loaded !\n", presetFile);

  kovaCharModelDefaults(&kovaLevel.charModels);
  kovaLoadCharModelXmlCfg(fileEntity.c_str(), &kovaLevel.charModels);
  const CHARMODEL& playerLook = *kovaCharModel(kovaLevel.charModels, KOVA_PLAYER_KIND);
  kovaRun.player.plyRadiusCol = playerLook.colRadius * playerLook.scale;

  kovaSetResDir("./models/");
  loadCharacter(&kovaLevel.Model, playerLook);
  loadModel(&kovaLevel.Bonus, "models/bonus.ms3d");
  kovaBonusSetModel(&kovaLevel.Bonus);

  createPlayerBody();
  setMaterialRules();
  createEnemies();
  kovaTexManLogMissing();

  kovaFrameResetClock();
  kova_particleDrawStatic(kovaLevel.StaticPStm, 0, 0, 0, 0.1);
  kovaGlOrthoEnd();
  kovaFadeSetState(-1);
  audioSetSfxMasterVolume(kovaRun.volumeSfx);
  audioMusicSetMasterVolume(kovaLevel.music, kovaRun.volumeMusic);
  audioMusicSetLooping(kovaLevel.music, 1);
  audioMusicPlay(kovaLevel.music);
}

void kovaLevelTeardown() {
  audioMusicFree(kovaLevel.music);
  kovaLevel.music = nullptr;
  glDeleteLists(kovaLevel.dmf.glDisplayList, 1);
  kovaLevelFreeParts();
  physicsDestroyWorld(kovaLevel.nWorld);
  kovaLevel.nWorld = nullptr;
  kovaLevel.playerBody = nullptr;
  for (PhysicsBody*& body : kovaLevel.newtonTmpCol) body = nullptr;
  kovaFreeEnmList(kovaLevel.enemyList);
  kovaLevel.enemyList = nullptr;
  kovaLevel.charModels.models.clear();
  // Releasing any list forgets the dynamic list's head, so it is taken first.
  particleStm* dynamicStreams = kovaGetDynPStm();
  kovaFreePStmList(kovaLevel.StaticPStm);
  kovaLevel.StaticPStm = nullptr;
  kovaFreePStmList(kovaLevel.PresetPStm);
  kovaLevel.PresetPStm = nullptr;
  kovaFreePStmList(dynamicStreams);
  kovaLevel.DynPStm = nullptr;
  kovaLevel.DynPStmList = nullptr;
  kovaFreeBonusList();
  Model_Delete(&kovaLevel.Model);
  Model_Delete(&kovaLevel.Bonus);
  for (MODEL& model : kovaLevel.Enm) Model_Delete(&model);
  kovaFontKill(kovaRun.fontTex);
  FreeDMF(&kovaLevel.dmf);
  kovaTexManFreeList();
}
