// kovafont.cpp -- the centred message line and the one-line loading screen.
#include "font/kovafont.h"

#include <GL/gl.h>

#include <cstring>

#include "extern/platform.h"
#include "font/gltexfont.h"
#include "font/gltexfontcolor.h"

// Centres a line by counting one cell of scale pixels per character: 10 characters at scale 16 in
// 640 pixels start at x 240. The loading screen goes through the white variant, which ends here,
// and null text draws nothing.
void kovaGlPrintCenterInColor(float screenwidth, int y, const char* string, float scale) {
  if (!string) return;
  float x = (screenwidth - static_cast<float>(strlen(string)) * scale) / 2.0f;
  fontSize(static_cast<int>(scale));
  fontDrawString(static_cast<int>(x), y, "%s", string);
}

void kovaGlPrintCenter(float screenwidth, int y, const char* string, int /*set*/, float scale) {
  fontColor(1.0f, 1.0f, 1.0f);
  kovaGlPrintCenterInColor(screenwidth, y, string, scale);
}

// Swaps buffers itself, so null text still shows a cleared screen.
void kovaGlPrintLoading(float screenwidth, int y, const char* string, int /*fontSlot*/, int set, float scale) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  kovaGlPrintCenter(screenwidth, y, string, set, scale);
  platformSwapBuffers();
}

void kovaFontKill(int /*texture*/) {}
