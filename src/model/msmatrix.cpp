// msmatrix.cpp -- matrix operations for the bind pose and the joint transforms of models.
#include "model/msmatrix.h"

#include <cmath>
#include <cstring>

// Builds and applies 4x4 transforms in place, on 16 floats the caller owns, with element 4 *
// column + row. Rotation and translation are set separately and chained by post-multiplying,
// parent on the left. To take a point back into a matrix's frame, undo the translation first and
// the rotation second.
void MsMatrix_Set(float* m, const float* source) { std::memmove(m, source, 16 * sizeof(float)); }

void MsMatrix_LoadIdentity(float* m) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void MsMatrix_PostMultiply(float* m, const float* other) {
  // Gathered apart because every column of the product still reads the old m.
  float result[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[4 * k + r] * other[4 * c + k];
      result[4 * c + r] = sum;
    }
    result[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
  MsMatrix_Set(m, result);
}

void MsMatrix_SetTranslation(float* m, const float* translation) {
  m[12] = translation[0];
  m[13] = translation[1];
  m[14] = translation[2];
}

void MsMatrix_SetRotationRadians(float* m, const float* angles) {
  // Kept as doubles so products and sums round to float only when stored. Angles (0, 0, pi/2) give
  // m[0] near 0 and m[1] near 1: x turns onto y.
  double cr = std::cos(angles[0]), sr = std::sin(angles[0]);
  double cp = std::cos(angles[1]), sp = std::sin(angles[1]);
  double cy = std::cos(angles[2]), sy = std::sin(angles[2]);
  m[0] = static_cast<float>(cy * cp);
  m[1] = static_cast<float>(sy * cp);
  m[2] = static_cast<float>(-sp);
  m[3] = 0.0f;
  m[4] = static_cast<float>(cy * sp * sr - sy * cr);
  m[5] = static_cast<float>(sy * sp * sr + cy * cr);
  m[6] = static_cast<float>(cp * sr);
  m[8] = static_cast<float>(cy * sp * cr + sy * sr);
  m[9] = static_cast<float>(sy * sp * cr - cy * sr);
  m[10] = static_cast<float>(cp * cr);
}

void MsMatrix_InverseRotateVect(const float* m, float* vec) {
  // Copied first, since each output needs all three inputs. The transpose undoes the rotation only
  // while the matrix has no scaling.
  float x = vec[0], y = vec[1], z = vec[2];
  vec[0] = x * m[0] + y * m[1] + z * m[2];
  vec[1] = x * m[4] + y * m[5] + z * m[6];
  vec[2] = x * m[8] + y * m[9] + z * m[10];
}

void MsMatrix_InverseTranslateVect(const float* m, float* vec) {
  vec[0] -= m[12];
  vec[1] -= m[13];
  vec[2] -= m[14];
}
