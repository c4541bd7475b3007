// fonttex.cpp -- the font picture (256 glyphs in a 16 x 16 grid), the title picture and the
// desktop icon, drawn with FreeType.
#include "makedata.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

static const char* FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

// A coverage mask (0..1), rows top first, as FreeType hands them out.
struct Coverage {
  int width = 0, height = 0;
  std::vector<float> a;
  Coverage(int w, int h) : width(w), height(h), a(size_t(w) * h, 0.0f) {}
  float get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return a[size_t(y) * width + x];
  }
};

static FT_Library ftLib;

static FT_Face openFace(const char* file) {
  if (!ftLib && FT_Init_FreeType(&ftLib)) {
    fprintf(stderr, "kova-makedata: FreeType does not start\n");
    exit(1);
  }
  std::string path = std::string(FONT_DIR) + file;
  FT_Face face;
  if (FT_New_Face(ftLib, path.c_str(), 0, &face)) {
    fprintf(stderr, "kova-makedata: cannot open the font %s (package fonts-dejavu-core)\n", path.c_str());
    exit(1);
  }
  return face;
}

// Adds glyph code's coverage into cov with its pen origin at (penX, baseline), y down.
static void blitGlyph(FT_Face face, unsigned long code, Coverage& cov, int penX, int baseline, int clipX0,
                      int clipY0, int clipX1, int clipY1) {
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return;
  FT_GlyphSlot g = face->glyph;
  for (unsigned row = 0; row < g->bitmap.rows; row++)
    for (unsigned col = 0; col < g->bitmap.width; col++) {
      int x = penX + g->bitmap_left + int(col);
      int y = baseline - g->bitmap_top + int(row);
      if (x < clipX0 || y < clipY0 || x >= clipX1 || y >= clipY1) continue;
      float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
      float& dst = cov.a[size_t(y) * cov.width + x];
      dst = std::max(dst, v);
    }
}

// The glyph's advance in pixels under the face's current size and transform.
static int glyphAdvance(FT_Face face, unsigned long code) {
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) return 0;
  return int(face->glyph->advance.x >> 6);
}

void mdMakeFont() {
  const int cell = 32, side = cell * 16;
  FT_Face face = openFace("DejaVuSansMono-Bold.ttf");
  FT_Set_Pixel_Sizes(face, 0, 25);
  // Square cells: widen the narrow monospaced letters so text does not look gappy.
  FT_Matrix widen = {FT_Fixed(1.45 * 65536), 0, 0, 0x10000};
  FT_Set_Transform(face, &widen, nullptr);
  Coverage cov(side, side);
  for (int code = 32; code < 256; code++) {
    if (code >= 127 && code < 160) continue;  // control codes stay blank
    int col = code % 16, row = code / 16;
    int x0 = col * cell, y0 = row * cell;
    int adv = glyphAdvance(face, code);
    int pen = x0 + (cell - adv) / 2;
    blitGlyph(face, code, cov, pen, y0 + cell - 8, x0 + 1, y0 + 1, x0 + cell - 1, y0 + cell - 1);
  }
  FT_Done_Face(face);
  // White glyphs; the coverage goes into alpha, so the drawing colour tints the text.
  MdImage img(side, side, 4);
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      float* p = img.at(x, side - 1 - y);  // the picture's top row is the file's last
      p[0] = p[1] = p[2] = 1.0f;
      p[3] = cov.get(x, y);
    }
  mdWriteTga("textures/font.tga", img);
}

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
static float mixf(float a, float b, float t) { return a + (b - a) * t; }

