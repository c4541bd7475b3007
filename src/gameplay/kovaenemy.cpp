// kovaenemy.cpp -- enemy and bind lists, distances and the pickup cube.
#include "gameplay/kovaenemy.h"

#include <cmath>
#include <cstdio>

#include "core/kovaalloc.h"

// Keeps the linked enemy and bind lists and answers distance and cube tests. A new enemy goes
// after the last one the caller holds; a release walks from the head and deletes each record.
// Adding an enemy does not raise iEnm, which is left to the caller.
uint32_t iEnm = 0;
uint32_t iBind = 0;

ENEMY* kovaAddEnmSlot(ENEMY* last) {
  ENEMY* enemy = kovaNewRecordOrDie<ENEMY>("out of memory\n");
  enemy->next = nullptr;
  if (last) last->next = enemy;
  return enemy;
}

int kovaFreeEnmList(ENEMY* head) {
  while (head) {
    std::printf("#dealloc enm : %d, pos #%f #%f #%f\n", head->id, head->enmMtx.m[12], head->enmMtx.m[13],
                head->enmMtx.m[14]);
    // next must be read before the delete, which ends the record's life.
    ENEMY* next = head->next;
    delete head;
    head = next;
    iEnm = 0;
  }
  return 0;
}

int kovaFreeBindList(BIND* head) {
  while (head) {
    BIND* next = head->next;
    delete head;
    head = next;
    iBind = 0;
  }
  return 0;
}

float kovaGetDistance3D(float sx, float sy, float sz, float dx, float dy, float dz) {
  float x = sx - dx;
  float y = sy - dy;
  float z = sz - dz;
  return std::sqrt(x * x + y * y + z * z);
}

// Both ends are excluded: centre 10 with half 2 accepts 8.5 but neither 8 nor 12.
static bool insideOpen(float p, float centre, float half) { return centre - half < p && p < centre + half; }

int kovaGetBoxCollide(float, float x1, float y1, float z1, float size2, float x2, float y2, float z2) {
  return insideOpen(x1, x2, size2) && insideOpen(y1, y2, size2) && insideOpen(z1, z2, size2) ? 1 : 0;
}
