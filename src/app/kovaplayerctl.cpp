// kovaplayerctl.cpp -- keyboard and mouse into the player's motion, heading, jumps, dashes
// and shots; the player's body callbacks; the floor and aiming rays; the following camera.
#include "app/kovaplayerctl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/kovagame.h"
#include "core/kovatexman.h"
#include "core/random_fl.h"
#include "effects/kovabillboard.h"
#include "effects/kovaoverlay.h"
#include "effects/kovaparticles2.h"
#include "extern/audio.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "gameplay/kovabonus.h"
#include "gameplay/kovabullet.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaenemykind.h"
#include "gameplay/kovasound.h"

static constexpr int SND_WALK = 10;
static constexpr int SND_DASH = 11;
static constexpr int SND_JUMP = 12;
static constexpr int SND_BONUS = 17;
static constexpr int PRESET_SPRAY = 2;
static constexpr float SPEED_FACTOR = 6.0f;
static constexpr float GRAVITY = 80.0f;
static constexpr double SPRAYS_PER_SECOND = 60.0;

float levelLowestY = -1e9f;

// The player's input between frames: the callbacks set these, the steps read them.
static int is_firing = 0;
static float is_dashing = 0.0f;
static int chanWalking = 0, chanJumping = 0;  // channels of the looping step and jump sounds
static int animCurr = 0;                      // the player's clip: 0 none yet, PLAYER_ANIM_MOVING or PLAYER_ANIM_IDLE

static double forwardspeed = 0.0;
static double strafeangle = 0.0;
static VECTOR VTmp;
static double sprayDue = 1.0;  // Insert sprays owed, the whole ones spawned at once

static float radians(double degrees) { return PI * static_cast<float>(degrees) / 180.0f; }

double kovaWrapAngle(double angle) { return angle > 0 ? std::fmod(angle, 360.0) : 360.0 - std::fabs(angle); }

static int clampVolume(int volume) { return volume < 0 ? 0 : (volume > 255 ? 255 : volume); }

void handle_key_down(int key, int action) {
  if (action != KOVA_PRESS) return;
  switch (key) {
    case KOVA_KEY_ESCAPE:
      if (kovaRun.gamemode == 1) kovaFadeSetState(1);
      if (kovaRun.gamemode == 2) kovaRun.menuing = 0;
      break;
    case KOVA_KEY_F2:
    case KOVA_KEY_F3:
      kovaRun.volumeSfx = clampVolume(kovaRun.volumeSfx + (key == KOVA_KEY_F2 ? -3 : 3));
      audioSetSfxMasterVolume(kovaRun.volumeSfx);
      break;
    case KOVA_KEY_F4:
    case KOVA_KEY_F5:
      kovaRun.volumeMusic = clampVolume(kovaRun.volumeMusic + (key == KOVA_KEY_F4 ? -3 : 3));
      if (kovaLevel.music) audioMusicSetMasterVolume(kovaLevel.music, kovaRun.volumeMusic);
      break;
    default:
      break;
  }
}

void MousePosFun(int x, int y) {
  if (kovaRun.gamemode == 1) {
    kovaPlayerCtl.rot_y -= 0.3 * (x - kovaRun.xpos);
    kovaRun.xpos = static_cast<float>(kovaRun.screen_width / 2);
    kovaRun.ypos = static_cast<float>(kovaRun.screen_height / 2);
    platformSetMousePos(static_cast<int>(kovaRun.xpos), static_cast<int>(kovaRun.ypos));
  } else if (kovaRun.gamemode == 2) {
    kovaRun.xpos = static_cast<float>(x);
    kovaRun.ypos = static_cast<float>(y);
    std::printf("mouse #%d #%d \r", x, y);
  }
}

void MouseWheelFun(int pos) {
  float& level = kovaRun.level;
  level = std::min(KOVA_CAMERA_LEVEL_MAX, std::max(KOVA_CAMERA_LEVEL_MIN, level - 0.1f * pos));
  std::printf("mwheel msg x#%d %f\n", pos, level);
}

void MouseButtonFun(int button, int action) {
  if (button == KOVA_MOUSE_BUTTON_LEFT) is_firing = action == KOVA_PRESS ? 1 : 0;
  if (button == KOVA_MOUSE_BUTTON_RIGHT && action == KOVA_PRESS) is_dashing = 1.0f;
}