// A dusk valley: sky, stars, moon, two mountain ridges and a tower, then the name on top.
void mdMakeTitle() {
  const int W = 1024, H = 512;
  MdImage img(W, H, 3);
  MdRandom rnd(0x7117e);
  std::vector<float> ridgeFar(W), ridgeNear(W);
  for (int x = 0; x < W; x++) {
    ridgeFar[x] = 170 + 110 * mdFractal(x / 180.0f, 3.5f, 5, 11);
    ridgeNear[x] = 90 + 90 * mdFractal(x / 120.0f, 8.25f, 5, 23);
  }
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      float* p = img.at(x, y);
      float h = float(y) / H;  // 0 at the bottom
      float r = mixf(0.95f, 0.08f, std::pow(h, 0.6f)), g = mixf(0.45f, 0.06f, std::pow(h, 0.5f)),
            b = mixf(0.25f, 0.22f, h);
      float cloud = mdFractal(x / 160.0f, y / 40.0f, 5, 5);
      float c = clamp01((cloud - 0.55f) * 3.0f) * clamp01((h - 0.3f) * 3.0f) * 0.35f;
      r = mixf(r, 0.55f, c), g = mixf(g, 0.35f, c), b = mixf(b, 0.45f, c);
      float mx = x - 780.0f, my = y - 400.0f, md = std::sqrt(mx * mx + my * my);
      if (md < 46) {
        float crater = mdFractal(x / 12.0f, y / 12.0f, 3, 9) * 0.25f;
        r = g = 0.95f - crater;
        b = 0.85f - crater;
      } else {
        float glow = std::exp(-(md - 46) / 40.0f) * 0.35f;
        r += glow, g += glow * 0.9f, b += glow * 0.7f;
      }
      if (y < ridgeFar[x]) {
        float d = (ridgeFar[x] - y) / 120.0f;
        r = mixf(0.25f, 0.10f, clamp01(d)), g = mixf(0.14f, 0.06f, clamp01(d)), b = mixf(0.22f, 0.12f, clamp01(d));
      }
      if (y < ridgeNear[x]) {
        float n = mdFractal(x / 20.0f, y / 20.0f, 3, 77) * 0.05f;
        r = 0.05f + n, g = 0.03f + n, b = 0.06f + n;
      }
      p[0] = clamp01(r), p[1] = clamp01(g), p[2] = clamp01(b);
    }
  for (int i = 0; i < 260; i++) {  // stars above the ridges
    int x = int(rnd.range(0, W)), y = int(rnd.range(280, H));
    if (y < ridgeFar[x] + 10) continue;
    float v = rnd.range(0.4f, 1.0f);
    float* p = img.at(x, y);
    p[0] = std::max(p[0], v), p[1] = std::max(p[1], v), p[2] = std::max(p[2], v * 0.9f + 0.1f);
  }
  // A watchtower on the near ridge, with one lit window.
  int tx = 80, base = int(ridgeNear[tx]) - 5;
  for (int y = base; y < base + 170 && y < H; y++)
    for (int x = tx - 22; x <= tx + 22; x++) {
      bool merlon = y > base + 150 && ((x - tx + 22) / 9) % 2 == 1;
      if (merlon) continue;
      float* p = img.at(x, y);
      bool window = x > tx - 5 && x < tx + 5 && y > base + 105 && y < base + 125;
      p[0] = window ? 1.0f : 0.04f, p[1] = window ? 0.75f : 0.03f, p[2] = window ? 0.3f : 0.05f;
    }

  // The name: gold letters with a dark rim and a warm glow.
  Coverage text(W, H);
  FT_Face face = openFace("DejaVuSerif-Bold.ttf");
  FT_Set_Pixel_Sizes(face, 0, 190);
  const char* name = "KOVA";
  int width = 0;
  for (const char* c = name; *c; c++) width += glyphAdvance(face, (unsigned char)*c) + 12;
  int pen = (W - width) / 2, baseline = 235;
  for (const char* c = name; *c; c++) {
    blitGlyph(face, (unsigned char)*c, text, pen, baseline, 0, 0, W, H);
    pen += glyphAdvance(face, (unsigned char)*c) + 12;
  }
  Coverage sub(W, H);
  FT_Set_Pixel_Sizes(face, 0, 30);
  const char* tag = "THE SIEGE OF THE THREE HALLS";
  width = 0;
  for (const char* c = tag; *c; c++) width += glyphAdvance(face, (unsigned char)*c) + 3;
  pen = (W - width) / 2;
  for (const char* c = tag; *c; c++) {
    blitGlyph(face, (unsigned char)*c, sub, pen, 290, 0, 0, W, H);
    pen += glyphAdvance(face, (unsigned char)*c) + 3;
  }
  FT_Done_Face(face);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      float rim = 0, glow = 0;
      for (int dy = -4; dy <= 4; dy += 2)
        for (int dx = -4; dx <= 4; dx += 2) rim = std::max(rim, text.get(x + dx, y + dy));
      for (int dy = -12; dy <= 12; dy += 4)
        for (int dx = -12; dx <= 12; dx += 4) glow += text.get(x + dx, y + dy);
      glow /= 49.0f;
      float* p = img.at(x, H - 1 - y);
      p[0] = clamp01(p[0] + glow * 0.8f), p[1] = clamp01(p[1] + glow * 0.45f), p[2] = clamp01(p[2] + glow * 0.1f);
      float t = float(y - (235 - 140)) / 150.0f;  // 0 at the letters' top
      float gr = mixf(1.0f, 0.85f, t), gg = mixf(0.92f, 0.45f, t), gb = mixf(0.55f, 0.08f, t);
      for (int k = 0; k < 3; k++) p[k] = mixf(p[k], 0.08f, rim * 0.9f);
      float a = text.get(x, y);
      p[0] = mixf(p[0], gr, a), p[1] = mixf(p[1], gg, a), p[2] = mixf(p[2], gb, a);
      float s = sub.get(x, y), srim = std::max(sub.get(x + 2, y + 2), sub.get(x + 1, y + 1));
      for (int k = 0; k < 3; k++) p[k] = mixf(p[k], 0.0f, srim * 0.8f);
      p[0] = mixf(p[0], 0.95f, s), p[1] = mixf(p[1], 0.88f, s), p[2] = mixf(p[2], 0.75f, s);
    }
  // A dark band below the name for the game's help lines (drawn at 190 and 210 of a
  // 600-pixel window, 162 to 191 of this picture's rows from the bottom), soft at its edges.
  const float bandLow = 154, bandHigh = 200, edge = 6;
  for (int y = 0; y < H; y++) {
    float inside = clamp01(std::min(y - bandLow, bandHigh - y) / edge);
    if (inside <= 0) continue;
    for (int x = 0; x < W; x++) {
      float* p = img.at(x, y);
      for (int k = 0; k < 3; k++) p[k] = mixf(p[k], p[k] * 0.25f, inside * 0.9f);
    }
  }
  mdWriteTga("textures/title_tex.tga", img);
}

