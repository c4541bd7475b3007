// kovaframe.cpp -- one frame of play: time, input, rays, fixed physics steps, the 3D scene,
// the effects pass, the overlays and the HUD.
#include "app/kovaframe.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>

#include "app/kovaenemyai.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "effects/kovabillboard.h"
#include "effects/kovaoverlay.h"
#include "effects/kovaparticledraw.h"
#include "effects/kovaparticles2.h"
#include "extern/multitexture.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "font/gltexfont.h"
#include "font/gltexfontcolor.h"
#include "font/kovafont.h"
#include "gameplay/kovabullet.h"
#include "level/kovalevel.h"

// Plays and draws one frame per kovaFrame call, scaled by the time since the previous call. Rules
// and drawing are interleaved: input comes before physics, the camera after it, and enemies are
// stepped in the middle of the scene, so the order of calls decides what each step sees. Physics
// alone runs in fixed steps, paid for from mAccumulativeLoopTime, which carries unspent time
// between frames. The player's matrix, kovaRun and kovaLevel are the state shared with the other
// modules. GL state also passes from one step to the next, so a step that changes texturing,
// blending or depth writes affects those after it.
double mAccumulativeLoopTime = 0.0;
FrameCost lastFrameCost = {};

// Time of the current frame and of the one before, in platformGetTime's seconds.
static double t = 0.0, t1 = 0.0;

// A short red flash over the view whenever the player loses life.
static constexpr float HIT_FLASH_SECONDS = 0.3f;
static constexpr float HIT_FLASH_ALPHA = 0.45f;  // at the flash's start
static float hitFlash = 0.0f;  // seconds of flash left
static int lifeSeen = 0;       // the player's life at the previous frame

// Decays before testing for a loss, so a new hit starts at the full HIT_FLASH_SECONDS. lifeSeen
// follows gains too, so a loss straight after a bonus is still noticed.
static void updateHitFlash(double elapsed) {
  hitFlash = std::max(0.0f, hitFlash - static_cast<float>(elapsed));
  if (kovaRun.player.plyTotalLife < lifeSeen) hitFlash = HIT_FLASH_SECONDS;
  lifeSeen = kovaRun.player.plyTotalLife;
}

static double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A height of zero falls back to an aspect of 1 instead of dividing by it. GL_PROJECTION stays the
// current matrix mode, so callers must select GL_MODELVIEW before placing anything.
static void perspective(int w, int h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, h > 0 ? static_cast<double>(w) / h : 1.0, 1.0, 1024.0);
}

// The screen size in kovaRun must be set beforehand, as the viewport and aspect are taken from it.
void kovaGlInit() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_FOG);
  glPolygonMode(GL_FRONT, GL_FILL);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glViewport(0, 0, kovaRun.screen_width, kovaRun.screen_height);
  perspective(kovaRun.screen_width, kovaRun.screen_height);
}

// Switches to pixel coordinates with the origin at the bottom left. Both matrices are pushed, so
// each call needs its kovaGlOrthoEnd or the stacks grow every frame.
void kovaGlOrthoBegin() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, kovaRun.screen_width, 0, kovaRun.screen_height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void kovaGlOrthoEnd() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// CinemascopeLo is 5% of the height, rounded down, and CinemascopeHi is the height less twice
// that: 768 gives 38 and 692.
void kovaSetScreenSize(int w, int h) {
  kovaRun.screen_width = kovaRun.width = w;
  kovaRun.screen_height = kovaRun.height = h;
  kovaRun.CinemascopeLo = static_cast<int>(5.0 * h / 100.0);
  kovaRun.CinemascopeHi = h - 2 * kovaRun.CinemascopeLo;
}

void resize(int w, int h) {
  kovaSetScreenSize(w, h);
  glViewport(0, 0, w, h);
  perspective(w, h);
}

// Call after a long pause such as a load; otherwise the next frame takes the whole wait as elapsed
// time and runs physics steps to catch up.
void kovaFrameResetClock() { t1 = platformGetTime(); }

