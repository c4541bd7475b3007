// Drawing strings: cell positions, newlines, tabs, escapes, bold, italic, shadow, clipping, reset.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/gltexfont.h"
#include "font/gltexfontcolor.h"
#include "fontfixture.h"

namespace {

// Returns the character codes in drawing order, so a whole string is checked by comparing one
// vector with codesOf(text).
std::vector<int> codesOf(const std::vector<DrawnGlyph>& glyphs) {
  std::vector<int> codes;
  for (const DrawnGlyph& g : glyphs) codes.push_back(g.code);
  return codes;
}

// The cast to unsigned char keeps codes above 127 positive where char is signed, so they match the
// 0..255 codes rebuilt from texture cells.
std::vector<int> codesOf(const std::string& text) {
  std::vector<int> codes;
  for (char c : text) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}

// The box comes back as x, y, width, height in window pixels, with y at the bottom edge.
std::vector<int> scissorBox() {
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  return {box[0], box[1], box[2], box[3]};
}

// Bottom-left corner of glyph i, as (x, y).
std::vector<float> at(const DrawnGlyph& g) { return {g.x[0], g.y[0]}; }

}  // namespace

// The escape takes up no cell: "Dash " fills cells 0 to 4, so the formatted 7 starts at 5 x 12 =
// 60. The five glyphs before the escape must keep the default white.
TEST_F(FontTest, DashLineDrawsTheNumberInRedInTheSixthCell) {
  auto glyphs = drawnGlyphs([] { fontDrawString(0, 10, "Dash \\c(255 20 20)%i", 7); });
  ASSERT_EQ(glyphs.size(), 6u);
  EXPECT_EQ(codesOf(glyphs), codesOf("Dash 7"));
  for (int i = 0; i < 6; ++i) {
    const DrawnGlyph& g = glyphs[i];
    EXPECT_EQ(at(g), (std::vector<float>{12.0f * i, 10})) << i;
    EXPECT_FLOAT_EQ(g.x[2], 12.0f * i + 12) << i;
    EXPECT_FLOAT_EQ(g.y[2], 22) << i;
    bool red = i == 5;
    EXPECT_FLOAT_EQ(g.r, 1) << i;
    EXPECT_NEAR(g.g, red ? 20 / 255.0f : 1, 1e-5) << i;
    EXPECT_NEAR(g.b, red ? 20 / 255.0f : 1, 1e-5) << i;
    EXPECT_FLOAT_EQ(g.a, 1) << i;
  }
}

// With the default 12-pixel cell the second line sits at 200 - 12 = 188, which is also the bottom
// of the box. The expected height is 2 lines x 12 = 24. The width is 60 = 5 x 12, one cell for
// each character of the text with the newline counted, not the width of the longer line.
TEST_F(FontTest, NewlineStartsTheNextLineOneCellLowerAtTheLeftEdge) {
  auto glyphs = drawnGlyphs([] { fontDrawString(100, 200, "ab\ncd"); });
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(codesOf(glyphs), codesOf("abcd"));
  EXPECT_EQ(at(glyphs[0]), (std::vector<float>{100, 200}));
  EXPECT_EQ(at(glyphs[1]), (std::vector<float>{112, 200}));
  EXPECT_EQ(at(glyphs[2]), (std::vector<float>{100, 188}));
  EXPECT_EQ(at(glyphs[3]), (std::vector<float>{112, 188}));
  EXPECT_EQ(scissorBox(), (std::vector<int>{100, 188, 60, 24}));
}