// The desktop icon: the title's gold K on a dusk disc with its moon, transparent around.
MdImage mdDrawIcon(int side) {
  Coverage letter(side, side);
  FT_Face face = openFace("DejaVuSerif-Bold.ttf");
  FT_Set_Pixel_Sizes(face, 0, side * 7 / 10);
  const int pen = (side - glyphAdvance(face, 'K')) / 2;
  blitGlyph(face, 'K', letter, pen, side * 3 / 4, 0, 0, side, side);
  FT_Done_Face(face);
  MdImage img(side, side, 4);
  const float c = (side - 1) / 2.0f, radius = side * 0.47f;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      const float dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
      const float h = 1.0f - float(y) / side;  // 1 at the top
      float r = mixf(0.95f, 0.10f, h), g = mixf(0.45f, 0.06f, h), b = mixf(0.25f, 0.22f, h);
      const float mx = x - side * 0.72f, my = y - side * 0.26f;
      if (std::sqrt(mx * mx + my * my) < side * 0.1f) r = g = 0.95f, b = 0.85f;
      if (d > radius - side * 0.04f) r = 0.85f, g = 0.6f, b = 0.2f;  // gold ring
      float rim = 0;
      for (int oy = -2; oy <= 2; oy++)
        for (int ox = -2; ox <= 2; ox++) rim = std::max(rim, letter.get(x + ox, y + oy));
      for (float* k : {&r, &g, &b}) *k = mixf(*k, 0.06f, rim * 0.9f);
      const float a = letter.get(x, y), t = float(y) / side;
      r = mixf(r, mixf(1.0f, 0.85f, t), a), g = mixf(g, mixf(0.92f, 0.45f, t), a), b = mixf(b, mixf(0.55f, 0.08f, t), a);
      float* p = img.at(x, y);  // top row first, as PNG stores it
      p[0] = clamp01(r), p[1] = clamp01(g), p[2] = clamp01(b);
      p[3] = clamp01(radius - d + 0.5f);  // a smooth edge
    }
  return img;
}
