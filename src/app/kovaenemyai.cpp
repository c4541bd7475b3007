// kovaenemyai.cpp -- the enemies' state machine, their steering and their drawing.
#include "app/kovaenemyai.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasteer.h"
#include "core/random_fl.h"
#include "effects/kovaoverlay.h"
#include "effects/kovaparticles2.h"
#include "extern/physics.h"
#include "gameplay/kovabonus.h"
#include "gameplay/kovabullet.h"
#include "gameplay/kovaenemykind.h"
#include "gameplay/kovasound.h"

enum { ENM_IDLE = 0, ENM_WANDER = 1, ENM_CHASE = 2, ENM_ATTACK = 3, ENM_HIT = 4, ENM_DEAD = 5 };

static constexpr float CHASE_DISTANCE = 150.0f;
static constexpr float ATTACK_DISTANCE = 10.0f;
static constexpr int PRESET_DEATH = 3;
// The entity files give turning and damage per frame of a 60 frames/s game; the rules
// apply them per second so that every machine plays the same game.
static constexpr float RULE_FRAMES_PER_SECOND = 60.0f;
static constexpr float DAMAGE_PER_FRAME = 0.005f;  // of enmDamage
// How far ahead a chasing enemy looks for a wall to go round.
static constexpr float STEER_LOOKAHEAD = 24.0f;
static constexpr int SND_KILL = 16;

static float radians(float degrees) { return PI * degrees / 180.0f; }

static float degrees(float radians) { return radians * 180.0f / PI; }

// Turns the enemy towards target (a direction in the XZ plane) by at most maxTurn degrees:
// once it faces the target it stays on it. Returns how far off the target it still is.
static float turnTowards(ENEMY* e, VECTOR* target, float maxTurn) {
  VECTOR BotHeading, CrossResult;
  const float a = radians(e->enmAngle);
  VectorLoad(&BotHeading, 10.0f * std::sin(a), 0.0f, 10.0f * std::cos(a));
  VectorNormalize(&BotHeading);
  VectorNormalize(target);
  VectorCrossProduct(&CrossResult, &BotHeading, target);
  const float dot = BotHeading.v[X] * target->v[X] + BotHeading.v[Z] * target->v[Z];
  const float off = degrees(std::atan2(CrossResult.v[Y], dot));
  const float turn = off > maxTurn ? maxTurn : (off < -maxTurn ? -maxTurn : off);
  e->enmAngle += turn;
  return off - turn;
}

// Contact damage as a steady rate: the fraction of a life point owed is carried over, so
// that small damage values count and the loss per second does not depend on the frame rate.
static void hurtPlayer(const ENEMY* e, double elapsed) {
  PLAYER& player = kovaRun.player;
  player.plyState = 4;
  player.plyLifeLossCarry += DAMAGE_PER_FRAME * RULE_FRAMES_PER_SECOND * e->enmDamage * static_cast<float>(elapsed);
  const int whole = static_cast<int>(player.plyLifeLossCarry);
  player.plyTotalLife -= whole;
  player.plyLifeLossCarry -= static_cast<float>(whole);
}

// How the level shows the enemy's kind; the shipped settings for a type without a row.
static const CHARMODEL& lookOf(const ENEMY* e) {
  static CHARMODEL shipped = [] {
    CHARMODEL m;
    m.kind = -1;
    m.clips = kovaStandardClips;
    return m;
  }();
  const CHARMODEL* look = kovaCharModel(kovaLevel.charModels, e->enmType);
  return look ? *look : shipped;
}

static void advanceClip(ENEMY* e, KOVACLIP clip) {
  const CLIPRANGE& range = lookOf(e).clips.clip[clip];
  Model_AdvanceAnimation(&kovaLevel.Enm[e->id], range.first, range.last);
}

// Draws the enemy's model where matrix puts its body, as its kind's settings place it.
// What the last step left to draw, in its order: an enemy and where it stands, turned. The
// list keeps its capacity from frame to frame.
struct EnemyDraw {
  const ENEMY* enemy;
  MATRIX matrix;
};
static std::vector<EnemyDraw> toDraw;

static void drawEnemy(const ENEMY* e, MATRIX* matrix) {
  const CHARMODEL& look = lookOf(e);
  glPushMatrix();
  glColor4f(1, 1, 1, 1);
  kovaGlBodyDraw(matrix);
  Model_DrawPlaced(&kovaLevel.Enm[e->id], look.scale, look.offsetY, look.yaw);
  glPopMatrix();
}