// A tab moves the pen four cells and then one more; the box widens by four cells per tab.
TEST_F(FontTest, TabsAdvanceFiveCellsAndWidenTheScissorBox) {
  // In "a\tb" the pen is at 12 after the a, and the tab adds 4 x 12 + 12, giving 72; a second tab
  // adds 60 more, giving 132. The expected widths are 3 characters x 12 x 4 = 144 for one tab and
  // 4 x 12 x 8 = 384 for two.
  struct Case {
    const char* text;
    float secondX;
    std::vector<int> box;
  } cases[] = {
      {"a\tb", 72, {0, 0, 3 * 12 * 4, 12}},
      {"a\t\tb", 132, {0, 0, 4 * 12 * 8, 12}},
  };
  for (const Case& c : cases) {
    auto glyphs = drawnGlyphs([&] { fontDrawString(0, 0, "%s", c.text); });
    ASSERT_EQ(glyphs.size(), 2u) << c.text;
    EXPECT_EQ(codesOf(glyphs), codesOf("ab"));
    EXPECT_FLOAT_EQ(glyphs[1].x[0], c.secondX) << c.text;
    EXPECT_EQ(scissorBox(), c.box) << c.text;
  }
}

// Quads in drawing order with their corners relative to (10, 10) and whether each is a shadow.
TEST_F(FontTest, ShadowAndBoldCopiesSitWhereTheyShould) {
  // Offsets are in pixels. Bold draws a second copy one pixel to the right, and a shadow under
  // bold text moves one pixel further right as well, from (1, 1) to (2, 1). The Y after \b- starts
  // at 12, so the extra copy does not widen the advance.
  struct Quad {
    float dx, dy;
    bool shadow;
  };
  struct Case {
    const char* text;
    bool shadow;
    std::vector<Quad> quads;
  } cases[] = {
      {"X", false, {{0, 0, false}}},
      {"X", true, {{1, 1, true}, {0, 0, false}}},
      {"\\b+X", false, {{0, 0, false}, {1, 0, false}}},
      {"\\b+X", true, {{2, 1, true}, {0, 0, false}, {1, 0, false}}},
      {"\\b+X\\b-Y", false, {{0, 0, false}, {1, 0, false}, {12, 0, false}}},
  };
  for (const Case& c : cases) {
    auto glyphs = drawnGlyphs([&] {
      // The colour and the shadow switch are set again for each case because drawing a string
      // returns them to their defaults.
      fontShadowColor(0, 0, 1);
      if (c.shadow) fontShadow();
      fontDrawString(10, 10, "%s", c.text);
    });
    // Must be an ASSERT: the loop below uses the glyph index on c.quads and would read past its
    // end if there were more glyphs than expected.
    ASSERT_EQ(glyphs.size(), c.quads.size()) << c.text << " shadow " << c.shadow;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Quad& q = c.quads[i];
      EXPECT_EQ(at(glyphs[i]), (std::vector<float>{10 + q.dx, 10 + q.dy})) << c.text << " quad " << i;
      EXPECT_FLOAT_EQ(glyphs[i].x[2] - glyphs[i].x[0], 12) << c.text << " quad " << i;
      // The shadow is pure blue and the text white, so red alone tells them apart, while blue is 1
      // in both.
      EXPECT_FLOAT_EQ(glyphs[i].r, q.shadow ? 0 : 1) << c.text << " quad " << i;
      EXPECT_FLOAT_EQ(glyphs[i].b, 1) << c.text << " quad " << i;
    }
  }
}

// Corners run bottom-left, bottom-right, top-right, top-left. The X keeps its bottom edge at
// 20..32 while its top edge moves to 28..40. The Y starts at 32 and is upright, so the slant adds
// nothing to the advance and ends at \i-.
TEST_F(FontTest, ItalicMovesOnlyTheTopEdgeEightPixelsRight) {
  auto glyphs = drawnGlyphs([] { fontDrawString(20, 30, "\\i+X\\i-Y"); });
  ASSERT_EQ(glyphs.size(), 2u);
  const DrawnGlyph& x = glyphs[0];
  EXPECT_EQ(std::vector<float>(x.x, x.x + 4), (std::vector<float>{20, 32, 40, 28}));
  EXPECT_EQ(std::vector<float>(x.y, x.y + 4), (std::vector<float>{30, 30, 42, 42}));
  const DrawnGlyph& y = glyphs[1];
  EXPECT_EQ(std::vector<float>(y.x, y.x + 4), (std::vector<float>{32, 44, 44, 32}));
  EXPECT_EQ(y.code, 'Y');
}

