// gltexfontcolor.cpp -- the font's colours, their defaults and the colour escape codes.
#include "font/gltexfontcolor.h"

#include <cstring>

#include "core/kovanumber.h"
#include "font/gltexfont.h"

// Keeps the text, shadow and gradient colours in the shared font state, which string drawing reads
// later; no GL call is made here. Setters and resets write straight into that state, while the
// escape parser scales its values by FONT_ITOF and goes through the same setters.
static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
static const float gray[4] = {0.5f, 0.5f, 0.5f, 1.0f};

static void setColor(float* color, float r, float g, float b, float a) {
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}

void fontColor(float r, float g, float b) { setColor(font.fgColor, r, g, b, 1.0f); }

void fontColorA(float r, float g, float b, float a) { setColor(font.fgColor, r, g, b, a); }

void fontShadowColor(float r, float g, float b) { setColor(font.bgColor, r, g, b, 1.0f); }

void fontForeColorReset() { memcpy(font.fgColor, white, sizeof(white)); }

void fontShadowColorReset() { memcpy(font.bgColor, gray, sizeof(gray)); }

void fontGradientColorReset() { memcpy(font.gdColor, gray, sizeof(gray)); }

// Reads "(v v ... v" with count values right at text; 0 when it does not match.
static int readValues(const char* text, int count, int* values) {
  if (*text != '(') return 0;
  int used = 1;
  for (int i = 0; i < count; ++i) {
    // A zero count means no number was found, and the whole escape is refused.
    int taken = kovaParseInt(text + used, &values[i]);
    if (!taken) return 0;
    used += taken;
  }
  return used;
}

// For "c(255 0 0)" the text turns red and the result is 10, the letter and both brackets included.
int fontSetColorFromToken(const char* text) {
  int count = 0;
  if (*text == 'c') count = 3;
  if (*text == 'a') count = 4;
  if (!count) return 0;
  int values[4] = {0, 0, 0, 0};
  if (!readValues(text + 1, count, values)) return 0;
  // Looked up before any colour is set, so an escape without its bracket leaves the current colour
  // alone.
  const char* close = strchr(text, ')');
  if (!close) return 0;
  if (count == 3)
    fontColor(values[0] * FONT_ITOF, values[1] * FONT_ITOF, values[2] * FONT_ITOF);
  else
    fontColorA(values[0] * FONT_ITOF, values[1] * FONT_ITOF, values[2] * FONT_ITOF, values[3] * FONT_ITOF);
  return static_cast<int>(close - text) + 1;
}
