// gltexfont.cpp -- the font record, its glyph map, and drawing formatted text with escape codes.
#include "font/gltexfont.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "font/gltexfontcolor.h"
#include "font/gltexfonttga.h"

texFont_t font = {
    {1.0f, 1.0f, 1.0f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f},
    12, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0.0f, 0.0f,
    FONT_BLOCK_ROW, FONT_BLOCK_COL,
    0,
};

float tPoints[257][2];

// GL state saved while a string is drawn.
static GLint polyMode[2];
static GLboolean textureOn, depthOn, lightingOn, scissorOn, blendOn;
static GLint blendSrc, blendDst;
static GLint matrixMode;

/*
==============================================================================
Loading
==============================================================================
*/

// Cells run row by row from the top of the picture, so code 0 is the top-left glyph.
void fontMakeMap() {
  font.tIncX = 1.0f / font.blockCol;
  font.tIncY = 1.0f / font.blockRow;
  int cell = 0;
  for (float t = 1.0f - font.tIncY; t >= 0.0f; t -= font.tIncY)
    for (float s = 0.0f; s <= 1.0f - font.tIncX; s += font.tIncX) {
      if (cell >= 256) return;
      tPoints[cell][0] = s;
      tPoints[cell][1] = t;
      ++cell;
    }
}

const char* fontLoadText(int result) {
  switch (result) {
    case 1: return "loaded";
    case FONT_FILE_NOT_FOUND: return "missing or refused";
    case FONT_BAD_IMAGE_TYPE: return "not an uncompressed true-colour or grey TGA";
    case FONT_BAD_DIMENSION: return "its sides are not powers of two from 2 to 512";
    case FONT_BAD_BITS: return "not 32, 24 or 8 bits per pixel";
    case FONT_BAD_DATA: return "its header or pixels are cut short";
    default: return "unreadable";
  }
}

int fontLoad(const char* name, unsigned int texId) {
  font.texId = texId;
  font.blockRow = FONT_BLOCK_ROW;
  font.blockCol = FONT_BLOCK_COL;
  fontMakeMap();
  return fontLoadTGA(name, texId);
}

/*
==============================================================================
Attributes
==============================================================================
*/

void fontSize(int size) { font.size = size; }

void fontShadow() { font.shadow = 1; }

void fontReset() {
  font.size = 12;
  font.shadow = 0;
  font.gradient = 0;
  font.italic = 0;
  font.bold = 0;
  font.region = 0;
  font.regionX = font.regionY = font.regionW = font.regionH = 0;
  fontForeColorReset();
  fontShadowColorReset();
  fontGradientColorReset();
}

/*
==============================================================================
Drawing
==============================================================================
*/

// Saves the GL state text drawing changes and sets its own, or puts the saved state back.
static void fontSetModes(int state) {
  if (state == FONT_GET_MODES) {
    glGetIntegerv(GL_POLYGON_MODE, polyMode);
    if (polyMode[0] != GL_FILL) glPolygonMode(GL_FRONT, GL_FILL);
    if (polyMode[1] != GL_FILL) glPolygonMode(GL_BACK, GL_FILL);
    textureOn = glIsEnabled(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_2D);
    depthOn = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    lightingOn = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    blendOn = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return;
  }
  if (polyMode[0] != GL_FILL) glPolygonMode(GL_FRONT, polyMode[0]);
  if (polyMode[1] != GL_FILL) glPolygonMode(GL_BACK, polyMode[1]);
  if (lightingOn) glEnable(GL_LIGHTING);
  if (!blendOn) glDisable(GL_BLEND);
  glBlendFunc(blendSrc, blendDst);
  if (depthOn) glEnable(GL_DEPTH_TEST);
  if (!textureOn) glDisable(GL_TEXTURE_2D);
  if (!scissorOn) glDisable(GL_SCISSOR_TEST);
  glMatrixMode(matrixMode);
}

static int fontGetCharHits(const char* text, char c) {
  int hits = 0;
  for (; *text; ++text)
    if (*text == c) ++hits;
  return hits;
}

static int clampToInt(long long value) {
  if (value < 0) return 0;
  if (value > 0x7fffffff) return 0x7fffffff;
  return static_cast<int>(value);
}

