// The centred message line and the loading screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "font/gltexfont.h"
#include "font/gltexfontcolor.h"
#include "extern/platform.h"
#include "font/kovafont.h"
#include "fontfixture.h"

namespace {

// The glyphs drawn in the text colour, leaving out shadow copies.
std::vector<DrawnGlyph> withoutShadows(const std::vector<DrawnGlyph>& glyphs) {
  std::vector<DrawnGlyph> out;
  for (const DrawnGlyph& g : glyphs)
    if (g.r == 1 && g.g == 1 && g.b == 1) out.push_back(g);
  return out;
}

}  // namespace

// The screens of the game, in an 800 x 600 window.
TEST_F(FontTest, PrintCenterCentresWhiteTextWhateverColourWasSet) {
  struct Case {
    const char* text;
    int y;
    float scale;
    float x;
  } cases[] = {
      {"Loading level", 292, 12, 322},
      {"press space to start", 141, 18, 220},
      {"Good Job ! ( press Space )", 141, 20, 140},
      {"Odd", 10, 12.5f, 381},  // (800 - 37.5) / 2 = 381.25: position and size truncate
  };
  for (const Case& c : cases) {
    auto glyphs = drawnGlyphs([&] {
      fontColor(1, 0, 0);
      kovaGlPrintCenter(800.0f, c.y, c.text, 1, c.scale);
    });
    int cell = static_cast<int>(c.scale);
    ASSERT_EQ(glyphs.size(), std::string(c.text).size()) << c.text;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_FLOAT_EQ(glyphs[i].x[0], c.x + cell * i) << c.text << " " << i;
      EXPECT_FLOAT_EQ(glyphs[i].y[0], c.y) << c.text;
      EXPECT_FLOAT_EQ(glyphs[i].x[1] - glyphs[i].x[0], cell) << c.text;
      EXPECT_FLOAT_EQ(glyphs[i].g, 1) << c.text << ": always white";
      EXPECT_EQ(glyphs[i].code, static_cast<unsigned char>(c.text[i]));
    }
  }
}

TEST_F(FontTest, PrintCenterKeepsTheCallersShadowAndDrawsPercentSignsAsText) {
  auto glyphs = drawnGlyphs([] {
    fontShadow();
    fontShadowColor(0, 0, 0);
    kovaGlPrintCenter(800.0f, 282, "Level %d %s", 1, 36.0f);
  });
  const std::string text = "Level %d %s";
  ASSERT_EQ(glyphs.size(), 2 * text.size());
  EXPECT_FLOAT_EQ(glyphs[0].r, 0) << "shadow first";
  EXPECT_FLOAT_EQ(glyphs[0].x[0], glyphs[1].x[0] + 1);
  EXPECT_FLOAT_EQ(glyphs[0].y[0], glyphs[1].y[0] + 1);
  std::vector<DrawnGlyph> white = withoutShadows(glyphs);
  ASSERT_EQ(white.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(white[i].code, static_cast<unsigned char>(text[i])) << i;
  EXPECT_FLOAT_EQ(white[0].x[0], (800 - 11 * 36) / 2);
}

// (800 - 100 * 36) / 2 = -1400: cell k starts at -1400 + 36 k, so cell 38 is cut by the left
// edge, cells 39 to 61 are whole and the pen stops after cell 61 (at 832, beyond 800).
TEST_F(FontTest, TitleWiderThanTheWindowShowsItsMiddleFromTheLeftEdge) {
  std::string title;
  for (int i = 0; i < 100; ++i) title += static_cast<char>('A' + i % 26);
  auto prims = captureFeedback([&] { kovaGlPrintCenter(800.0f, 282, title.c_str(), 1, 36.0f); });
  float minX = 1e9f, maxX = -1e9f;
  for (const FeedbackPrimitive& p : prims)
    for (const FeedbackVertex& v : p.vertices) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
    }
  EXPECT_NEAR(minX, 0, 1e-3);
  EXPECT_NEAR(maxX, 800, 1e-3);
  // Glyph 39 is the first to start inside the window (at 4), glyph 61 the last (at 796, cut
  // by the right edge): read their cells at their bottom-left corners.
  int firstCode = -1, lastCode = -1;
  for (const FeedbackPrimitive& p : prims) {
    float left = 1e9f;
    for (const FeedbackVertex& v : p.vertices) left = std::min(left, v.x);
    for (const FeedbackVertex& v : p.vertices) {
      if (std::fabs(v.x - left) > 1e-3 || std::fabs(v.y - 282) > 1e-3) continue;
      int code = (15 - static_cast<int>(std::lround(v.t * 16))) * 16 + static_cast<int>(std::lround(v.s * 16));
      if (std::fabs(left - 4) < 1e-3) firstCode = code;
      if (std::fabs(left - 796) < 1e-3) lastCode = code;
    }
  }
  EXPECT_EQ(firstCode, title[39]);
  EXPECT_EQ(lastCode, title[61]);
}

// The screen is cleared (colour and depth), the line drawn, and the buffers swapped once.
TEST_F(FontTest, PrintLoadingClearsDrawsAndShowsTheLineAtOnce) {
  auto load = [] { kovaGlPrintLoading(800.0f, (600 - 16) / 2, "Loading font", static_cast<int>(kFontTex), 1, 12.0f); };
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(0.25);
  glClearColor(0, 0.5f, 0, 1);
  platformScriptBegin(0.01);
  int frames = platformScriptFrames();
  load();
  EXPECT_EQ(platformScriptFrames(), frames + 1);
  platformScriptEnd();
  float depth = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3);
  unsigned char rgb[3];
  glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  EXPECT_EQ(rgb[1], 128);

  auto glyphs = drawnGlyphs(load);  // feedback mode ignores the clear
  ASSERT_EQ(glyphs.size(), 12u);
  EXPECT_FLOAT_EQ(glyphs[0].x[0], (800 - 12 * 12) / 2);
  EXPECT_FLOAT_EQ(glyphs[0].y[0], 292);
  EXPECT_EQ(glyphs[0].code, 'L');
}
