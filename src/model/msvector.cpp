// msvector.cpp -- vector operations for skinning model vertices and normals.
#include "model/msvector.h"

#include <cmath>

// Carries points and directions through a joint's column-major matrix, changing the caller's
// vector in place. Points take the full transform; normals need the rotation-only one, or the
// joint's position would shift them.
void MsVector_MsVector(MsVector* v, const float* values) {
  v->x = values[0];
  v->y = values[1];
  v->z = values[2];
  v->w = 1.0f;
}

void MsVector_Set(MsVector* v, const float* values) {
  v->x = values[0];
  v->y = values[1];
  v->z = values[2];
}

float MsVector_Length(const MsVector* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

void MsVector_Normalize(MsVector* v) {
  // Taken once, before any component changes: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  float length = MsVector_Length(v);
  v->x /= length;
  v->y /= length;
  v->z /= length;
}

void MsVector_Transform(MsVector* v, const float* m) {
  // The old components are kept because each result needs all three; v->w is not read, so the
  // translation counts in full whatever it holds.
  double x = v->x, y = v->y, z = v->z;
  v->x = static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]);
  v->y = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
  v->z = static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]);
  v->w = static_cast<float>(m[3] * x + m[7] * y + m[11] * z + m[15]);
}

void MsVector_Transform3(MsVector* v, const float* m) {
  double x = v->x, y = v->y, z = v->z;
  v->x = static_cast<float>(m[0] * x + m[4] * y + m[8] * z);
  v->y = static_cast<float>(m[1] * x + m[5] * y + m[9] * z);
  v->z = static_cast<float>(m[2] * x + m[6] * y + m[10] * z);
  v->w = 1.0f;
}
