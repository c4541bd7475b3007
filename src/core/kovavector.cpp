// kovavector.cpp -- vector operations, in place on caller-owned records.
#include "core/kovavector.h"

#include <cmath>

// Does three-component arithmetic in place, writing results through the first argument; length and
// normalising are built on the dot product.
void VectorLoad(VECTOR* v, float x, float y, float z) {
  v->v[X] = x;
  v->v[Y] = y;
  v->v[Z] = z;
}

void VectorCopy(VECTOR* v, const VECTOR* w) { *v = *w; }

void VectorAdd(VECTOR* v, const VECTOR* w) {
  for (int i = 0; i < 3; ++i) v->v[i] += w->v[i];
}

void VectorMultiply(VECTOR* v, float scalar) {
  for (float& c : v->v) c *= scalar;
}

float VectorDotProduct(const VECTOR* v, const VECTOR* w) {
  return v->v[X] * w->v[X] + v->v[Y] * w->v[Y] + v->v[Z] * w->v[Z];
}

float VectorLength(const VECTOR* v) { return std::sqrt(VectorDotProduct(v, v)); }

void VectorCrossProduct(VECTOR* v, const VECTOR* v1, const VECTOR* v2) {
  float x = v1->v[Y] * v2->v[Z] - v1->v[Z] * v2->v[Y];
  float y = v1->v[Z] * v2->v[X] - v1->v[X] * v2->v[Z];
  float z = v1->v[X] * v2->v[Y] - v1->v[Y] * v2->v[X];
  // Stored only once all three components are computed, so v may alias an operand. (1,0,0) cross
  // (0,1,0) gives (0,0,1).
  VectorLoad(v, x, y, z);
}

void VectorNormalize(VECTOR* v) {
  float length = VectorLength(v);
  // Dividing by a zero length would turn the components into NaN.
  if (length == 0.0f) return;
  VectorMultiply(v, 1.0f / length);
}
