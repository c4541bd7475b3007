// msvector.h -- the models' four-float vector and its few operations.
#pragma once

struct MsVector {
  float x, y, z, w;
};

void MsVector_MsVector(MsVector* v, const float* values);  // x, y, z from values, w = 1
void MsVector_Set(MsVector* v, const float* values);       // x, y, z from values, w kept
float MsVector_Length(const MsVector* v);
void MsVector_Normalize(MsVector* v);  // x, y, z over the length, w kept

// (x, y, z) = rotation part * (x, y, z) + translation; w = bottom row * (x, y, z, 1).
void MsVector_Transform(MsVector* v, const float* mat);
// (x, y, z) = rotation part * (x, y, z); w = 1.
void MsVector_Transform3(MsVector* v, const float* mat);