static bool dashArmed() {
  return kovaPlayerCtl.is_jumping == 0 && kovaRun.player.plyCurrentDash < kovaRun.player.plyCurrentDashPower;
}

void PhysicsApplyForceAndTorque(PhysicsBody* body) {
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float gravity[3] = {0.0f, -GRAVITY * mass, 0.0f};
  physicsBodyAddForce(body, gravity);
  VectorLoad(&VTmp, 0.0f, 0.1f, 0.0f);
  physicsBodySetOmega(body, VTmp.v);

  if (kovaPlayerCtl.is_jumping == 0) {
    if (platformGetKey(KOVA_KEY_SPACE) == KOVA_PRESS) {
      const float jump[3] = {0.0f, 30000.0f, 0.0f};
      physicsBodyAddForce(body, jump);
      if (!audioIsPlaying(chanJumping)) chanJumping = kovaSoundPlay(SND_JUMP);
    }
  } else {
    const float fall[3] = {0.0f, -10000.0f, 0.0f};
    physicsBodyAddForce(body, fall);
  }

  float velocity[3];
  physicsBodyGetVelocity(body, velocity);
  if (dashArmed() && is_dashing >= 0.5f) {
    for (float& v : velocity) v *= 0.2f;
    physicsBodySetVelocity(body, velocity);
    return;
  }
  const float steer[3] = {100.0f * kovaPlayerCtl.VplayerMove.v[X], 0.0f, 100.0f * kovaPlayerCtl.VplayerMove.v[Z]};
  physicsBodyAddForce(body, steer);
  if (kovaPlayerCtl.VplayerMove.v[X] == 0.0f) velocity[0] *= 0.8f;
  if (kovaPlayerCtl.VplayerMove.v[Z] == 0.0f) velocity[2] *= 0.8f;
  physicsBodySetVelocity(body, velocity);
}

void PhysicsSetTransform(PhysicsBody*, const float* matrix) {
  for (int i = 0; i < 16; ++i) kovaPlayerCtl.MtxPlayer.m[i] = matrix[i];
}

float RayCast(PhysicsBody* body, const float*, int, void* userData, float intersetParam) {
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  if (mass != 0.0f) return 1.0f;
  *static_cast<float*>(userData) = intersetParam;
  return intersetParam;
}

float kovaGetFloor(float x, float y, float z) {
  float parameter = 1.2f;
  const float start[3] = {x, y, z};
  const float end[3] = {x, -500.0f, z};
  physicsWorldRayCast(kovaLevel.nWorld, start, end, RayCast, &parameter);
  return y - (y + 500.0f) * parameter;
}

double kovaGetIntersect(float x, float y, float z, float x1, float y1, float z1, double castDist) {
  float parameter = 1.0f;
  const float start[3] = {x, y, z};
  const float end[3] = {x1, y1, z1};
  physicsWorldRayCast(kovaLevel.nWorld, start, end, RayCast, &parameter);
  return parameter * castDist;
}

static void playerClip(KOVACLIP clip) {
  const CHARMODEL* look = kovaCharModel(kovaLevel.charModels, KOVA_PLAYER_KIND);
  const CLIPRANGE& range = (look ? look->clips : kovaStandardClips).clip[clip];
  Model_AdvanceAnimation(&kovaLevel.Model, range.first, range.last);
}

// The values of animCurr: which of the player's two looping clips is running.
enum { PLAYER_ANIM_MOVING = 1, PLAYER_ANIM_IDLE = 2 };

// Selects the moving clip once when a movement key is down.
static void selectClip(int clip) {
  if (animCurr == clip) return;
  animCurr = clip;
  Model_Restart(&kovaLevel.Model);
}