// Seconds a death clip runs: from its first frame to the one before its last.
static float deathSeconds(const CHARMODEL& look) {
  const float frames = look.death.last - look.death.first - 1.0f;
  if (!(frames > 0.0f)) return 0.0f;
  const float rate = look.fps > 0.0f ? look.fps : static_cast<float>(1000.0 / MODEL_FRAME_MS);
  return frames / rate;
}

// Restarts the model when the state changed since the frame began, then plays the clip.
static void playClip(ENEMY* e, int animCurrEnm, int state, KOVACLIP clip) {
  if (animCurrEnm != state) Model_Restart(&kovaLevel.Enm[e->id]);
  advanceClip(e, clip);
}

static void killEnemy(ENEMY* e, float ex, float ey, float ez) {
  e->enmState = ENM_DEAD;
  // A model with a death clip plays it where the enemy fell, its body already gone.
  e->enmDeathLeft = deathSeconds(lookOf(e));
  e->enmMtx.m[12] = ex;
  e->enmMtx.m[13] = ey;
  e->enmMtx.m[14] = ez;
  if (e->enmDeathLeft > 0.0f) Model_Restart(&kovaLevel.Enm[e->id]);
  const ENEMYKIND* kind = kovaEnemyKind(e->enmType);
  if (kind && kind->countsForWin) kovaLevel.enmNum -= 1;
  kovaRun.player.plyScore += 200;
  particleStm* burst = kovaAddDynPStmSlot(kovaLevel.DynPStm, kovaLevel.PresetPStm, PRESET_DEATH);
  if (burst) {
    kovaLevel.DynPStm = burst;
    kovaLevel.DynPStm->x = ex;
    kovaLevel.DynPStm->y = ey;
    kovaLevel.DynPStm->z = ez;
  }
  kovaSoundPlay(SND_KILL);
  // The bonus floats where a player standing on the enemy's floor has its centre, so walking
  // there collects it whatever the enemy's size.
  const float floorY = ey - kovaBodyRadius(e->enmRadiusCol);
  kovaAddBonusSlot(static_cast<int>(2 * kovaRandom()), ex, floorY + kovaBodyRadius(kovaRun.player.plyRadiusCol), ez);
}

static void runEnemy(ENEMY* e, double elapsed, float px, float py, float pz) {
  const int animCurrEnm = e->enmState;
  float body[16];
  physicsBodyGetMatrix(kovaLevel.newtonTmpCol[e->id], body);
  const float ex = body[12], ey = body[13], ez = body[14];
  e->enmDistToPlayer = kovaGetDistance3D(ex, ey, ez, px, py, pz);
  MATRIX MtxTmp;  // where this enemy is drawn
  MatrixLoadIdentity(&MtxTmp);
  MtxTmp.m[12] = ex;
  MtxTmp.m[13] = ey;
  MtxTmp.m[14] = ez;

  int damage = 0;
  if (kovaCheckBulletCollision(kovaBodyRadius(e->enmRadiusCol), ex, ey, ez, &damage)) {
    e->enmState = ENM_HIT;
    e->enmTotalLife -= damage;
    if (e->enmTotalLife < 0) killEnemy(e, ex, ey, ez);
  } else if (e->enmDistToPlayer < CHASE_DISTANCE) {
    e->enmState = ENM_CHASE;
  } else if (e->enmState != ENM_WANDER) {
    e->enmState = ENM_IDLE;
  }

  if (e->enmState != ENM_DEAD && e->enmDistToPlayer < ATTACK_DISTANCE) {
    advanceClip(e, CLIP_ATTACK);
    e->enmRandomTimer = 0.5f;
    e->enmState = ENM_ATTACK;
    // Nobody is hurt while the opening veil still hides the level.
    if (kovaFadeGetState() != -1) hurtPlayer(e, elapsed);
  }

  const float maxTurn = e->enmTurnSpeed * RULE_FRAMES_PER_SECOND * static_cast<float>(elapsed);
  if (e->enmState >= ENM_CHASE) {
    VECTOR BotPlayer;
    float dx, dz;
    kovaSteerTowards(kovaLevel.nWorld, ex, ey, ez, px, pz, STEER_LOOKAHEAD, &e->enmSteerSide, &dx, &dz);
    VectorLoad(&BotPlayer, dx, 0.0f, dz);
    e->enmAngleToPlayer = turnTowards(e, &BotPlayer, maxTurn);
  }
  if (e->enmState == ENM_IDLE) {
    e->enmRandomTimer -= static_cast<float>(elapsed);
    playClip(e, animCurrEnm, ENM_IDLE, CLIP_IDLE);
    if (e->enmRandomTimer <= 0) {
      e->enmRandomAngle = static_cast<float>(static_cast<int>(361 * kovaRandom()));
      e->enmRandomTimer = static_cast<float>(static_cast<int>(7 * kovaRandom()));
      e->enmState = ENM_WANDER;
    }
  }
  if (e->enmState == ENM_CHASE) playClip(e, animCurrEnm, ENM_CHASE, CLIP_WALK);
  if (e->enmState == ENM_HIT) playClip(e, animCurrEnm, ENM_HIT, CLIP_HIT);
  if (e->enmState == ENM_ATTACK) playClip(e, animCurrEnm, ENM_ATTACK, CLIP_ATTACK);
  if (e->enmState == ENM_WANDER) {
    e->enmRandomTimer -= static_cast<float>(elapsed);
    const float a = radians(e->enmRandomAngle);
    VECTOR wanted;
    VectorLoad(&wanted, 10.0f * std::sin(a), 0.0f, 10.0f * std::cos(a));
    turnTowards(e, &wanted, maxTurn);
    playClip(e, animCurrEnm, ENM_WANDER, CLIP_WALK);
    if (e->enmRandomTimer <= 0) {
      e->enmRandomTimer = static_cast<float>(static_cast<int>(7 * kovaRandom()));
      e->enmState = ENM_IDLE;
    }
  }
  e->enmAngle = static_cast<float>(kovaWrapAngle(e->enmAngle));

  MatrixLoadNull(&MtxTmp);
  MatrixRotateY(&MtxTmp, e->enmAngle);
  if (e->enmState != ENM_DEAD) toDraw.push_back({e, MtxTmp});
}

