/*
 * These tests pin down the random sequence, the 4 x 4 matrix helpers and the vector helpers by
 * exact or nearly exact values. Both tests of the random sequence count from the generator's first
 * value, so each needs a process in which nothing has drawn from it yet.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/kovamatrix.h"
#include "core/kovavector.h"
#include "core/random_fl.h"

TEST(Random, FirstValuesOfEveryRun) {
  EXPECT_EQ(kovaRandom(), 419357728.0 / 4294967291.0);
  EXPECT_EQ(kovaRandom(), 2969443376.0 / 4294967291.0);
}

TEST(Random, SequenceEntersItsCycleAtValue24014AndStaysStrictlyBetweenZeroAndOne) {
  const int lead = 24013, period = 78913;
  std::set<double> seen;
  double first = 0, low = 1, high = 0;
  for (int i = 1; i <= lead + period; ++i) {
    double value = kovaRandom();
    if (i == lead + 1) first = value;
    low = std::min(low, value);
    high = std::max(high, value);
    seen.insert(value);
  }
  // The set is as large as the number of draws, 102926, only if no value came twice, which rules
  // out an earlier or shorter cycle.
  EXPECT_EQ(seen.size(), static_cast<size_t>(lead + period));
  EXPECT_EQ(kovaRandom(), first);  // value lead + period + 1 repeats value lead + 1
  EXPECT_GT(low, 0.0);
  EXPECT_LT(high, 1.0);
}

TEST(Random, IntegerSourceStaysInItsRange) {
  for (int i = 0; i < 100000; ++i) {
    int value = kovaRand();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, KOVA_RAND_MAX);
  }
}

TEST(Matrix, LoadNullResetsOrientationAndKeepsPosition) {
  MATRIX m;
  for (double& e : m.m) e = 9;
  m.m[12] = 5, m.m[13] = 6, m.m[14] = 7;
  MatrixLoadNull(&m);
  // Multiples of 5 are the diagonal. Entries 3, 7 and 11 are cleared too, while 12 to 15 are left
  // alone.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
  EXPECT_EQ(m.m[12], 5);
  EXPECT_EQ(m.m[13], 6);
  EXPECT_EQ(m.m[14], 7);
  EXPECT_EQ(m.m[15], 9);
}

TEST(Matrix, RotateYTurnsAboutTheLocalAxisAndFourQuarterTurnsReturn) {
  MATRIX m;
  MatrixLoadIdentity(&m);
  MatrixRotateY(&m, 90);
  EXPECT_FLOAT_EQ(m.m[2], -1);
  EXPECT_FLOAT_EQ(m.m[8], 1);
  EXPECT_NEAR(m.m[0], 0, 1e-7);
  EXPECT_NEAR(m.m[10], 0, 1e-7);
  EXPECT_EQ(m.m[5], 1);
  for (int i = 0; i < 3; ++i) MatrixRotateY(&m, 90);
  MATRIX id;
  MatrixLoadIdentity(&id);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], id.m[i], 1e-6) << i;
}

TEST(Matrix, TranslateShiftsInTheWorldFrameWhateverTheOrientation) {
  MATRIX m;
  MatrixLoadIdentity(&m);
  MatrixRotateY(&m, 90);
  // A shift along the turned local axes would give (3, 2, -1) instead.
  MatrixTranslate(&m, 1, 2, 3);
  EXPECT_EQ(m.m[12], 1);
  EXPECT_EQ(m.m[13], 2);
  EXPECT_EQ(m.m[14], 3);
}

TEST(Vector, CrossProductMayWriteIntoItsOwnInput) {
  VECTOR v, w;
  VectorLoad(&v, 1, 0, 0);
  VectorLoad(&w, 0, 1, 0);
  // Storing x before z is computed would lose the 1 in v and make z 0.
  VectorCrossProduct(&v, &v, &w);
  EXPECT_EQ(v.v[X], 0);
  EXPECT_EQ(v.v[Y], 0);
  EXPECT_EQ(v.v[Z], 1);
  VectorLoad(&v, 2, 3, 4);
  VectorLoad(&w, 5, 6, 7);
  VectorCrossProduct(&w, &v, &w);
  EXPECT_EQ(w.v[X], 3 * 7 - 4 * 6);
  EXPECT_EQ(w.v[Y], 4 * 5 - 2 * 7);
  EXPECT_EQ(w.v[Z], 2 * 6 - 3 * 5);
}

TEST(Vector, NormalizeLengthAndArithmetic) {
  VECTOR v, w;
  VectorLoad(&v, 3, 0, 4);
  EXPECT_EQ(VectorLength(&v), 5);
  VectorNormalize(&v);
  EXPECT_FLOAT_EQ(v.v[X], 0.6f);
  EXPECT_FLOAT_EQ(v.v[Z], 0.8f);
  VectorLoad(&w, 1, 1, 1);
  VectorAdd(&v, &w);
  VectorMultiply(&v, 2);
  EXPECT_FLOAT_EQ(v.v[X], 3.2f);
  EXPECT_FLOAT_EQ(v.v[Y], 2.0f);
  EXPECT_FLOAT_EQ(VectorDotProduct(&v, &w), 3.2f + 2.0f + 3.6f);
  VectorLoad(&v, 0, 0, 0);
  // A division by the zero length would give NaN, which equals nothing, so the check below would
  // fail.
  VectorNormalize(&v);
  EXPECT_EQ(VectorLength(&v), 0);
}
