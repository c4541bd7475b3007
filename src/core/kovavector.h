// kovavector.h -- the game's three-component vector; the world is Y-up.
#pragma once

enum { X = 0, Y = 1, Z = 2 };

struct VectorType {
  float v[3];
};
typedef VectorType VECTOR;

constexpr float PI = 3.141592653589793f;

void VectorLoad(VECTOR* v, float x, float y, float z);
void VectorCopy(VECTOR* v, const VECTOR* w);
void VectorAdd(VECTOR* v, const VECTOR* w);
void VectorMultiply(VECTOR* v, float scalar);
float VectorDotProduct(const VECTOR* v, const VECTOR* w);
float VectorLength(const VECTOR* v);
void VectorCrossProduct(VECTOR* v, const VECTOR* v1, const VECTOR* v2);  // v may be v1 or v2
void VectorNormalize(VECTOR* v);  // a zero vector stays zero
