// kovabonus.cpp -- the table of bonuses present in the level and their pickup.
#include "gameplay/kovabonus.h"

#include <GL/gl.h>

#include <cstdio>

#include "core/kovamatrix.h"
#include "core/kovatexman.h"
#include "effects/kovabillboard.h"
#include "gameplay/kovaenemy.h"
#include "model/model.h"

// Runs bonuses through a fixed table of slots in which bonState 0 marks a free one. Spawning
// copies a preset into a free slot, the frame update spins, draws and ages it, and expiry or
// pickup frees it again. The collision test changes nothing on the player: it returns a kind,
// which kovaPlayerUpdate takes to look up the powers.
static constexpr float BONUS_FLASH_LIFE = 2.0f;
static constexpr float BONUS_RING_LIFE = 1.0f;
static constexpr float BONUS_FLASH_SIZE = 15.0f;
static constexpr float BONUS_FLASH_DROP = 3.0f;  // flash and ring sit this far below the bonus

static MODEL* bonusModel = nullptr;

// Guards the index into bonusSlotPreset; BONUSMAXNUM also bounds the slot search.
static bool validKind(int kind) { return kind >= 0 && kind < BONUSMAXNUM; }

void kovaBonusSetModel(MODEL* model) { bonusModel = model; }

void kovaAddBonusSlot(int bonusPresetId, float x, float y, float z) {
  if (!validKind(bonusPresetId)) return;
  for (int i = 0; i < BONUSMAXNUM; ++i) {
    BONUS& b = bonusSlotList[i];
    if (b.bonState != 0) continue;
    std::printf(" adding bonus : %d\n", i);
    const BONUS& p = bonusSlotPreset[bonusPresetId];
    b.bonType = bonusPresetId;
    b.bonTexId = p.bonTexId;
    b.spawnTexId = p.spawnTexId;
    b.bonDashPower = p.bonDashPower;
    b.bonLifePower = p.bonLifePower;
    b.bonWeaponPower = p.bonWeaponPower;
    b.bonScorePower = p.bonScorePower;
    b.bonAngle = 0;
    b.bonState = 1;
    b.bonLife = BONUS_LIFE;
    b.bonPosX = x;
    b.bonPosY = y;
    b.bonPosZ = z;
    b.bonRadiusCol = BONUS_RADIUS_COL;
    kovaAddBillboardSlot(1.0f, BONUS_FLASH_LIFE, b.bonTexId, x, y - BONUS_FLASH_DROP, z, BONUS_FLASH_SIZE);
    char ring[] = "ring_blue.tga";
    kovaAddBillboardSlot(0.0f, BONUS_RING_LIFE, kovaTexManGetTextureId(ring), x, y - BONUS_FLASH_DROP, z,
                         BONUS_FLASH_SIZE);
    return;
  }
}

// One bonus model, spun about its own vertical axis, with the bonus's texture.
static void drawBonus(const BONUS& b) {
  if (!bonusModel) return;
  // All bonuses share one model, so the texture has to be set again before each draw.
  if (bonusModel->numMaterials > 0) bonusModel->pMaterials[0].texture = static_cast<unsigned int>(b.bonTexId);
  MATRIX transform;
  MatrixLoadIdentity(&transform);
  transform.m[12] = b.bonPosX;
  transform.m[13] = b.bonPosY;
  transform.m[14] = b.bonPosZ;
  MatrixRotateY(&transform, b.bonAngle);
  glPushMatrix();
  kovaGlBodyDraw(&transform);
  glColor3f(1, 1, 1);
  Model_Draw(bonusModel);
  glPopMatrix();
}

void kovaUpdateBonusList(double elapsed) {
  for (BONUS& b : bonusSlotList) {
    if (b.bonState == 0 || b.bonLife <= 0) continue;
    // Scaled by elapsed time, so the spin is the same at any frame rate; a full 8 second life
    // turns about 480 degrees.
    b.bonAngle += static_cast<float>(BONUS_SPIN * elapsed);
    drawBonus(b);
    // Ageing follows drawing, so a bonus is still drawn in the frame it expires.
    b.bonLife -= static_cast<float>(elapsed);
    if (b.bonLife <= 0) {
      b.bonLife = 0;
      b.bonState = 0;
    }
  }
}

int kovaCheckBonusCollision(float radius, float x, float y, float z) {
  for (BONUS& b : bonusSlotList) {
    if (b.bonState <= 0) continue;
    // With a body radius of 3 the centres must be nearer than 5.5; exactly 5.5 is a miss.
    if (!(kovaGetDistance3D(x, y, z, b.bonPosX, b.bonPosY, b.bonPosZ) < radius + b.bonRadiusCol)) continue;
    // Freed at once, so a bonus is picked up only once. One call takes one bonus; another in reach
    // waits for the next call.
    b.bonState = 0;
    return b.bonType;
  }
  return -1;
}

// Works from the preset, not the slot, so it does not matter that the pickup has already freed the
// slot.
void kovaPlayerUpdate(PLAYER* player, int presetId) {
  if (!player || !validKind(presetId)) return;
  const BONUS& p = bonusSlotPreset[presetId];
  // Dash energy and weapon power rise to the bonus's level, never fall to it.
  if (p.bonDashPower > 0 && player->plyCurrentDashPower < p.bonDashPower)
    player->plyCurrentDashPower = static_cast<float>(p.bonDashPower);
  std::printf("bonus Dpower: %i\n", p.bonDashPower);
  if (p.bonWeaponPower > 0 && player->plyCurrentWPower < p.bonWeaponPower)
    player->plyCurrentWPower = static_cast<float>(p.bonWeaponPower);
  std::printf("bonus WPower: %i\n", p.bonWeaponPower);
  if (p.bonScorePower > 0) player->plyScore += p.bonScorePower;
  std::printf("bonus Score: %i\n", p.bonScorePower);
  // Life is topped up only below 100, and the sum is not capped.
  if (p.bonLifePower > 0 && player->plyTotalLife < 100) player->plyTotalLife += p.bonLifePower;
  std::printf("bonus Life: %i\n", p.bonLifePower);
}

// Positions and powers keep their old values here, since spawning overwrites them before the slot
// is used again.
void kovaFreeBonusList() {
  for (BONUS& b : bonusSlotList) {
    b.bonType = 0;
    b.id = 0;
    b.bonAngle = 0;
    b.bonState = 0;
    b.bonLife = 0;
  }
}
