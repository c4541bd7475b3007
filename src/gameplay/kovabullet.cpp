// kovabullet.cpp -- bullets: firing delay, straight flight, wall impacts and hits on bodies.
#include "gameplay/kovabullet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/kovamatrix.h"
#include "core/kovatexman.h"
#include "core/kovavector.h"
#include "effects/kovabillboard.h"
#include "effects/kovaoverlay.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovasound.h"

BULLET bulletSlot[BULLETMAXNUM];

float bulletLife = 0.5f;
float bulletDelay = 0.7f;  // above the limit, so the first shot leaves at once
float bulletMaxDelay = 0.2f;

// What a shot of each weapon is. The player has one weapon, row 0; a new weapon is a row
// here and a bulType the firing code passes on.
struct WEAPON {
  float bulForwardSpeed;
  float bulRadiusCol;
  int bulDamage;
  int fireSound;
  int impactSound;
};
static constexpr WEAPON weapons[] = {
    {150.0f, 3.0f, 2, 13, 18},  // the blue box gun
};
static constexpr int PLAYER_WEAPON = 0;
static constexpr int WEAPON_COUNT = static_cast<int>(sizeof weapons / sizeof weapons[0]);

static const WEAPON& weaponOf(const BULLET* b) {
  return weapons[b->bulType >= 0 && b->bulType < WEAPON_COUNT ? b->bulType : PLAYER_WEAPON];
}
static constexpr float IMPACT_DEPTH = -5.0f;  // how far past the wall a bullet strikes it

void kovaAddBulletSlot(float elapsed, float angle, float dist, float x, float y, float z) {
  bulletDelay += elapsed;
  if (!(bulletDelay > bulletMaxDelay)) return;
  for (int i = 0; i < BULLETMAXNUM; ++i) {
    BULLET* b = &bulletSlot[i];
    if (b->bulState != 0) continue;
    printf(" adding bullet : %d\n", i);
    const WEAPON& w = weapons[PLAYER_WEAPON];
    b->bulType = PLAYER_WEAPON;
    b->bulAngle = angle;
    b->bulState = 1;
    b->distToStatic = dist;
    b->bulLife = bulletLife;
    b->bulForwardSpeed = w.bulForwardSpeed;
    b->bulSpeedFactor = 0;
    b->bulPosX = x;
    b->bulPosY = y;
    b->bulPosZ = z;
    b->bulRadiusCol = w.bulRadiusCol;
    b->bulDamage = w.bulDamage;
    // The time past the delay counts towards the next shot (at most one frame's worth, so
    // that a pause in firing gives no burst): the rate of fire is the same at any frame rate.
    bulletDelay = std::min(bulletDelay - bulletMaxDelay, elapsed);
    kovaSoundPlay(w.fireSound);
    return;
  }
}

static void drawBullet(const BULLET* b) {
  MATRIX m;
  MatrixLoadIdentity(&m);
  MatrixTranslate(&m, b->bulPosX, b->bulPosY, b->bulPosZ);
  MatrixRotateY(&m, b->bulAngle);
  glPushMatrix();
  kovaGlBodyDraw(&m);
  glColor3f(0, 0, 1);
  kovaBoxDraw(0.5f, 0.5f, 0.5f, 0, 6, 0);
  glPopMatrix();
}

// One frame of one bullet: move, draw, age, then expire or strike the wall ahead.
static void flyBullet(BULLET* b, double elapsed, int impactTex) {
  const float step = static_cast<float>(elapsed * b->bulForwardSpeed);
  const float a = PI * b->bulAngle / 180.0f;
  b->bulPosX += std::sin(a) * step;
  b->bulPosZ += std::cos(a) * step;
  drawBullet(b);
  b->bulLife -= elapsed;
  b->distToStatic -= step;
  if (b->bulLife <= 0) {
    b->bulLife = 0;
    b->bulState = 0;
    return;
  }
  if (b->distToStatic < IMPACT_DEPTH) {
    kovaAddBillboardSlot(1.0f, 0.5f, impactTex, b->bulPosX, b->bulPosY + 6, b->bulPosZ, 15);
    b->bulLife = 0;
    b->bulState = 0;
    kovaSoundPlay(weaponOf(b).impactSound);
  }
}

void kovaUpdateBulletList(double elapsed) {
  char impact[] = "impact.tga";
  const int impactTex = kovaTexManGetTextureId(impact);
  // The boxes are plain blue: whatever texture the last model drew with must not tint them.
  const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  for (int i = 0; i < BULLETMAXNUM; ++i)
    if (bulletSlot[i].bulLife > 0) flyBullet(&bulletSlot[i], elapsed, impactTex);
  glDisable(GL_BLEND);
  if (textured) glEnable(GL_TEXTURE_2D);
}

int kovaBulletsInFlight() {
  for (const BULLET& b : bulletSlot)
    if (b.bulLife > 0) return 1;
  return 0;
}

int kovaCheckBulletCollision(float radius, float x, float y, float z, int* damage) {
  for (int i = 0; i < BULLETMAXNUM; ++i) {
    BULLET* b = &bulletSlot[i];
    if (b->bulState <= 0) continue;
    const float d = kovaGetDistance3D(b->bulPosX, b->bulPosY, b->bulPosZ, x, y, z);
    if (!(radius + b->bulRadiusCol > d)) continue;
    b->bulState = 0;  // spent: it flies on but hits nothing more
    if (damage) *damage = b->bulDamage;
    return 1;
  }
  return 0;
}

void kovaFreeBulletList() {
  for (BULLET& b : bulletSlot) {
    b.bulType = 0;
    b.id = 0;
    b.bulAngle = 0;
    b.bulState = 0;
    b.bulLife = 0;
    b.bulForwardSpeed = 0;
    b.bulSpeedFactor = 0;
    b.distToStatic = 100;
    b.bulDamage = 0;
  }
}
