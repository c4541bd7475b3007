// Loading the font picture: accepted layouts, the result codes of bad files, the glyph map.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "font/gltexfont.h"
#include "font/gltexfonttga.h"
#include "glcontext.h"
#include "testfiles.h"
#include "tgawriter.h"

namespace {

// Opens a context but loads no font, so each test makes its own fontLoad call and sees its result
// code.
class FontLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(64, 64)) GTEST_SKIP() << "no display";
  }
  void TearDown() override { closeTestContext(); }
  TempDir dir;
};

// An 18-byte header with the given fields and room for width x height pixels of bits.
std::string tga(int type, int colorMap, int width, int height, int bits, int descriptor = 0) {
  // Fields not set here stay 0, including the image ID length in byte 0. Sizes are stored low byte
  // first: 1024 becomes 0, 4.
  std::string out(18, '\0');
  out[1] = static_cast<char>(colorMap);
  out[2] = static_cast<char>(type);
  out[12] = static_cast<char>(width & 0xff);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xff);
  out[15] = static_cast<char>(height >> 8);
  out[16] = static_cast<char>(bits);
  out[17] = static_cast<char>(descriptor);
  // Depths below 8 bits still get one byte per pixel. The filler value does not matter to the
  // tests that use it.
  out.append(static_cast<size_t>(width) * height * (bits / 8 ? bits / 8 : 1), '\x7f');
  return out;
}

struct Level0 {
  int width = 0, height = 0, internalFormat = 0;
  std::vector<unsigned char> pixels;
};

// Leaves the texture bound, which callers rely on when they query its parameters afterwards. The
// channel count must match the format, since it alone sizes the buffer that OpenGL writes into.
Level0 readLevel0(unsigned int id, GLenum format, int channels) {
  Level0 level;
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &level.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &level.height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.internalFormat);
  level.pixels.resize(static_cast<size_t>(level.width) * level.height * channels);
  // With the default alignment of 4, a row of two RGB pixels would be padded from 6 to 8 bytes and
  // overrun the 12-byte buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!level.pixels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, level.pixels.data());
  return level;
}

// 2 x 2, 32 bits, B G R A in file order: pixel k holds 4k+1 .. 4k+4.
const std::vector<unsigned char> kBgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

// The first pixel is stored as B 1, G 2, R 3, A 4 and must come back as 3, 2, 1, 4. Rows keep
// their file order because this picture has its origin at the bottom.
TEST_F(FontLoad, TrueColourLoadsAsRgbaWithRedAndBlueExchangedAndFileRowsInOrder) {
  ASSERT_TRUE(writeFile("font32.tga", makeTga(2, 2, 4, kBgra)));
  ASSERT_EQ(fontLoad("font32.tga", 7), 1);
  EXPECT_EQ(texFormat, static_cast<unsigned int>(GL_RGBA));
  Level0 level = readLevel0(7, GL_RGBA, 4);
  EXPECT_EQ(level.internalFormat, GL_RGBA);
  std::vector<unsigned char> expected = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16};
  EXPECT_EQ(level.pixels, expected);

  GLint value = 0;
  // These queries read texture 7, which readLevel0 left bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
  EXPECT_EQ(value, GL_REPEAT);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_MODULATE);
}

TEST_F(FontLoad, FullSizeFontPictureLoads) {
  ASSERT_TRUE(writeFile("font.tga", makeTga(256, 256, 4, std::vector<unsigned char>(256 * 256 * 4, 200))));
  EXPECT_EQ(fontLoad("font.tga", 3), 1);
  Level0 level = readLevel0(3, GL_RGBA, 4);
  EXPECT_EQ(level.width, 256);
  EXPECT_EQ(level.height, 256);
}

// Two pixels make a 6-byte row, not a multiple of 4, so an upload that expected padded rows would
// garble the second row.
TEST_F(FontLoad, TwentyFourBitsLoadAsRgb) {
  std::vector<unsigned char> bgr = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  ASSERT_TRUE(writeFile("font24.tga", makeTga(2, 2, 3, bgr)));
  ASSERT_EQ(fontLoad("font24.tga", 4), 1);
  EXPECT_EQ(texFormat, static_cast<unsigned int>(GL_RGB));
  Level0 level = readLevel0(4, GL_RGB, 3);
  EXPECT_EQ(level.internalFormat, GL_RGB);
  std::vector<unsigned char> expected = {30, 20, 10, 60, 50, 40, 90, 80, 70, 120, 110, 100};
  EXPECT_EQ(level.pixels, expected);
}

