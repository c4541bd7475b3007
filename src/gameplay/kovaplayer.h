// kovaplayer.h -- the player's game values and the bonus records with their two tables.
#pragma once

#include "core/kovamatrix.h"

constexpr int BONUSMAXNUM = 10;

// A bonus preset, or a bonus present in the level.
struct BONUS {
  int bonType;  // preset kind, its index in bonusSlotPreset
  int id;
  int bonTexId;
  int spawnTexId;
  float bonPosX, bonPosY, bonPosZ;
  float bonAngle;
  int bonState;  // 1 while present, 0 when the slot is free
  int bonDashPower;
  int bonLifePower;
  int bonWeaponPower;
  int bonScorePower;
  float bonLife;       // seconds left
  float bonRadiusCol;  // half edge of the pickup cube
};

struct PLAYER {
  int plyType;
  int id;
  MATRIX plyMtx;
  float plyAngle;
  int plyState;  // 4 while being hurt
  int plyScore;
  int plyCurrentWeapon;
  float plyCurrentWPower;
  float plyCurrentDash;       // cost of one dash
  float plyCurrentDashPower;  // dash energy left
  float plyForwardSpeed;
  float plyTurnSpeed;
  float plySpeedFactor;
  float plyRandomTimer;
  float plyRadiusCol;
  int plyTotalLife;
  float plyLifeLossCarry;  // contact damage not yet whole enough to take a life point
  int bindId;
  int plyModelId;
};

// The ten presets by kind: filled by the preset files, never cleared during the run.
extern BONUS bonusSlotPreset[BONUSMAXNUM];
// The bonuses present in the level.
extern BONUS bonusSlotList[BONUSMAXNUM];
