// kovasteer.cpp -- wall following for chasing enemies: a short ray towards the target, and
// a slide along the wall it meets.
#include "app/kovasteer.h"

#include <cmath>

#include "extern/physics.h"

namespace {

struct WallHit {
  float fraction = 1.0f;
  float normal[3] = {0.0f, 0.0f, 0.0f};
  bool hit = false;
};

// Keeps the nearest hit on the level (mass 0); moving bodies do not block the way.
float nearestWall(PhysicsBody* body, const float* normal, int, void* userData, float fraction) {
  float mass, ixx, iyy, izz;
  physicsBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  if (mass != 0.0f) return 1.0f;
  WallHit* wall = static_cast<WallHit*>(userData);
  // Floors and ramps are walked on, not walked round.
  if (std::fabs(normal[1]) > 0.7f) return 1.0f;
  if (fraction < wall->fraction) {
    wall->fraction = fraction;
    for (int i = 0; i < 3; ++i) wall->normal[i] = normal[i];
    wall->hit = true;
  }
  return fraction;
}

WallHit castFlat(PhysicsWorld* world, float x, float y, float z, float dx, float dz, float length) {
  WallHit wall;
  const float start[3] = {x, y, z};
  const float end[3] = {x + dx * length, y, z + dz * length};
  physicsWorldRayCast(world, start, end, nearestWall, &wall);
  return wall;
}

bool normalise(float* x, float* z) {
  const float length = std::sqrt(*x * *x + *z * *z);
  if (length < 1e-6f) return false;
  *x /= length;
  *z /= length;
  return true;
}

}  // namespace

void kovaSteerTowards(PhysicsWorld* world, float x, float y, float z, float tx, float tz, float lookahead, int* side,
                      float* dx, float* dz) {
  float wx = tx - x, wz = tz - z;
  const float distance = std::sqrt(wx * wx + wz * wz);
  if (!normalise(&wx, &wz)) {
    *dx = 0.0f;
    *dz = 1.0f;
    return;
  }
  *dx = wx;
  *dz = wz;
  const float reach = distance < lookahead ? distance : lookahead;
  const WallHit ahead = castFlat(world, x, y, z, wx, wz, reach);
  if (!ahead.hit) {
    *side = 0;
    return;
  }
  float nx = ahead.normal[0], nz = ahead.normal[2];
  if (!normalise(&nx, &nz)) return;
  // The two ways along the wall; pick the one nearer the target once, then keep it.
  const float alongX = -nz, alongZ = nx;
  if (*side == 0) {
    const float towards = alongX * wx + alongZ * wz;
    *side = towards >= 0.0f ? 1 : -1;
    // Where that way is walled off right away (a corner), take the other.
    const WallHit corner = castFlat(world, x, y, z, *side * alongX, *side * alongZ, lookahead);
    if (corner.hit && corner.fraction < 0.25f) *side = -*side;
  }
  // Along the wall, leaning a little off it so that the enemy does not scrape it.
  *dx = *side * alongX + 0.2f * nx;
  *dz = *side * alongZ + 0.2f * nz;
  normalise(dx, dz);
}