// The bits alone decide the layout: a grey picture declared true-colour is still a mask.
TEST_F(FontLoad, EightBitsLoadAsAlphaWhateverTheDeclaredType) {
  std::vector<unsigned char> grey(128 * 64);
  // The values wrap at 256. Each row starts 128 away from the one before (128 * 7 = 896 = 3 * 256
  // + 128), so a shifted or swapped row changes the result.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i * 7);
  for (int type : {3, 2}) {
    std::string bytes = makeTga(128, 64, 1, grey);
    // Byte 2 is the image type: 3 is grey and 2 is true-colour. The pixel data stays the same for
    // both.
    bytes[2] = static_cast<char>(type);
    ASSERT_TRUE(writeFile("grey.tga", bytes));
    ASSERT_EQ(fontLoad("grey.tga", 6), 1) << "type " << type;
    EXPECT_EQ(texFormat, static_cast<unsigned int>(GL_ALPHA));
    Level0 level = readLevel0(6, GL_ALPHA, 1);
    EXPECT_EQ(level.internalFormat, GL_ALPHA);
    EXPECT_EQ(level.pixels, grey) << "type " << type;
  }
}

// Editors may write an image ID or store the top row first; the glyph grid must still come
// out the way the picture looks.
TEST_F(FontLoad, ImageIdIsSkippedAndTopLeftOriginIsTurnedBottomUp) {
  std::string withId = makeTga(2, 2, 4, kBgra);
  // Byte 0 holds the ID length, and the ID sits between the 18-byte header and the pixels. If it
  // were not skipped, all pixel bytes would be read three places early.
  withId[0] = 3;
  withId.insert(18, "ID!");
  ASSERT_TRUE(writeFile("id.tga", withId));
  ASSERT_EQ(fontLoad("id.tga", 8), 1);
  std::vector<unsigned char> bottomUp = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16};
  EXPECT_EQ(readLevel0(8, GL_RGBA, 4).pixels, bottomUp);

  ASSERT_TRUE(writeFile("top.tga", makeTga(2, 2, 4, kBgra, true)));
  ASSERT_EQ(fontLoad("top.tga", 9), 1);
  // The second row of the file, bytes 9 to 16, is the bottom of the picture and so comes first in
  // the texture.
  std::vector<unsigned char> turned = {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8};
  EXPECT_EQ(readLevel0(9, GL_RGBA, 4).pixels, turned);
}

