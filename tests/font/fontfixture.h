// fontfixture.h -- a GL context with a font loaded, and glyphs read back from feedback mode.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glcontext.h"
#include "testfiles.h"

// One quad the font sent, corners in its drawing order (bottom-left, bottom-right, top-right,
// top-left), with the character code its texture cell belongs to.
struct DrawnGlyph {
  int code;
  float x[4], y[4];
  float r, g, b, a;
};

// Groups the feedback polygons into glyph quads (the renderer may send a quad as two triangles).
std::vector<DrawnGlyph> glyphsOf(const std::vector<FeedbackPrimitive>& prims);

// A 16 x 16 picture whose every pixel is opaque white, so glyphs fill their cells.
std::string solidFontTga();

constexpr unsigned int kFontTex = 5;

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempDir dir;
};

template <typename Draw>
std::vector<DrawnGlyph> drawnGlyphs(Draw draw) {
  return glyphsOf(captureFeedback(draw));
}