// One frame of a dead enemy's death clip, at the place it died.
static void runDying(ENEMY* e, double elapsed) {
  const CLIPRANGE& range = lookOf(e).death;
  Model_AdvanceAnimation(&kovaLevel.Enm[e->id], range.first, range.last);
  MATRIX where;
  MatrixLoadIdentity(&where);
  where.m[12] = e->enmMtx.m[12];
  where.m[13] = e->enmMtx.m[13];
  where.m[14] = e->enmMtx.m[14];
  MatrixRotateY(&where, e->enmAngle);
  toDraw.push_back({e, where});
  e->enmDeathLeft -= static_cast<float>(elapsed);
}

void kovaEnemyStep(double elapsed) {
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]);
  const float py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]);
  const float pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  toDraw.clear();
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    if (e->enmState == ENM_DEAD) {
      if (e->enmDeathLeft > 0.0f) runDying(e, elapsed);
      continue;
    }
    runEnemy(e, elapsed, px, py, pz);
  }
}

void kovaEnemyDraw() {
  for (EnemyDraw& d : toDraw) drawEnemy(d.enemy, &d.matrix);
}

void kovaWinRule() {
  if (kovaLevel.enmNum != 0 || kovaFadeGetState() == 1) return;
  std::printf("dead win");
  kovaFadeSetState(1);
  if (kovaRun.gameStat != 2) kovaRun.gameStat = 1;
}

void EnmApplyForceAndTorque(PhysicsBody* body) {
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float gravity[3] = {0.0f, -80.0f * mass, 0.0f};
  physicsBodyAddForce(body, gravity);
  ENEMY* e = static_cast<ENEMY*>(physicsBodyGetUserData(body));
  if (!e) return;
  if (e->enmState == ENM_DEAD) {
    physicsDestroyBody(kovaLevel.nWorld, body);
    return;
  }
  if (e->enmState == ENM_WANDER || e->enmState == ENM_CHASE) {
    const float a = radians(e->enmAngle);
    // A chaser runs at the player only as far as it faces the player: at full push it would
    // circle a player it cannot turn to fast enough, and never reach it.
    const float facing = e->enmState == ENM_CHASE ? std::max(0.0f, std::cos(radians(e->enmAngleToPlayer))) : 1.0f;
    const float speed = e->enmForwardSpeed * facing;
    const float push[3] = {speed * std::sin(a), 0.0f, speed * std::cos(a)};
    physicsBodyAddForce(body, push);
  }
  const float omega[3] = {0.0f, 0.1f, 0.0f};
  physicsBodySetOmega(body, omega);
}
