// kovabullet.h -- the player's shots: a fixed table of small blue boxes flying straight ahead.
#pragma once

constexpr int BULLETMAXNUM = 15;

struct BULLET {
  int bulType;  // the row of the weapon table it was fired from
  int id;
  float bulPosX, bulPosY, bulPosZ;
  float bulAngle;  // heading in degrees, along (sin a, 0, cos a)
  int bulState;    // 1 while the bullet can hit an enemy; 0 when the slot is free
  float bulLife;   // flight time left; moves and is drawn while above 0
  float bulRadiusCol;
  float bulForwardSpeed;
  float bulSpeedFactor;
  float distToStatic;  // distance left to the level geometry ahead; negative once past it
  int bulDamage;       // life points a hit takes
};

extern BULLET bulletSlot[BULLETMAXNUM];

// Firing state: a new bullet leaves only once bulletDelay exceeds bulletMaxDelay.
extern float bulletLife;
extern float bulletDelay;
extern float bulletMaxDelay;

// --- firing and flight
// One firing request per frame while fire is held: elapsed frame time, heading in degrees,
// distance to the level geometry ahead and the start position.
void kovaAddBulletSlot(float elapsed, float angle, float dist, float x, float y, float z);
// Moves, draws and retires every bullet; a bullet 5 units past the wall ahead leaves a flash.
void kovaUpdateBulletList(double elapsed);
// 1 while any bullet flies (and so is drawn by the next update).
int kovaBulletsInFlight();
// Clears every slot, before a level loads.
void kovaFreeBulletList();

// --- hits
// 1 when a flying bullet's sphere (bulRadiusCol) meets the body sphere of radius at (x, y, z),
// in all three dimensions: a tall enemy's centre stands above the shots, which fly at the
// player's centre, yet its body is in their way. That bullet is spent and damage (when given)
// receives the life points it takes. 0 and damage untouched otherwise.
int kovaCheckBulletCollision(float radius, float x, float y, float z, int* damage = nullptr);
