// kovaenemykind.cpp -- the rows of the enemy-kind table. A new kind is one row here plus its model.
#include "gameplay/kovaenemykind.h"

const CLIPSET kovaStandardClips = {{{5, 20}, {25, 35}, {40, 45}, {50, 60}}};

static const ENEMYKIND kinds[] = {
    // type, name, model, counts, clips, speed, turn, radius, life, damage
    {1, "zumbiz", "models/zumbiz.ms3d", true, kovaStandardClips, 1100, 1.5f, 2.0f, 6, 6},  // slow, steady
    {2, "ninbotz", "models/ninbotz.ms3d", true, kovaStandardClips, 1600, 2.5f, 1.8f, 4, 5},  // quick, frail
    // Slow and tough; small enough to come within attacking distance of the player, and quick
    // enough to turn that it does not circle the player instead.
    {3, "golem2", "models/golem2.ms3d", true, kovaStandardClips, 900, 2.0f, 2.2f, 14, 12},
};

const ENEMYKIND* kovaEnemyKind(int enmType) {
  for (const ENEMYKIND& k : kinds)
    if (k.enmType == enmType) return &k;
  return nullptr;
}

const CLIPSET& kovaEnemyClips(int enmType) {
  const ENEMYKIND* kind = kovaEnemyKind(enmType);
  return kind ? kind->clips : kovaStandardClips;
}

ENEMYKINDLIST kovaEnemyKinds() { return {kinds, static_cast<int>(sizeof kinds / sizeof kinds[0])}; }