// What each text draws, glyph by glyph in consecutive cells: recognised escapes vanish, anything
// else after a backslash leaves the backslash on screen, and nothing reads past the end.
TEST_F(FontTest, EscapesVanishAndMalformedOnesAreDrawnAsText) {
  // Two rows are easy to misread. A single backslash as the last character draws nothing, though
  // "\i" without a sign is drawn in full. Numbers that are negative, signed with a plus or too
  // large for an int still make a valid colour escape, which vanishes.
  struct Case {
    const char* text;
    const char* drawn;
  } cases[] = {
      {"a\\qb", "a\\qb"},
      {"\\B+x", "\\B+x"},
      {"\\bx", "\\bx"},
      {"\\i", "\\i"},
      {"x\\", "x"},
      {"\\b+\\b-\\i+\\i-x", "x"},
      {"\\c(1 2 3)x", "x"},
      {"\\c(1 2)x", "\\c(1 2)x"},
      {"\\c(1 2 3", "\\c(1 2 3"},
      {"\\c (1 2 3)x", "\\c (1 2 3)x"},
      {"\\a(1 2 3)x", "\\a(1 2 3)x"},
      {"\\a(1 2 3 4)x", "x"},
      {"\\c(99999999999999999999 -5 +3)x", "x"},
      {"\\C(1 2 3)x", "\\C(1 2 3)x"},
  };
  for (const Case& c : cases) {
    auto glyphs = drawnGlyphs([&] { fontDrawString(0, 100, "%s", c.text); });
    EXPECT_EQ(codesOf(glyphs), codesOf(c.drawn)) << c.text;
    // Glyph i must stand in cell i, so an escape that vanishes must not leave a gap either.
    for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_FLOAT_EQ(glyphs[i].x[0], 12.0f * i) << c.text;
  }
}