void kovaPlayerInputStep(double elapsed) {
  forwardspeed = 0.0;
  strafeangle = 0.0;
  const double s = 10.0 * SPEED_FACTOR;
  VectorLoad(&kovaPlayerCtl.VplayerStrafe, 0.0f, 0.0f, 0.0f);
  bool moving = false;
  kovaPlayerCtl.rot_y = kovaWrapAngle(kovaPlayerCtl.rot_y);

  auto down = [](int a, int b) { return platformGetKey(a) == KOVA_PRESS || platformGetKey(b) == KOVA_PRESS; };
  auto strafe = [&](double angle) {
    strafeangle = angle;
    float a = radians(strafeangle + kovaPlayerCtl.rot_y);
    VectorLoad(&kovaPlayerCtl.VplayerStrafe, static_cast<float>(std::sin(a) * s / 2), 0.0f,
               static_cast<float>(std::cos(a) * s / 2));
  };
  if (down(KOVA_KEY_W, KOVA_KEY_UP)) {
    moving = true;
    forwardspeed = s;
    selectClip(PLAYER_ANIM_MOVING);
  }
  if (down(KOVA_KEY_S, KOVA_KEY_DOWN)) {
    moving = true;
    forwardspeed = -s / 3;
    selectClip(PLAYER_ANIM_MOVING);
  }
  if (down(KOVA_KEY_A, KOVA_KEY_LEFT)) {
    moving = true;
    strafe(90.0);
    selectClip(PLAYER_ANIM_MOVING);
  }
  if (down(KOVA_KEY_D, KOVA_KEY_RIGHT)) {
    moving = true;
    strafe(-90.0);
    selectClip(PLAYER_ANIM_MOVING);
  }

  if (!moving) {
    selectClip(PLAYER_ANIM_IDLE);
    playerClip(CLIP_IDLE);
  } else {
    if (!audioIsPlaying(chanWalking) && kovaPlayerCtl.is_jumping == 0) chanWalking = kovaSoundPlay(SND_WALK);
    playerClip(CLIP_WALK);
  }
  if (kovaRun.player.plyState == 4) playerClip(CLIP_HIT);

  // A held Insert key sprays SPRAYS_PER_SECOND streams, the first one at once.
  if (platformGetKey(KOVA_KEY_INSERT) == KOVA_PRESS) {
    sprayDue += SPRAYS_PER_SECOND * elapsed;
    for (; sprayDue >= 1.0; sprayDue -= 1.0) {
      // Without preset 2 nothing is spawned and the last stream stays the last.
      if (particleStm* spray = kovaAddDynPStmSlot(kovaLevel.DynPStm, kovaLevel.PresetPStm, PRESET_SPRAY))
        kovaLevel.DynPStm = spray;
    }
  } else {
    sprayDue = 1.0;
  }

  const double heading = PI * static_cast<float>(kovaPlayerCtl.rot_y) / 180.0;
  VectorLoad(&kovaPlayerCtl.VplayerMove, static_cast<float>(std::sin(heading)), 0.0f,
             static_cast<float>(std::cos(heading)));
  kovaPlayerCtl.VplyrMoveNorm = kovaPlayerCtl.VplayerMove;
  VectorMultiply(&kovaPlayerCtl.VplyrMoveNorm, 100.0f);
  VectorMultiply(&kovaPlayerCtl.VplayerMove, static_cast<float>(forwardspeed));
  VectorAdd(&kovaPlayerCtl.VplayerMove, &kovaPlayerCtl.VplayerStrafe);
}

void kovaPlayerProbeStep() {
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]);
  const float py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]);
  const float pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  kovaFrameState.distToStatic = kovaGetIntersect(px, py + 6, pz, px + 500 * kovaPlayerCtl.VplyrMoveNorm.v[X], py + 6,
                                                 pz + 500 * kovaPlayerCtl.VplyrMoveNorm.v[Z], 500.0);
  kovaFrameState.distToFloor = py - kovaGetFloor(px, py + 5, pz);
  // On the floor within 2 units of the sphere's bottom, in the air from 13 above it; the
  // sphere's radius is 5 unless the player's model is scaled.
  const float sphere = 2 * kovaRun.player.plyRadiusCol;
  if (kovaFrameState.distToFloor < sphere + 2) kovaPlayerCtl.is_jumping = 0;
  if (kovaFrameState.distToFloor > sphere + 13) kovaPlayerCtl.is_jumping = 1;
}

void kovaPlayerDeathRule() {
  // Falling out of the level would otherwise go on for ever: it costs all life.
  if (static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]) < levelLowestY - KOVA_FALL_DEPTH)
    kovaRun.player.plyTotalLife = 0;
  if (kovaRun.player.plyTotalLife > 0 || kovaFadeGetState() == 1) return;
  std::printf("dead lost");
  kovaFadeSetState(1);
  kovaRun.gameStat = 0;
}

