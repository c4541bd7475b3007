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
// The current GL projection times modelview (column-major, as GL keeps them): takes a point
// of the frame being drawn to clip coordinates.
void kovaGlClipMatrix(float clip[16]);
// Whether the box from low to high lies wholly beyond one side of the view of clip (as from
// kovaGlClipMatrix): then no pixel of it can show. A box across a side counts as seen.
bool kovaBoxOutsideView(const float clip[16], const float low[3], const float high[3]);