// Without multitexturing the pointer is null and nothing is selected, so the state calls that
// follow all act on the single unit.
static void selectUnit(GLenum unit) {
  if (kova_glActiveTextureARB) kova_glActiveTextureARB(unit);
}

// Follows the move direction only in X and Z, keeping the box at the player's own height.
static void drawAimMarker(float px, float py, float pz) {
  MATRIX MtxTmp;
  MatrixLoadIdentity(&MtxTmp);
  MtxTmp.m[12] = px + kovaFrameState.distToStatic * kovaPlayerCtl.VplyrMoveNorm.v[X];
  MtxTmp.m[13] = py;
  MtxTmp.m[14] = pz + kovaFrameState.distToStatic * kovaPlayerCtl.VplyrMoveNorm.v[Z];
  glPushMatrix();
  kovaGlBodyDraw(&MtxTmp);
  glColor3f(1, 0, 1);
  kovaBoxDraw(0.5f, 0.5f, 0.5f, 0, 0, 0);
  glPopMatrix();
}

static void drawPlayer() {
  // The player's model stands on the bottom of its sphere: its origin is its feet.
  const float drop = 2 * kovaRun.player.plyRadiusCol;
  const CHARMODEL* look = kovaCharModel(kovaLevel.charModels, KOVA_PLAYER_KIND);
  MatrixLoadNull(&kovaPlayerCtl.MtxPlayer);
  MatrixTranslate(&kovaPlayerCtl.MtxPlayer, 0, -drop, 0);
  MatrixRotateY(&kovaPlayerCtl.MtxPlayer, static_cast<float>(kovaPlayerCtl.rot_y));
  glColor3f(1, 1, 1);
  selectUnit(GL_TEXTURE0_ARB);
  glDisable(GL_BLEND);
  // hurtPlayer sets state 4 in kovaEnemyStep, later in the frame than this draw, so the blended
  // look appears one frame after the hit. The reset below makes it last only while hits go on.
  if (kovaRun.player.plyState == 4) glEnable(GL_BLEND);
  glPushMatrix();
  kovaGlBodyDraw(&kovaPlayerCtl.MtxPlayer);
  if (look)
    Model_DrawPlaced(&kovaLevel.Model, look->scale, look->offsetY, look->yaw);
  else
    Model_Draw(&kovaLevel.Model);
  kovaRun.player.plyState = 0;
  glPopMatrix();
  // Undoes the drop: the enemies' step reads the player's centre from this matrix later in the
  // same frame.
  MatrixTranslate(&kovaPlayerCtl.MtxPlayer, 0, drop, 0);
}

// What drawing the sky box leaves set, for the frames that draw it later.
static void skyBoxStateOnly() {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glColor3f(1, 1, 1);
}

// The sky box in the middle of the scene, depth-tested against what is drawn, leaving the
// texturing, binding and colour of unit 0 as it found them.
static void drawSkyBoxBetween(float px, float py, float pz) {
  // These queries read the active unit, so unit 0 must be selected on entry.
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  kovaSkyBoxDraw(px, py, pz, 1000, 600, 1000, kovaLevel.skybox);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  // Only enabling is needed here, as the sky box leaves texturing off.
  if (textured) glEnable(GL_TEXTURE_2D);
  glColor4fv(colour);
}

