// kovaenemy.h -- the level's enemy and bind lists, and the distance and pickup-cube helpers the
// gameplay code shares.
#pragma once

#include <cstdint>

#include "core/kovamatrix.h"

// Enemies an entity file may hold: the level keeps one enemy model per enemy in a table
// of this size.
constexpr int ENEMYMAXNUM = 20;

struct ENEMY {
  int enmType;
  int id;
  MATRIX enmMtx;  // only the translation (12, 13, 14) is set: the start, then where it died
  float enmAngle;
  int enmState;
  float enmDistToPlayer;
  float enmAngleToPlayer;
  float enmForwardSpeed;
  float enmTurnSpeed;
  float enmSpeedFactor;
  float enmRandomTimer;
  float enmRandomAngle;
  float enmRadiusCol;
  int enmSteerSide;  // which way round the wall in its way it goes: 0 none, +1 or -1
  int enmTotalLife;
  int enmDamage;
  int bindId;
  int enmModelId;
  float enmDeathLeft;  // seconds of its death clip still to play once dead
  ENEMY* next;
};

struct BIND {
  int id;
  MATRIX Mtx;
  BIND* next;
};

// Enemies created since the last release of an enemy list; the loader numbers them with it.
extern uint32_t iEnm;
extern uint32_t iBind;

//
// lists
//
// A new zeroed enemy linked after last (when given). Out of memory ends the program.
ENEMY* kovaAddEnmSlot(ENEMY* last);
// Releases the list from head, printing one trace per enemy, and resets iEnm. 0.
int kovaFreeEnmList(ENEMY* head);
int kovaFreeBindList(BIND* head);  // 0

//
// geometry
//
float kovaGetDistance3D(float sx, float sy, float sz, float dx, float dy, float dz);
// The radius of the physics sphere built for a record's collision radius (the player's
// plyRadiusCol, an enemy's enmRadiusCol): twice it. A body of radius r rests with its centre
// r above the floor; hits and pickups test against this sphere.
constexpr float kovaBodyRadius(float colRadius) { return 2.0f * colRadius; }
// 1 when (x1, y1, z1) lies strictly inside the cube of half edge size2 around (x2, y2, z2).
// size1 is ignored.
int kovaGetBoxCollide(float size1, float x1, float y1, float z1, float size2, float x2, float y2, float z2);
