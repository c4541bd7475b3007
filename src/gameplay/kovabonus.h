// kovabonus.h -- bonuses dropped in the level: spawning with a flash and a ring, spinning,
// expiry, the pickup test and what a pickup gives the player.
#pragma once

#include "gameplay/kovaplayer.h"

struct MODEL;

constexpr float BONUS_LIFE = 8.0f;         // seconds a bonus stays
constexpr float BONUS_SPIN = 60.0f;        // degrees per second
constexpr float BONUS_RADIUS_COL = 2.5f;   // radius of the pickup sphere

// The model every bonus is drawn with (its first material takes the bonus's texture);
// nullptr draws nothing.
void kovaBonusSetModel(MODEL* model);

// A bonus of kind bonusPresetId (0 to 9) at (x, y, z) in the first free slot, with its
// spawn flash and ground ring. Nothing when every slot is taken or the kind is unknown.
void kovaAddBonusSlot(int bonusPresetId, float x, float y, float z);
// Spins, draws and ages every present bonus.
void kovaUpdateBonusList(double elapsed);
// Kind of the first present bonus that the body sphere of radius at (x, y, z) touches (their
// centres nearer than radius + bonRadiusCol), which is removed; -1 when none.
int kovaCheckBonusCollision(float radius, float x, float y, float z);
// Applies the powers of preset presetId to the player, printing the four bonus lines.
void kovaPlayerUpdate(PLAYER* player, int presetId);
// Clears every present bonus (their billboards run out on their own).
void kovaFreeBonusList();