static void drawLevel() {
  glPushMatrix();
  MATRIX MtxLvl;
  MatrixLoadIdentity(&MtxLvl);
  MtxLvl.m[13] = KOVA_LEVEL_OFFSET_Y;
  kovaGlBodyDraw(&MtxLvl);
  // Opaque: drawn without blending, whatever blend function the last frame left.
  selectUnit(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  kovaLevelDrawVisible();
  glPopMatrix();
  // Ends with unit 1 switched off and unit 0 active and textured, which the steps after the level
  // build on.
  selectUnit(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  selectUnit(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
}

// Blends additively, so overlapping particles brighten whatever their order. They are still
// depth-tested against the scene but do not write depth, so they cannot hide one another.
void kovaEffectsPass(float px, float py, float pz, double elapsed) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_ALPHA_TEST);
  glDepthMask(GL_FALSE);
  glPushMatrix();
  Prepare_Billboarding();
  // Fetched anew each frame because a kill in kovaEnemyStep may have added a burst.
  kovaLevel.DynPStmList = kovaGetDynPStm();
  kova_particleDrawStatic(kovaLevel.StaticPStm, px, py, pz, elapsed);
  kova_particleDrawDyn(kovaLevel.DynPStmList, px, py, pz, elapsed);
  kovaUpdateBillboardList(elapsed);
  glPopMatrix();
  // Must be restored: glClear obeys the depth mask, so the next frame's depth clear would
  // otherwise do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_ALPHA_TEST);
}

static void screenPass(double elapsed) {
  kovaGlOrthoBegin();
  selectUnit(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  selectUnit(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  kovaCinemascope(kovaRun.width, kovaRun.height, kovaRun.CinemascopeLo, kovaRun.CinemascopeHi);
  // Fades linearly with the time left: 0.15 s of the 0.3 s gives an alpha of 0.225.
  if (hitFlash > 0.0f) kovaHitFlash(HIT_FLASH_ALPHA * hitFlash / HIT_FLASH_SECONDS, kovaRun.width, kovaRun.height);
  if (kovaFadeGetState() == -1) {
    kovaFadeOut(static_cast<float>(0.5 * elapsed), static_cast<float>(kovaRun.width),
                static_cast<float>(kovaRun.height));
    fontSize(36);
    fontColor(1, 0, 0);
    fontShadow();
    fontShadowColor(0, 0, 0);
    // Above the player, who stands in the middle of the view, and below the HUD.
    kovaGlPrintCenterInColor(static_cast<float>(kovaRun.width), (kovaRun.height - 36) * 3 / 4,
                             kovaLevel.fileLevelTitle.c_str(), 36.0f);
  }
  // kovaWinRule sets state 1. kovaFadeIn is called each frame from then on, and its nonzero result
  // is what stops the run.
  if (kovaFadeGetState() == 1 &&
      kovaFadeIn(static_cast<float>(elapsed), static_cast<float>(kovaRun.width), static_cast<float>(kovaRun.height)))
    kovaRun.running = 0;
  kovaGlOrthoEnd();
}

// Without a value the text goes through "%s", so a percent sign in a label is not taken as a
// format.
static void hudLine(int size, bool shadow, int x, int y, const char* format, int value, bool withValue) {
  fontSize(size);
  fontColor(1, 1, 1);
  if (shadow) fontShadow();
  if (withValue)
    fontDrawString(x, y, format, value);
  else
    fontDrawString(x, y, "%s", format);
}

static void drawHud() {
  hudLine(20, true, kovaRun.width - 100, kovaRun.height - 35, "Life", 0, false);
  hudLine(30, true, kovaRun.width - 100, kovaRun.height - 60, "%d", kovaRun.player.plyTotalLife, true);
  hudLine(20, true, 0, kovaRun.height - 35, "Score", 0, false);
  hudLine(30, true, 0, kovaRun.height - 60, "%d", kovaRun.player.plyScore, true);
  hudLine(20, true, (kovaRun.width - 140) / 2, kovaRun.height - 35, "Enemies", 0, false);
  // enmNum leaves out kinds that do not count for the win, so it can show 0 while such enemies
  // still live.
  hudLine(30, true, kovaRun.width / 2, kovaRun.height - 60, "%d", kovaLevel.enmNum, true);
  fontShadowColor(0, 0, 0);
  // The \c code is interpreted by the text drawing and colours the number after it; the dash power
  // is cut to a whole number.
  hudLine(20, true, 0, 10, "Dash \\c(255 20 20)%i", static_cast<int>(kovaRun.player.plyCurrentDashPower), true);
}

void kovaFrame() {
  const auto frameStart = std::chrono::steady_clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, kovaRun.width, kovaRun.height);
  perspective(kovaRun.width, kovaRun.height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  t = platformGetTime();
  const double elapsed = t - t1;
  t1 = t;

  auto rulesStart = std::chrono::steady_clock::now();
  kovaPlayerInputStep(elapsed);
  kovaPlayerProbeStep();
  kovaPlayerDeathRule();
  double rules = secondsSince(rulesStart);

  const auto physicsStart = std::chrono::steady_clock::now();
  mAccumulativeLoopTime += elapsed;
  // What is left over waits for the next frame. With a step of 0.01 s and 0.025 s owed, two steps
  // run and 0.005 s stays. Enemy force callbacks act here on the states the previous frame's
  // kovaEnemyStep left.
  while (mAccumulativeLoopTime > NEWTON_RESOLUTION) {
    physicsUpdate(kovaLevel.nWorld, NEWTON_RESOLUTION);
    mAccumulativeLoopTime -= NEWTON_RESOLUTION;
  }
  const double physics = secondsSince(physicsStart);

  // Copied once physics is done, so the camera, enemies and effects agree on one position even
  // though drawPlayer shifts the matrix meanwhile.
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]);
  const float py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]);
  const float pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  kovaPlayerCameraStep();
  gluLookAt(kovaPlayerCtl.Veye.v[X], kovaPlayerCtl.Veye.v[Y], kovaPlayerCtl.Veye.v[Z], px, py, pz, 0, 1, 0);

  selectUnit(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  selectUnit(GL_TEXTURE0_ARB);
  // The sky box only shows where nothing nearer stands, so it is drawn once the opaque scene
  // is, shading just the pixels left over. What blends into the picture must find the sky
  // already there: the player's hit flash and shots in flight get it drawn before them.
  bool skyDrawn = kovaRun.player.plyState == 4;
  if (skyDrawn)
    kovaSkyBoxDraw(px, py, pz, 1000, 600, 1000, kovaLevel.skybox);
  else
    skyBoxStateOnly();
  drawAimMarker(px, py, pz);
  drawPlayer();

  // Runs before the test for bullets in flight, so a shot fired in this frame also gets the sky
  // behind it.
  kovaPlayerFireStep(elapsed);
  if (!skyDrawn && kovaBulletsInFlight()) {
    drawSkyBoxBetween(px, py, pz);
    skyDrawn = true;
  }
  kovaUpdateBulletList(elapsed);
  glColor3f(1, 1, 1);
  rulesStart = std::chrono::steady_clock::now();
  // The win rule follows the step so that a kill ends the level in the same frame. The draw list
  // points into the enemy list, so no enemy may be freed before kovaEnemyDraw.
  kovaEnemyStep(elapsed);
  kovaWinRule();
  rules += secondsSince(rulesStart);
  kovaEnemyDraw();
  drawLevel();
  if (!skyDrawn) drawSkyBoxBetween(px, py, pz);
  kovaPlayerPickupStep(elapsed);
  kovaPlayerDashStep(elapsed);
  const auto effectsStart = std::chrono::steady_clock::now();
  kovaEffectsPass(px, py, pz, elapsed);
  // Comes after the enemies' step, so life lost in this frame already flashes in the screenPass
  // below.
  updateHitFlash(elapsed);
  const double effects = secondsSince(effectsStart);
  screenPass(elapsed);
  drawHud();

  platformSwapBuffers();
  // Can only turn running off: a finished fade or a closed window is never overridden here.
  kovaRun.running = kovaRun.running && platformWindowIsOpen();
  // Rules adds up two spans, the player's steps and the enemies' step with the win rule. The total
  // includes the buffer swap, and so any wait for the display.
  lastFrameCost = {physics, rules, secondsSince(frameStart), effects};
}
