// fontfixture.cpp -- the font test context and feedback grouping.
#include "fontfixture.h"

#include <GL/gl.h>

#include <cmath>

#include "font/gltexfont.h"
#include "tgawriter.h"

// The 16 x 16 picture gives each cell of the 16 x 16 glyph grid exactly one texel.
std::string solidFontTga() { return makeTga(16, 16, 4, std::vector<unsigned char>(16 * 16 * 4, 255)); }

// The context must be open before fontLoad creates its texture. A skip or failed assertion leaves
// SetUp at once, but GoogleTest still runs TearDown.
void FontTest::SetUp() {
  if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
  ASSERT_TRUE(writeFile("textures/font.tga", solidFontTga()));
  ASSERT_EQ(fontLoad("textures/font.tga", kFontTex), 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void FontTest::TearDown() { closeTestContext(); }

// Needs four vertices, bottom-left first. That corner gives the cell: for 'A', s = 0.0625 is
// column 1 and t = 0.6875 is row 15 - 11 = 4, so the code is 4 * 16 + 1 = 65.
static DrawnGlyph fromVertices(const std::vector<FeedbackVertex>& v) {
  DrawnGlyph g{};
  for (int i = 0; i < 4; ++i) {
    // The font sends whole pixels; feedback hands them back through float transforms.
    g.x[i] = std::round(v[i].x);
    g.y[i] = std::round(v[i].y);
  }
  int col = static_cast<int>(std::lround(v[0].s * 16));
  int row = 15 - static_cast<int>(std::lround(v[0].t * 16));
  g.code = row * 16 + col;
  g.r = v[0].r;
  g.g = v[0].g;
  g.b = v[0].b;
  g.a = v[0].a;
  return g;
}

std::vector<DrawnGlyph> glyphsOf(const std::vector<FeedbackPrimitive>& prims) {
  std::vector<DrawnGlyph> out;
  for (size_t i = 0; i < prims.size(); ++i) {
    const std::vector<FeedbackVertex>& v = prims[i].vertices;
    if (prims[i].token != GL_POLYGON_TOKEN) continue;
    if (v.size() == 4) {
      out.push_back(fromVertices(v));
    } else if (v.size() == 3 && i + 1 < prims.size() && prims[i + 1].vertices.size() == 3) {
      // A quad split as (0 1 3) (1 2 3) or (0 1 2) (0 2 3): rebuild its four corners.
      const std::vector<FeedbackVertex>& w = prims[i + 1].vertices;
      std::vector<FeedbackVertex> quad = {v[0], v[1], w[1], v[2]};
      // Only the second split repeats corner 0 at the start of both triangles.
      if (w[0].x == v[0].x && w[0].y == v[0].y) quad = {v[0], v[1], v[2], w[2]};
      out.push_back(fromVertices(quad));
      // The second triangle is already used up, so the loop must step over it.
      ++i;
    }
  }
  return out;
}