// Two rows fix the order of the checks when a file has several faults: type before size, and size
// before bits.
TEST_F(FontLoad, BadFilesGiveTheirCodeAndLeaveTheTextureUntouched) {
  std::string cutInPixels = tga(2, 0, 16, 16, 32);
  // One byte short of the 18 + 1024 bytes that a complete file needs.
  cutInPixels.resize(18 + 16 * 16 * 4 - 1);
  std::string longId = tga(2, 0, 2, 2, 32);
  // Claims a 200-byte ID although only 16 bytes follow the header.
  longId[0] = static_cast<char>(200);
  struct Case {
    const char* what;
    std::string bytes;  // empty name: no file at all
    int expected;
  } cases[] = {
      {"missing file", "", FONT_FILE_NOT_FOUND},
      {"run-length encoded", tga(10, 0, 16, 16, 32), FONT_BAD_IMAGE_TYPE},
      {"colour-mapped type", tga(1, 1, 16, 16, 8), FONT_BAD_IMAGE_TYPE},
      {"colour map on a true-colour picture", tga(2, 1, 16, 16, 32), FONT_BAD_IMAGE_TYPE},
      {"width 1024", tga(2, 0, 1024, 16, 32), FONT_BAD_DIMENSION},
      {"height 1", tga(2, 0, 16, 1, 32), FONT_BAD_DIMENSION},
      {"width 0", tga(2, 0, 0, 16, 32), FONT_BAD_DIMENSION},
      {"width 48", tga(2, 0, 48, 16, 32), FONT_BAD_DIMENSION},
      {"16 bits", tga(2, 0, 16, 16, 16), FONT_BAD_BITS},
      {"16 bits and 1024 wide: size first", tga(2, 0, 1024, 16, 16), FONT_BAD_DIMENSION},
      {"compressed and 1024 wide: type first", tga(10, 0, 1024, 16, 16), FONT_BAD_IMAGE_TYPE},
      {"cut one byte inside the pixels", cutInPixels, FONT_BAD_DATA},
      {"header only", tga(2, 0, 16, 16, 32).substr(0, 18), FONT_BAD_DATA},
      {"image ID running past the end", longId, FONT_BAD_DATA},
      {"shorter than the header", tga(2, 0, 16, 16, 32).substr(0, 10), FONT_BAD_DATA},
      {"empty file", std::string("\0", 0), FONT_BAD_DATA},
  };
  // A known picture in the target texture: a failed load must not replace it.
  ASSERT_TRUE(writeFile("good.tga", makeTga(2, 2, 4, kBgra)));
  // The good picture is 2 x 2, while most of the bad headers give other sizes, so a replaced
  // texture shows in the width as well as in the pixels.
  ASSERT_EQ(fontLoad("good.tga", 11), 1);
  std::vector<unsigned char> before = readLevel0(11, GL_RGBA, 4).pixels;
  for (const Case& c : cases) {
    // The expected code decides whether a file is written, not the bytes: the missing file and the
    // empty file both have an empty string here but must give different codes.
    bool present = c.expected != FONT_FILE_NOT_FOUND;
    if (present) {
      ASSERT_TRUE(writeFile("bad.tga", c.bytes));
    }
    const char* name = present ? "bad.tga" : "nothere.tga";
    EXPECT_EQ(fontLoad(name, 11), c.expected) << c.what;
    Level0 after = readLevel0(11, GL_RGBA, 4);
    EXPECT_EQ(after.width, 2) << c.what;
    EXPECT_EQ(after.pixels, before) << c.what;
    // The texture id is recorded even when the load fails.
    EXPECT_EQ(font.texId, 11u) << c.what;
    unlink("bad.tga");
  }
}

// A plain TEST, since the size check runs without an OpenGL context. 1 and 1024 are powers of two
// just outside the accepted range.
TEST(FontCheckSize, OnlyPowersOfTwoFromTwoTo512) {
  for (int x : {2, 4, 8, 16, 32, 64, 128, 256, 512}) {
    EXPECT_EQ(fontCheckSize(x), 1) << x;
  }
  for (int x : {-2, 0, 1, 3, 6, 100, 384, 768, 1024, 65536}) {
    EXPECT_EQ(fontCheckSize(x), 0) << x;
  }
}

// The map does not depend on the picture, so an absent file still leaves every glyph with its
// cell.
TEST_F(FontLoad, GlyphMapRunsFromTheTopLeftCellEvenWhenTheLoadFails) {
  EXPECT_EQ(fontLoad("absent.tga", 12), FONT_FILE_NOT_FOUND);
  EXPECT_EQ(font.texId, 12u);
  EXPECT_EQ(font.blockRow, 16);
  EXPECT_EQ(font.blockCol, 16);
  EXPECT_FLOAT_EQ(font.tIncX, 0.0625f);
  EXPECT_FLOAT_EQ(font.tIncY, 0.0625f);
  // s is the left edge of the cell and t its bottom edge. Code 65 is column 1, row 4, so s = 1 /
  // 16 = 0.0625 and t = 1 - 5 / 16 = 0.6875.
  struct Cell {
    int code;
    float s, t;
  } cells[] = {{0, 0, 0.9375f}, {15, 0.9375f, 0.9375f}, {16, 0, 0.875f}, {65, 0.0625f, 0.6875f}, {255, 0.9375f, 0}};
  for (const Cell& c : cells) {
    EXPECT_FLOAT_EQ(tPoints[c.code][0], c.s) << c.code;
    EXPECT_FLOAT_EQ(tPoints[c.code][1], c.t) << c.code;
  }
  for (int code = 0; code < 256; ++code) {
    EXPECT_FLOAT_EQ(tPoints[code][0], (code % 16) / 16.0f);
    EXPECT_FLOAT_EQ(tPoints[code][1], 1.0f - (code / 16 + 1) / 16.0f);
  }
}
