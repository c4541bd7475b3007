// kovamatrix.cpp -- matrix operations, in place on caller-owned records.
#include "core/kovamatrix.h"

#include <GL/gl.h>

#include <cmath>

#include "core/kovavector.h"

void MatrixLoadIdentity(MATRIX* m) {
  // The diagonal of a 4x4 array sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixLoadNull(MATRIX* m) {
  // Stopping at 12 leaves the whole last column alone, so element 15 must already hold its value.
  for (int i = 0; i < 12; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixCopy(MATRIX* m, const MATRIX* n) { *m = *n; }

void MatrixRotateY(MATRIX* m, float angle) {
  // Both columns are computed from the old values; without the copy, the second line of the loop
  // would read an element the first had just changed.
  const MATRIX t = *m;
  float theta = PI * angle / 180.0f;
  float s = std::sin(theta);
  float c = std::cos(theta);
  for (int i = 0; i < 4; ++i) {
    // At 90 degrees column 0 becomes the old column 2 negated, and column 2 the old column 0.
    m->m[i] = c * t.m[i] - s * t.m[i + 8];
    m->m[i + 8] = s * t.m[i] + c * t.m[i + 8];
  }
}

void MatrixTranslate(MATRIX* m, float x, float y, float z) {
  m->m[12] += x;
  m->m[13] += y;
  m->m[14] += z;
}

void kovaGlBodyDraw(const MATRIX* p) {
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(p->m[i]);
  glMultMatrixf(m);
}

void kovaGlClipMatrix(float clip[16]) {
  float projection[16], modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      // Row r of the projection times column c of the modelview, so the modelview acts on a point
      // first.
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
      clip[c * 4 + r] = sum;
    }
}

bool kovaBoxOutsideView(const float clip[16], const float low[3], const float high[3]) {
  float corners[8][4];
  // The bits of i choose the corner: 5 takes high x, low y, high z.
  for (int i = 0; i < 8; ++i) {
    const float x = (i & 1) ? high[0] : low[0];
    const float y = (i & 2) ? high[1] : low[1];
    const float z = (i & 4) ? high[2] : low[2];
    for (int r = 0; r < 4; ++r) corners[i][r] = clip[r] * x + clip[4 + r] * y + clip[8 + r] * z + clip[12 + r];
  }
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      int beyond = 0;
      for (int i = 0; i < 8; ++i)
        if (sign * corners[i][axis] > corners[i][3]) ++beyond;
      // All eight corners must be past the same side.
      if (beyond == 8) return true;
    }
  return false;
}
