// msmatrix.h -- the models' single-precision 4x4 matrices: 16 floats, column-major (OpenGL
// order), translation in elements 12-14, bottom row (0, 0, 0, 1).
#pragma once

void MsMatrix_Set(float* m, const float* source);  // copies 16 floats
void MsMatrix_LoadIdentity(float* m);
// m = m * other over the top three rows; the bottom row becomes (0, 0, 0, 1).
void MsMatrix_PostMultiply(float* m, const float* other);
void MsMatrix_SetTranslation(float* m, const float* translation);  // elements 12-14 only
// Rotation part = Rz(z) * Ry(y) * Rx(x) from angles (x, y, z) in radians; element 3 = 0;
// elements 7, 11 and 12-15 are left alone.
void MsMatrix_SetRotationRadians(float* m, const float* angles);
void MsMatrix_InverseRotateVect(const float* m, float* vec);     // vec = rotation part transposed * vec
void MsMatrix_InverseTranslateVect(const float* m, float* vec);  // vec -= translation
