// kovanumber.h -- the one reader of numbers written as text: definition files, maps and text escapes.
#pragma once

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