// How far from the player the eye may come along one direction: the whole way, or to the
// gap in front of the first wall.
static float eyeReach(float px, float py, float pz, const float* dir, float distance) {
  const double free = kovaGetIntersect(px, py, pz, px + dir[0] * distance, py + dir[1] * distance,
                                       pz + dir[2] * distance, distance);
  if (free >= distance) return distance;
  return static_cast<float>(std::max(0.0, free - KOVA_CAMERA_WALL_GAP));
}

void kovaPlayerCameraStep() {
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]);
  const float py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]);
  const float pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  const float rot_Tmp = static_cast<float>(kovaWrapAngle(kovaPlayerCtl.rot_y + 180.0));
  const float a = radians(rot_Tmp);
  const float back = 100.0f * kovaRun.level, up = 100.0f * KOVA_CAMERA_RISE * kovaRun.level;
  const float distance = std::sqrt(back * back + up * up);
  // A wall between the player and the wanted eye would hide the player. The eye first comes
  // forward to just in front of it; where that brings it too close to see the player, it
  // swings up over the player instead (a steeper view sees past the wall), taking the first
  // elevation that keeps it KOVA_CAMERA_NEAREST away, or failing that the one that keeps the
  // most.
  const float lowest = std::atan2(up, back), highest = radians(KOVA_CAMERA_STEEPEST);
  float eye[3] = {0.0f, 0.0f, 0.0f};
  float bestReach = -1.0f;
  bool clear = false;
  for (int step = 0; step <= KOVA_CAMERA_SWING_STEPS; ++step) {
    const float elevation = lowest + (highest - lowest) * step / KOVA_CAMERA_SWING_STEPS;
    const float dir[3] = {std::sin(a) * std::cos(elevation), std::sin(elevation), std::cos(a) * std::cos(elevation)};
    const float reach = eyeReach(px, py, pz, dir, distance);
    if (reach > bestReach) {
      bestReach = reach;
      for (int i = 0; i < 3; ++i) eye[i] = dir[i] * reach;
    }
    clear = reach >= distance;
    if (reach >= std::min(distance, KOVA_CAMERA_NEAREST)) break;
  }
  VectorLoad(&kovaPlayerCtl.Veye, px + eye[0], py + eye[1], pz + eye[2]);
  // The dash shakes the eye sideways, but never into a wall.
  if (clear && dashArmed() && is_dashing != 0.0f) {
    const float dashValue = kovaRun.player.plyCurrentDash / 3.0f;
    const double r = kovaRandom();
    const float n = static_cast<float>(static_cast<int>(r * (2 * dashValue + 1))) - dashValue;
    kovaPlayerCtl.Veye.v[X] += static_cast<float>(static_cast<int>(n * is_dashing));
  }
}

void kovaPlayerFireStep(double elapsed) {
  if (is_firing != 1) return;
  kovaAddBulletSlot(
      static_cast<float>(elapsed), static_cast<float>(kovaPlayerCtl.rot_y),
      static_cast<float>(100 * kovaFrameState.distToStatic - 6), static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]),
      static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]), static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]));
}

void kovaPlayerPickupStep(double elapsed) {
  kovaUpdateBonusList(elapsed);
  const int i = kovaCheckBonusCollision(kovaBodyRadius(kovaRun.player.plyRadiusCol),
                                        static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]),
                                        static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]),
                                        static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]));
  if (i < 0) return;
  kovaSoundPlay(SND_BONUS);
  kovaPlayerUpdate(&kovaRun.player, i);
  std::printf("player Score: %i\n", kovaRun.player.plyScore);
}

void kovaPlayerDashStep(double elapsed) {
  if (dashArmed() && is_dashing >= 1.0f) {
    kovaRun.player.plyCurrentDashPower -= kovaRun.player.plyCurrentDash;
    char ring[] = "ring_blue.tga";
    kovaAddBillboardSlot(0.0f, 0.5f, kovaTexManGetTextureId(ring), static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]),
                         static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]) - 3.0f,
                         static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]), kovaRun.player.plyCurrentDash);
    kovaSoundPlay(SND_DASH);
  }
  is_dashing -= static_cast<float>(elapsed);
  if (is_dashing < 0.0f) is_dashing = 0.0f;
}