// The alpha form takes four numbers: 51 / 255 = 0.2 and 102 / 255 = 0.4. The three-number form
// leaves alpha at 1. Text between the third number and the parenthesis is ignored, and tabs and
// newlines separate numbers as spaces do.
TEST_F(FontTest, ColourEscapesScaleTo255AndKeepTheFirstClosingParenthesis) {
  struct Case {
    const char* text;
    float r, g, b, a;
  } cases[] = {
      {"\\a(255 0 51 102)x", 1, 0, 0.2f, 0.4f},
      {"\\c(255 0 0 junk)x", 1, 0, 0, 1},
      {"\\c(0\t255\n0)x", 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    auto glyphs = drawnGlyphs([&] { fontDrawString(0, 100, "%s", c.text); });
    ASSERT_EQ(glyphs.size(), 1u) << c.text;
    EXPECT_EQ(glyphs[0].code, 'x');
    // The tab inside the last escape must not act as layout: if it did, the x would start further
    // right.
    EXPECT_EQ(glyphs[0].x[0], 0);
    EXPECT_NEAR(glyphs[0].r, c.r, 1e-5) << c.text;
    EXPECT_NEAR(glyphs[0].g, c.g, 1e-5) << c.text;
    EXPECT_NEAR(glyphs[0].b, c.b, 1e-5) << c.text;
    EXPECT_NEAR(glyphs[0].a, c.a, 1e-5) << c.text;
  }
}

TEST_F(FontTest, EveryAttributeIsBackToItsDefaultAfterAString) {
  // These settings differ from the defaults, and the string turns bold and italic on without
  // turning them off, so the values checked below can only come from the reset at the end of
  // fontDrawString.
  fontSize(30);
  fontColorA(0.1f, 0.2f, 0.3f, 0.4f);
  fontShadowColor(0, 0, 0);
  fontShadow();
  fontDrawString(0, 0, "\\b+\\i+\\c(1 2 3)x");
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.shadow, 0);
  EXPECT_EQ(font.bold, 0);
  EXPECT_EQ(font.italic, 0);
  EXPECT_EQ(font.gradient, 0);
  EXPECT_EQ(font.region, 0);
  EXPECT_EQ(std::vector<float>(font.fgColor, font.fgColor + 4), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(std::vector<float>(font.bgColor, font.bgColor + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(std::vector<float>(font.gdColor, font.gdColor + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));

  // The same reset seen from outside: one quad means neither shadow nor bold, the upright 12-pixel
  // corners mean default size and no italic, and full green means the text colour is white again.
  auto glyphs = drawnGlyphs([] { fontDrawString(0, 0, "y"); });
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(std::vector<float>(glyphs[0].x, glyphs[0].x + 4), (std::vector<float>{0, 12, 12, 0}));
  EXPECT_FLOAT_EQ(glyphs[0].g, 1);
}

// The viewport reaches from -1000 to 800 in the window, so glyphs the walk sends past its
// right edge would still show in feedback: only the walk's own stop can leave them out.
TEST_F(FontTest, PassingTheViewportsRightEdgeEndsTheString) {
  // The walk stops once the pen is past 800 = -1000 + 1800, and a pen at exactly 800 still draws.
  // From 790 the a is drawn, the pen moves to 802 and the string ends there: the newline is not
  // reached, so cd is lost although it would start back at 790.
  struct Case {
    int x;
    const char* text;
    const char* drawn;
  } cases[] = {
      {801, "abc", ""},
      {800, "abc", "a"},
      {790, "ab\ncd", "a"},
      {780, "ab\ncd", "ab"},
      {770, "abcd", "abc"},
  };
  for (const Case& c : cases) {
    glViewport(-1000, 0, 1800, 600);
    auto glyphs = drawnGlyphs([&] { fontDrawString(c.x, 100, "%s", c.text); });
    glViewport(0, 0, 800, 600);
    EXPECT_EQ(codesOf(glyphs), codesOf(c.drawn)) << c.x << " " << c.text;
    if (!glyphs.empty()) {
      // Feedback reports window coordinates, so the viewport's origin of -1000 is added to the x
      // passed in: 790 comes back as -210.
      EXPECT_FLOAT_EQ(glyphs[0].x[0], c.x - 1000.0f);
    }
  }
}

// With one-pixel cells in a 2000-pixel viewport a whole 1023-character line fits.
TEST_F(FontTest, FormattedTextIsCutAt1023Characters) {
  glViewport(0, 0, 2000, 600);
  std::string longText(2000, 'x');
  auto glyphs = drawnGlyphs([&] {
    // The size has to be set inside each capture, since the previous string put it back to 12.
    fontSize(1);
    fontDrawString(0, 100, "%s", longText.c_str());
  });
  EXPECT_EQ(glyphs.size(), 1023u);
  EXPECT_EQ(scissorBox(), (std::vector<int>{0, 100, 1023, 1}));

  // A colour escape cut by the limit has no closing parenthesis left: it is drawn as text.
  std::string cutEscape = std::string(1020, 'x') + "\\c(255 0 0)y";
  glyphs = drawnGlyphs([&] {
    fontSize(1);
    fontDrawString(0, 100, "%s", cutEscape.c_str());
  });
  glViewport(0, 0, 800, 600);
  ASSERT_EQ(glyphs.size(), 1023u);
  // 1020 letters and the three characters "\c(" make 1023, so the numbers, the parenthesis and the
  // y are all cut off. Full green in the last glyph shows that no colour was applied, as the
  // complete escape would have set green to 0.
  EXPECT_EQ(glyphs[1020].code, '\\');
  EXPECT_EQ(glyphs[1022].code, '(');
  EXPECT_FLOAT_EQ(glyphs[1022].g, 1);
}

// A lone glyph's box is its own cell: the shadow's column and row beyond it are cut off.
// The box is left in place after the string.
TEST_F(FontTest, ScissorBoxCutsTheShadowBeyondTheCell) {
  // This test draws into the real framebuffer, not in feedback mode, because scissoring shows only
  // in pixels. Red marks the shadow and blue the glyph on the black that SetUp cleared to.
  fontShadow();
  fontShadowColor(1, 0, 0);
  fontColor(0, 0, 1);
  fontDrawString(100, 100, "X");
  glFinish();
  EXPECT_EQ(scissorBox(), (std::vector<int>{100, 100, 12, 12}));
  // Only the box stays behind; the scissor test itself is off again, so later drawing is not
  // clipped.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // The shadow covers 101..112 both ways and the box 100..111, so column 112 and row 112 are the
  // parts cut off. At (111, 111) both quads overlap, and red must be 0 because the glyph is drawn
  // last.
  struct Pixel {
    int x, y;
    unsigned char r, b;
  } pixels[] = {
      {100, 100, 0, 255},  // glyph
      {111, 111, 0, 255},  // glyph over the shadow
      {112, 105, 0, 0},    // shadow column right of the cell: cut
      {105, 112, 0, 0},    // shadow row above the cell: cut
      {99, 100, 0, 0},
  };
  for (const Pixel& p : pixels) {
    unsigned char rgb[3];
    glReadPixels(p.x, p.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    EXPECT_EQ(rgb[0], p.r) << p.x << "," << p.y;
    EXPECT_EQ(rgb[2], p.b) << p.x << "," << p.y;
  }
}

TEST_F(FontTest, GlStateTheCallerSetIsPutBack) {
  // The two rows hold opposite values for every switch, so leaving a switch at one fixed value
  // fails in one of them. Neither row uses GL_MODELVIEW as the matrix mode, so ending there would
  // be noticed too.
  struct State {
    bool texture, depth, lighting, scissor, blend;
    GLenum src, dst, polygon, matrixMode;
  } states[] = {
      {false, true, true, false, false, GL_ONE, GL_ZERO, GL_LINE, GL_TEXTURE},
      {true, false, false, true, true, GL_ONE, GL_ONE, GL_FILL, GL_PROJECTION},
  };
  auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  for (const State& st : states) {
    set(GL_TEXTURE_2D, st.texture);
    set(GL_DEPTH_TEST, st.depth);
    set(GL_LIGHTING, st.lighting);
    set(GL_SCISSOR_TEST, st.scissor);
    set(GL_BLEND, st.blend);
    glBlendFunc(st.src, st.dst);
    glPolygonMode(GL_FRONT_AND_BACK, st.polygon);
    // Each stack gets its own translation, x for projection and y for modelview, so a lost or
    // exchanged matrix shows up. The matrix mode under test is set last because these loads change
    // it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0.5f, 0);
    glMatrixMode(st.matrixMode);

    auto prims = captureFeedback([] { fontDrawString(0, 0, "ab"); });
    ASSERT_FALSE(prims.empty());
    // Quads drawn in line mode would come back as line tokens instead of polygons.
    EXPECT_EQ(prims[0].token, GL_POLYGON_TOKEN) << "glyphs are filled even in line mode";

    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), st.texture);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), st.depth);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), st.lighting);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), st.scissor);
    EXPECT_EQ(glIsEnabled(GL_BLEND), st.blend);
    // Two elements are needed because GL_POLYGON_MODE returns the front and the back mode.
    GLint value[2];
    glGetIntegerv(GL_BLEND_SRC, value);
    EXPECT_EQ(value[0], static_cast<GLint>(st.src));
    glGetIntegerv(GL_BLEND_DST, value);
    EXPECT_EQ(value[0], static_cast<GLint>(st.dst));
    glGetIntegerv(GL_POLYGON_MODE, value);
    EXPECT_EQ(value[0], static_cast<GLint>(st.polygon));
    EXPECT_EQ(value[1], static_cast<GLint>(st.polygon));
    glGetIntegerv(GL_MATRIX_MODE, value);
    EXPECT_EQ(value[0], static_cast<GLint>(st.matrixMode));
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // Matrices are stored by column, so elements 12 and 13 are the x and y translation. Element 0
    // is the x scale, which would not be 1 if a pixel projection were left in place.
    EXPECT_FLOAT_EQ(m[12], 0.25f);
    EXPECT_FLOAT_EQ(m[0], 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[13], 0.5f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}