// Clips the string to the cells it can cover: len cells wide (widened by the tabs), one row
// per line, the first line on top.
static void fontScissorNormal(int xpos, int ypos, int tabs, int carrage, int size, int len) {
  long long bottom = static_cast<long long>(ypos) - static_cast<long long>(size) * carrage;
  long long width = static_cast<long long>(len) * size * tabs;
  long long height = static_cast<long long>(size) * (carrage + 1);
  if (bottom < -0x7fffffffLL) bottom = -0x7fffffffLL;
  glScissor(xpos, static_cast<int>(bottom), clampToInt(width), clampToInt(height));
}

// One glyph quad, inside the string's glBegin(GL_QUADS); the top edge leans italic pixels
// to the right.
static void fontDrawChar(unsigned char c, int x, int y, int size, int shadow) {
  glColor4fv(shadow ? font.bgColor : font.fgColor);
  float s = tPoints[c][0];
  float t = tPoints[c][1];
  glTexCoord2f(s, t);
  glVertex2i(x, y);
  glTexCoord2f(s + font.tIncX, t);
  glVertex2i(x + size, y);
  glTexCoord2f(s + font.tIncX, t + font.tIncY);
  glVertex2i(x + size + font.italic, y + size);
  glTexCoord2f(s, t + font.tIncY);
  glVertex2i(x + font.italic, y + size);
}

// Shadow first, under the glyph; bold adds a copy one pixel to the right.
static void fontRenderChar(unsigned char c, int x, int y, int size) {
  if (font.shadow) fontDrawChar(c, x + (font.bold ? 2 : 1), y + 1, size, 1);
  fontDrawChar(c, x, y, size, 0);
  if (font.bold) fontDrawChar(c, x + 1, y, size, 0);
}

// "b+" / "b-" at text; 3 characters with the backslash, 0 when it does not match.
static int fontBoldMode(const char* text) {
  if (text[0] != 'b' || (text[1] != '+' && text[1] != '-')) return 0;
  font.bold = text[1] == '+';
  return 3;
}

static int fontItalicsMode(const char* text) {
  if (text[0] != 'i' || (text[1] != '+' && text[1] != '-')) return 0;
  font.italic = text[1] == '+' ? FONT_ITALIC : 0;
  return 3;
}

// Handles the escape whose backslash is at text. Returns the characters it takes, the
// backslash included; 0 when it is no escape and the backslash is to be drawn as a glyph.
static int fontSlashParser(const char* text, int /*x*/, int /*y*/) {
  const char* code = text + 1;
  switch (*code) {
    case '\0': return 1;
    case 'c':
    case 'a': {
      int taken = fontSetColorFromToken(code);
      return taken ? taken + 1 : 0;
    }
    case 'b': return fontBoldMode(code);
    case 'i': return fontItalicsMode(code);
    default: return 0;
  }
}

static void fontWalkString(const char* text, int xpos, int ypos, const GLint* viewport) {
  int size = font.size;
  int x = xpos;
  int y = ypos;
  int len = static_cast<int>(strlen(text));
  int xMax = viewport[0] + viewport[2];
  int lines = fontGetCharHits(text, '\n');
  int tabHits = fontGetCharHits(text, '\t');
  int tabs = tabHits ? tabHits * FONT_TAB_SPACE : 1;
  fontScissorNormal(xpos, ypos, tabs, lines, size, len);

  // One batch of quads for the whole string: escapes only change the record, never GL state.
  glBegin(GL_QUADS);
  for (int i = 0; i < len;) {
    if (x > xMax) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      x += size * (FONT_TAB_SPACE + 1);
      ++i;
      continue;
    }
    if (c == '\n') {
      y -= size;
      x = xpos;
      ++i;
      continue;
    }
    if (c == '\\') {
      int taken = fontSlashParser(text + i, x, y);
      if (taken) {
        i += taken;
        continue;
      }
    }
    fontRenderChar(c, x, y, size);
    x += size;
    ++i;
  }
  glEnd();
}

void fontDrawString(int xpos, int ypos, const char* s, ...) {
  char buffer[FONT_MAX_LEN];
  memset(buffer, 0, sizeof(buffer));
  va_list args;
  va_start(args, s);
  vsnprintf(buffer, sizeof(buffer), s, args);
  va_end(args);

  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  fontSetModes(FONT_GET_MODES);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glBindTexture(GL_TEXTURE_2D, font.texId);
  fontWalkString(buffer, xpos, ypos, viewport);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  fontSetModes(FONT_RESTORE_MODES);
  fontReset();
}
