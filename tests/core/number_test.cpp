// number_test.cpp -- the one reader of numbers in text: what it takes, where it stops, how it saturates.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "core/kovanumber.h"

TEST(Number, IntegersStopAtTheFirstOtherCharacterAndSaturate) {
  const struct {
    const char* text;
    int taken;  // 0: no number, value untouched
    int value;
  } cases[] = {
      {"42", 2, 42},
      {"  \t\n-17x", 7, -17},
      {"+8 9", 2, 8},
      {"007", 3, 7},
      {"2147483647", 10, INT_MAX},
      {"2147483648", 10, INT_MAX},
      {"-2147483648", 11, INT_MIN},
      {"-99999999999999999999999", 24, INT_MIN},
      {"12.9", 2, 12},
      {"", 0, -5},
      {"-", 0, -5},
      {"+ 3", 0, -5},
      {"x1", 0, -5},
  };
  for (const auto& c : cases) {
    int value = -5;
    EXPECT_EQ(kovaParseInt(c.text, &value), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  int value = -5;
  EXPECT_EQ(kovaParseInt(nullptr, &value), 0);
}

TEST(Number, RealsTakePlainDecimalNotationOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    int taken;
    double value;
  } cases[] = {
      {"1.5", 3, 1.5},
      {" -.25e2,", 7, -25.0},
      {"5.", 2, 5.0},
      {"+3e", 2, 3.0},      // an exponent without digits is not part of it
      {"2E-1x", 4, 0.2},
      {"0x10", 1, 0.0},     // hexadecimal stops at the x
      {"1e400", 5, inf},
      {"-1e400", 6, -inf},
      {"1.2.3", 3, 1.2},
      {"inf", 0, -7.0},
      {"nan", 0, -7.0},
      {".", 0, -7.0},
      {"-e5", 0, -7.0},
  };
  for (const auto& c : cases) {
    double d = -7.0;
    EXPECT_EQ(kovaParseReal(c.text, &d), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(d, c.value) << '"' << c.text << '"';
    float f = -7.0f;
    EXPECT_EQ(kovaParseReal(c.text, &f), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(f, static_cast<float>(c.value)) << '"' << c.text << '"';
  }
  // A float is rounded once from the text, not through a double.
  float f = 0;
  kovaParseReal("1.00000005960464477539062500000001", &f);
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
}
