// kovanumber.h -- the one reader of numbers written as text: definition files, maps and text escapes.
#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// Leading white space, an optional sign and decimal digits; reading stops at the first other
// character, and values beyond int saturate at its ends. Returns the characters taken, blanks
// included; 0, with value untouched, when no digit follows the sign.
int kovaParseInt(const char* text, int* value);

// Leading white space, then plain decimal notation: an optional sign, digits with an optional
// fraction (one digit at least), an optional exponent. Hexadecimal, "inf" and "nan" stop at
// their first letter. Too large a value gives infinity. Returns the characters taken; 0, with
// value untouched, when there is no number.
int kovaParseReal(const char* text, double* value);
int kovaParseReal(const char* text, float* value);

// The readers parse millions of fields: the parser is inline so that it compiles into them.

inline bool kovaNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool kovaNumberDigit(char c) { return c >= '0' && c <= '9'; }

inline int kovaParseInt(const char* text, int* value) {
  if (!text) return 0;
  const char* p = text;
  while (kovaNumberBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (!kovaNumberDigit(*p)) return 0;
  const long long limit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; kovaNumberDigit(*p); ++p)
    if (magnitude < limit) magnitude = std::min(limit, magnitude * 10 + (*p - '0'));
  const long long signedValue = negative ? -magnitude : magnitude;
  *value = static_cast<int>(std::min<long long>(signedValue, INT_MAX));
  return static_cast<int>(p - text);
}

template <typename Real>
inline int kovaNumberParseReal(const char* text, Real* value, Real (*fallback)(const char*, char**)) {
  if (!text) return 0;
  const char* p = text;
  while (kovaNumberBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // A digit or a point and a digit: from_chars then reads exactly the plain decimal grammar
  // (it would take "inf" and "nan" as well, which this rules out).
  if (!kovaNumberDigit(*p) && !(*p == '.' && kovaNumberDigit(p[1]))) return 0;
  Real magnitude = 0;
  std::from_chars_result read = std::from_chars(p, p + std::strlen(p), magnitude, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range)
    magnitude = fallback(std::string(p, read.ptr).c_str(), nullptr);  // infinity, or the underflow's value
  *value = negative ? -magnitude : magnitude;
  return static_cast<int>(read.ptr - text);
}

inline int kovaParseReal(const char* text, double* value) { return kovaNumberParseReal<double>(text, value, std::strtod); }
inline int kovaParseReal(const char* text, float* value) { return kovaNumberParseReal<float>(text, value, std::strtof); }
