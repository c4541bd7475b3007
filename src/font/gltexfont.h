// gltexfont.h -- the game's one bitmap font: its state record, the glyph map and text drawing.
#pragma once

// --- Font layout and drawing constants ---
constexpr int FONT_BLOCK_ROW = 16;
constexpr int FONT_BLOCK_COL = 16;
constexpr int FONT_MAX_LEN = 1024;  // formatting buffer of one string, terminator included
constexpr int FONT_TAB_SPACE = 4;
constexpr int FONT_ITALIC = 8;           // slant of an italic glyph's top edge, in pixels
constexpr float FONT_ITOF = 1.0f / 255;  // escape code colour value to GL colour
constexpr int FONT_GET_MODES = 1;
constexpr int FONT_RESTORE_MODES = 2;

// --- Results of fontLoad ---
constexpr int FONT_FILE_NOT_FOUND = -13;
constexpr int FONT_BAD_IMAGE_TYPE = -14;  // colour-mapped, compressed or not true-colour / grey
constexpr int FONT_BAD_DIMENSION = -15;   // a side that is not a power of two from 2 to 512
constexpr int FONT_BAD_BITS = -16;        // not 32, 24 or 8 bits per pixel
constexpr int FONT_BAD_DATA = -17;        // header or pixels cut short, or no memory

// The font state; drawing reads it and every string resets it to the defaults.
struct texFont_t {
  float fgColor[4];  // text colour
  float gdColor[4];  // second colour of a vertical gradient (gradient mode only)
  float bgColor[4];  // shadow colour
  int size;          // cell side and advance, in pixels
  int shadow;        // 1: a shadow copy under each glyph
  int gradient;
  int italic;  // 0 or FONT_ITALIC
  int bold;    // 1: each glyph twice, one pixel apart
  int region;
  int regionX, regionY, regionW, regionH;
  float tIncX, tIncY;  // one cell in texture coordinates
  int blockRow, blockCol;
  unsigned int texId;  // GL texture name of the font picture
};

extern texFont_t font;
// Lower-left texture coordinate (s, t) of the cell of each character code; the last pair is spare.
extern float tPoints[257][2];

// --- Loading ---
// Builds the 16 x 16 glyph map for texture texId and reads the picture name into it.
// 1 on success, else one of the FONT_ codes above (nothing is uploaded then).
int fontLoad(const char* name, unsigned int texId);
// A fontLoad result in words.
const char* fontLoadText(int result);
void fontMakeMap();

// --- Attributes of the next string ---
void fontSize(int size);
void fontShadow();
void fontReset();  // every attribute back to its default

// --- Drawing ---
// Draws printf-style text with its left and bottom cell edges at (xpos, ypos), in pixels from
// the viewport's bottom-left corner. Escapes: \c(R G B), \a(R G B A) set the colour (0 to
// 255), \b+ \b- bold, \i+ \i- italic. The text is cut at 1023 characters.
void fontDrawString(int xpos, int ypos, const char* s, ...) __attribute__((format(printf, 3, 4)));
