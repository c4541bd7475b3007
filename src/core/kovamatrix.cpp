// kovamatrix.cpp -- matrix operations, in place on caller-owned records.
#include "core/kovamatrix.h"

#include <GL/gl.h>

#include <cmath>

#include "core/kovavector.h"

void MatrixLoadIdentity(MATRIX* m) {
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixLoadNull(MATRIX* m) {
  for (int i = 0; i < 12; ++i) m->m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void MatrixCopy(MATRIX* m, const MATRIX* n) { *m = *n; }

void MatrixRotateY(MATRIX* m, float angle) {
  const MATRIX t = *m;
  float theta = PI * angle / 180.0f;
  float s = std::sin(theta);
  float c = std::cos(theta);
  for (int i = 0; i < 4; ++i) {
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
