// kovanumber.cpp -- decimal integers and reals from text, saturating instead of overflowing.
#include "core/kovanumber.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }

int kovaParseInt(const char* text, int* value) {
  if (!text) return 0;
  const char* p = text;
  while (isBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (!isDigit(*p)) return 0;
  // One past INT_MAX is the magnitude of INT_MIN, so "-2147483648" is exact while "2147483648" is
  // cut to INT_MAX below.
  const long long limit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  // Digits past the limit are still stepped over, so the returned count covers the whole number;
  // the test also keeps the multiplication from overflowing.
  for (; isDigit(*p); ++p)
    if (magnitude < limit) magnitude = std::min(limit, magnitude * 10 + (*p - '0'));
  const long long signedValue = negative ? -magnitude : magnitude;
  *value = static_cast<int>(std::min<long long>(signedValue, INT_MAX));
  return static_cast<int>(p - text);
}

// The end of the unsigned decimal number at p, or p itself when there is none.
static const char* decimalEnd(const char* p) {
  const char* start = p;
  // Counted on both sides of the point, so "5." and ".5" are numbers but "." is not.
  int digits = 0;
  while (isDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return start;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    // An exponent without a digit is left unread: "2e+" ends after the 2.
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      p = e;
    }
  }
  return p;
}

template <typename Real>
static int parseReal(const char* text, Real* value, Real (*fallback)(const char*, char**)) {
  if (!text) return 0;
  const char* p = text;
  while (isBlank(*p)) ++p;
  const bool negative = *p == '-';
  // The sign is taken here because from_chars accepts no leading plus.
  if (*p == '+' || *p == '-') ++p;
  const char* end = decimalEnd(p);
  if (end == p) return 0;
  Real magnitude = 0;
  // Out of range, from_chars leaves magnitude at 0. The fallback needs terminated text, hence the
  // copy, which also stops it reading past end.
  if (std::from_chars(p, end, magnitude, std::chars_format::general).ec == std::errc::result_out_of_range)
    magnitude = fallback(std::string(p, end).c_str(), nullptr);  // infinity, or the underflow's value
  *value = negative ? -magnitude : magnitude;
  return static_cast<int>(end - text);
}

int kovaParseReal(const char* text, double* value) { return parseReal<double>(text, value, std::strtod); }
// With strtof, "1e39" gives infinity, though a double could hold it.
int kovaParseReal(const char* text, float* value) { return parseReal<float>(text, value, std::strtof); }
