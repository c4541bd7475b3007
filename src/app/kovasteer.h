// kovasteer.h -- how a chasing enemy finds its way around the level geometry between it and its target.
#pragma once

struct PhysicsWorld;

// The direction (dx, dz), normalised, in which an enemy at (x, y, z) should head to reach
// (tx, tz): straight at it when the way is clear for lookahead units (or up to the target),
// else along the wall that stands in the way. side is which way round the wall it goes: 0
// while the way is clear, +1 or -1 while it follows a wall, kept from frame to frame so
// that the enemy does not dither between the two ends of the wall.
void kovaSteerTowards(PhysicsWorld* world, float x, float y, float z, float tx, float tz, float lookahead, int* side,
                      float* dx, float* dz);
