// kovamatrix.h -- the game's 4x4 transform in OpenGL's column-major order (translation at 12-14).
#pragma once

struct MatrixStruct {
  double m[16];
};
typedef MatrixStruct MATRIX;

void MatrixLoadIdentity(MATRIX* m);
void MatrixLoadNull(MATRIX* m);  // identity orientation, position kept
void MatrixCopy(MATRIX* m, const MATRIX* n);
void MatrixRotateY(MATRIX* m, float angle);  // about the matrix's own Y axis, in degrees
void MatrixTranslate(MATRIX* m, float x, float y, float z);  // world-frame shift
// Multiplies the current GL matrix by p.
void kovaGlBodyDraw(const MATRIX* p);
