/*
 * These tests load small TGA files into the texture table and check both sides of each slot: its
 * record in textureSlot and the GL texture, whose name is the slot number. kovaTexManLoad fills a
 * slot chosen by the caller and leaves it free on failure. kovaTexManAcquire picks the slot
 * itself, shares it between users of one file and keeps a checker in it when the file does not
 * load. Files are found under the folder given to kovaSetResDir, so that must be set before a
 * load.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/kovalog.h"
#include "core/kovatexman.h"
#include "glcontext.h"
#include "testfiles.h"
#include "tgawriter.h"

namespace {

// The temporary folder is a member, so it exists before SetUp and outlasts TearDown. When no
// display opens, the test body is skipped but TearDown still runs.
class TextureSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(64, 64)) GTEST_SKIP() << "no display";
    kovaSetResDir("./textures/");
  }
  void TearDown() override { closeTestContext(); }
  TempDir dir;
};

// A 2 x 2 picture whose bottom-left pixel is red and the others blue, stored bottom-up.
void writeMarkedTga(const std::string& path, bool topLeft = false) {
  // Pixels are stored as blue, green, red, so 0, 0, 255 is red. Bottom-up data begins with the red
  // pixel; top-down data has it third, as the first pixel of the second row. Both arrays describe
  // the same picture.
  std::vector<unsigned char> bottomUp = {0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0};
  std::vector<unsigned char> topDown = {255, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0};
  ASSERT_TRUE(writeFile(path, makeTga(2, 2, 3, topLeft ? topDown : bottomUp, topLeft)));
}

// Reads a slot's largest level back as tight RGB rows, bottom row first. It leaves the slot's
// texture bound, and callers rely on that when they query the height or the wrap mode afterwards.
std::vector<unsigned char> levelZero(int slot, int* width) {
  glBindTexture(GL_TEXTURE_2D, slot);
  int height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<unsigned char> rgb(static_cast<size_t>(*width) * height * 3);
  // With the default alignment of 4, a row of two RGB pixels would be padded from 6 to 8 bytes and
  // the read would run past the 12-byte buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

}  // namespace

TEST_F(TextureSlots, LoadRecordsTheLowerCaseLookupNameAndUploadsBottomRowFirst) {
  writeMarkedTga("textures/Ring_Blue.TGA");
  writeMarkedTga("textures/top.tga", true);
  ASSERT_EQ(kovaTexManLoad("Ring_Blue.TGA", 3, 1, GL_CLAMP_TO_EDGE), 1);
  ASSERT_EQ(kovaTexManLoad("top.tga", 4, 1, GL_CLAMP_TO_EDGE), 1);
  EXPECT_STREQ(textureSlot[3].texName, "ring_blue.tga");
  EXPECT_EQ(textureSlot[3].texId, 3u);
  // The look-up lowers the case of its argument in place, so it needs a writable array and not a
  // string literal.
  char upper[] = "RING_BLUE.tga";
  EXPECT_EQ(kovaTexManGetTextureId(upper), 3);
  EXPECT_STREQ(upper, "ring_blue.tga");
  for (int slot : {3, 4}) {
    int width = 0;
    std::vector<unsigned char> rgb = levelZero(slot, &width);
    ASSERT_EQ(width, 2);
    EXPECT_EQ(rgb[0], 255) << "bottom-left pixel is red, slot " << slot;
    EXPECT_EQ(rgb[2], 0);
    // Byte 11 is the blue part of the fourth pixel, the right one in the top row.
    EXPECT_EQ(rgb[3 * 3 + 2], 255) << "top-right pixel is blue, slot " << slot;
  }
}

TEST_F(TextureSlots, FolderAndExtensionLeaveTheLookupName) {
  writeMarkedTga("textures/Walls/Stone.TGA");
  ASSERT_EQ(kovaTexManLoad("Walls/Stone.TGA", 0, 1, GL_REPEAT), 1);
  // The folder is dropped from the look-up name, while the extension stays, in lower case.
  EXPECT_STREQ(textureSlot[0].texName, "stone.tga");
}

TEST_F(TextureSlots, FailedOrRefusedLoadsLeaveTheSlotFree) {
  ASSERT_TRUE(writeFile("textures/broken.tga", std::string(10, '\x07')));
  // This picture is valid, so its refusal below can only come from the length of its name.
  writeMarkedTga("textures/a_base_name_of_21_chars.tga");
  const char* names[] = {"missing.tga", "broken.tga", "a_base_name_of_21_chars.tga",
                         "a/path/that/with/the/folder/prefix/is/longer/than/49.tga"};
  for (const char* name : names) {
    EXPECT_EQ(kovaTexManLoad(name, 0, 1, GL_REPEAT), 0) << name;
    EXPECT_EQ(textureSlot[0].texLoaded, 0) << name;
    // Slot 0 must still be the lowest free one, which shows that the failed load claimed nothing.
    EXPECT_EQ(kovaTexManGetFreeId(), 0) << name;
  }
  char name[] = "missing.tga";
  EXPECT_EQ(kovaTexManGetTextureId(name), -1);
  // These two numbers lie just outside the valid range, 0 to MAX_TEX_SLOTS - 1.
  EXPECT_EQ(kovaTexManLoad("missing.tga", -1, 1, GL_REPEAT), 0);
  EXPECT_EQ(kovaTexManLoad("missing.tga", MAX_TEX_SLOTS, 1, GL_REPEAT), 0);
}

TEST_F(TextureSlots, FreeSlotSearchFullTableReservationAndFreeList) {
  writeMarkedTga("textures/t.tga");
  ASSERT_EQ(kovaTexManLoad("t.tga", 0, 1, GL_REPEAT), 1);
  ASSERT_EQ(kovaTexManLoad("t.tga", 2, 1, GL_REPEAT), 1);
  // Slots 0 and 2 are taken, so the search must return the gap at 1 and not the slot after the
  // last one used.
  EXPECT_EQ(kovaTexManGetFreeId(), 1);
  // This records a texture without reading a file; there is no Font.tga in the folder.
  kovaTexManSetTexture(5, "Font.tga", 5);
  EXPECT_EQ(textureSlot[5].texLoaded, 1);
  EXPECT_STREQ(textureSlot[5].texName, "font.tga");
  // The loop ends only because each load claims the slot just returned; otherwise the same number
  // would come back for ever.
  for (int id = kovaTexManGetFreeId(); id != -1; id = kovaTexManGetFreeId())
    ASSERT_EQ(kovaTexManLoad("t.tga", id, 1, GL_REPEAT), 1);
  EXPECT_EQ(kovaTexManGetFreeId(), -1);
  kovaTexManFreeTexture(7);
  EXPECT_EQ(kovaTexManGetFreeId(), 7);
  kovaTexManFreeList();
  for (const TEXTURE& slot : textureSlot) {
    EXPECT_EQ(slot.texLoaded, 0);
    EXPECT_STREQ(slot.texName, "");
  }
  EXPECT_EQ(kovaTexManGetFreeId(), 0);
}

// Each file takes one slot however it is spelled, and keeps it until its last user lets go.
TEST_F(TextureSlots, AFileNamedTwiceSharesOneSlotUntilItsLastUserGoes) {
  writeMarkedTga("textures/Walls/Stone.tga");
  writeMarkedTga("textures/stone.tga");
  // With slot 0 taken, the shared file gets a higher number. The glIsTexture check below needs
  // that, since GL never reports name 0 as a texture.
  kovaTexManSetTexture(0, "font.tga", 0);  // GL name 0 is the default texture, as in the game
  // The backslash and the capitals here must lead to the same file as the plain spelling on the
  // next call.
  const int first = kovaTexManAcquire("Walls\\Stone.TGA", GL_REPEAT);
  ASSERT_GE(first, 0);
  EXPECT_EQ(kovaTexManAcquire("walls/stone.tga", GL_REPEAT), first);
  EXPECT_EQ(kovaTexManFindFile("WALLS/STONE.tga"), first);
  // Both files have the look-up name stone.tga, so sharing has to compare the folder as well.
  const int other = kovaTexManAcquire("stone.tga", GL_REPEAT);
  EXPECT_NE(other, first) << "the same name in another folder is another file";
  kovaSetResDir("./models/");
  writeMarkedTga("models/stone.tga");
  EXPECT_NE(kovaTexManAcquire("stone.tga", GL_CLAMP_TO_EDGE), other) << "and so is another resource folder";
  kovaSetResDir("./textures/");

  // Two acquires make two users; the kovaTexManFindFile call between them adds none.
  EXPECT_EQ(textureSlot[first].texUsers, 2);
  kovaTexManRelease(first);
  EXPECT_EQ(textureSlot[first].texLoaded, 1);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(first)));
  kovaTexManRelease(first);
  EXPECT_EQ(textureSlot[first].texLoaded, 0);
  EXPECT_EQ(kovaTexManFindFile("walls/stone.tga"), -1);
  // Once the last user has gone, the slot is the lowest free one again, so the next acquire gets
  // the same number and counts from 1.
  EXPECT_EQ(kovaTexManGetFreeId(), first);
  EXPECT_EQ(kovaTexManAcquire("walls/stone.tga", GL_REPEAT), first) << "loaded afresh";
  EXPECT_EQ(textureSlot[first].texUsers, 1);
}

// A missing, unreadable or overlong file still takes its slot: it is drawn as a checker and
// found by its name, and kova.log names each such file once with the count of its users.
TEST_F(TextureSlots, FilesThatDoNotLoadShowACheckerAndAreLoggedOnceWithTheirCount) {
  ASSERT_TRUE(writeFile("textures/broken.tga", std::string(10, '\x07')));
  LogTail log;
  kovalog("- kova \tSTART : test\n");
  // Takes the start line out of the way, so that the comparison at the end sees only what the
  // loads and the summary write.
  log.take();
  const std::string overlong = std::string(60, 'w') + ".tga";
  struct Case {
    std::string file;
    const char* name;  // the look-up name the slot keeps
    int times;
  } cases[] = {{"Missing.TGA", "missing.tga", 3}, {"broken.tga", "broken.tga", 1}, {overlong, nullptr, 2}};
  // Repeated acquires of one failed file must share a slot just as good files do; the repeats
  // become the counts in the summary, 3, 1 and 2.
  for (const Case& c : cases)
    for (int i = 0; i < c.times; ++i) {
      const int slot = kovaTexManAcquire(c.file.c_str(), GL_REPEAT);
      ASSERT_GE(slot, 0) << c.file;
      EXPECT_EQ(slot, kovaTexManFindFile(c.file.c_str()));
      EXPECT_EQ(textureSlot[slot].texMissing, 1) << c.file;
      if (c.name) {
        EXPECT_STREQ(textureSlot[slot].texName, c.name);
      }
    }
  char name[] = "missing.tga";
  const int missing = kovaTexManGetTextureId(name);
  ASSERT_GE(missing, 0);

  int width = 0;
  std::vector<unsigned char> rgb = levelZero(missing, &width);
  ASSERT_EQ(width, 64);
  const unsigned char magenta[] = {255, 0, 255}, black[] = {0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(rgb.begin(), rgb.begin() + 3), std::vector<unsigned char>(magenta, magenta + 3));
  // Bytes 24 to 26 are texel 8 of the bottom row, which must already belong to a black square.
  EXPECT_EQ(std::vector<unsigned char>(rgb.begin() + 8 * 3, rgb.begin() + 9 * 3),
            std::vector<unsigned char>(black, black + 3));
  // The query works on the checker because levelZero left it bound.
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
  // Drawn small, through the mipmaps: an incomplete chain would draw white.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel of the 64 x 64 window. The quad below is 4 pixels wide, so 16 texels
  // fall on each pixel and GL samples a small mipmap level.
  glOrtho(0, 64, 0, 64, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(0, 0);
  glTexCoord2f(1, 0), glVertex2f(4, 0);
  glTexCoord2f(1, 1), glVertex2f(4, 4);
  glTexCoord2f(0, 1), glVertex2f(0, 4);
  glEnd();
  unsigned char drawn[3] = {};
  glReadPixels(2, 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, drawn);
  // Magenta and black average to about half red, no green and half blue. A white texture would
  // show full green.
  EXPECT_GT(drawn[0], 60);
  EXPECT_LT(drawn[1], 30) << "green marks an imageless, white texture";
  EXPECT_GT(drawn[2], 60);

  // The summary lists the files in the order in which they were first asked for.
  kovaTexManLogMissing();
  const std::string cut = std::string("./textures/") + std::string(60, 'w') + ".tga";
  // The broken file's reason is said when it is read; the summary follows the level's load.
  EXPECT_EQ(log.take(),
            "! kova \terror : ./textures/broken.tga: cut short: the file ends inside its header !\n"
            "- kova \terror : Texture not loaded, drawn as a checker ( ./textures/missing.tga ) #named->3!\n"
            "- kova \terror : Texture not loaded, drawn as a checker ( ./textures/broken.tga ) #named->1!\n"
            "- kova \terror : Texture not loaded, drawn as a checker ( " + cut + " ) #named->2!\n");
}

TEST_F(TextureSlots, TheTableHoldsAThousandAndTwentyFourTextures) {
  writeMarkedTga("textures/t.tga");
  EXPECT_GE(MAX_TEX_SLOTS, 1024);
  int slot = kovaTexManAcquire("t.tga", GL_REPEAT);
  for (int id = kovaTexManGetFreeId(); id != -1; id = kovaTexManGetFreeId())
    ASSERT_EQ(kovaTexManLoad("t.tga", id, 1, GL_REPEAT), 1);
  EXPECT_EQ(kovaTexManAcquire("t.tga", GL_REPEAT), slot) << "a full table still shares what it holds";
  // While slots are free, a missing file would still get a checker, so -1 here comes from the full
  // table alone.
  EXPECT_EQ(kovaTexManAcquire("other.tga", GL_REPEAT), -1);
  EXPECT_TRUE(glIsTexture(static_cast<GLuint>(MAX_TEX_SLOTS - 1)));
}

// ImageMagick's decoder is the independent witness: its rows, bottom first, must be the
// texture's rows, whatever the file's origin, compression or image ID. (It keeps a file's
// origin as a note, so -auto-orient applies it first.)
std::vector<unsigned char> decodeBottomUp(const std::string& path, size_t bytes) {
  // Writes the raw bytes to the pipe, three per pixel, with the bottom row first as glGetTexImage
  // returns them.
  std::string command = "convert '" + path + "' -auto-orient -flip -depth 8 rgb:-";
  std::vector<unsigned char> rgb(bytes);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  size_t got = std::fread(rgb.data(), 1, bytes, pipe);
  pclose(pipe);
  // A failed command or a picture smaller than the texture gives too few bytes; the empty result
  // then fails the caller's size check.
  if (got != bytes) return {};
  return rgb;
}

TEST_F(TextureSlots, RealEditorTgaFilesLoadTheRightWayUp) {
  std::string real = realDataDir();
  KOVA_SKIP_WITHOUT_REAL_DATA();
  ASSERT_TRUE(copyFolder(real + "/tga", "tga"));
  kovaSetResDir("./tga/");
  // Sides that are not powers of two would be scaled up, leaving the texture larger than the
  // decoded picture, so a file added here needs power-of-two sides to match byte for byte.
  const char* files[] = {"gls_Head256.tga", "gls_chair.tga", "gls_leaf.tga", "gls_tp.tga",
                         "h3d_gob_h.tga", "h3d_guard1_face.tga", "pol_rock.tga"};
  int slot = 0;
  for (const char* file : files) {
    ASSERT_EQ(kovaTexManLoad(file, slot, 1, GL_REPEAT), 1) << file;
    int width = 0, height = 0;
    std::vector<unsigned char> texture = levelZero(slot, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> expected = decodeBottomUp(real + "/tga/" + file, texture.size());
    ASSERT_EQ(expected.size(), texture.size()) << file << " did not decode to " << width << "x" << height;
    // Counting the differing bytes gives one figure per file instead of a failure for each byte.
    size_t differing = 0;
    for (size_t i = 0; i < texture.size(); ++i) differing += texture[i] != expected[i];
    EXPECT_EQ(differing, 0u) << file;
    ++slot;
  }
}

// Sides that are not powers of two are scaled up; rows of one RGB pixel must come out whole
// (GLU writes them with the pack alignment, which is 4 unless set: past the buffer's end).
TEST_F(TextureSlots, NarrowPicturesScaleWithoutShiftingTheirRows) {
  const unsigned char bgr[3] = {50, 100, 200};
  // A column of 3 grows to 4 texels and one of 5 to 8, so both heights go through the scaling.
  for (int height : {3, 5}) {
    std::vector<unsigned char> column;
    for (int i = 0; i < height; ++i) column.insert(column.end(), bgr, bgr + 3);
    ASSERT_TRUE(writeFile("textures/narrow.tga", makeTga(1, height, 3, column)));
    ASSERT_EQ(kovaTexManLoad("narrow.tga", 2, 0, GL_REPEAT), 1);
    int width = 0;
    std::vector<unsigned char> rgb = levelZero(2, &width);
    ASSERT_EQ(width, 1);
    ASSERT_GE(rgb.size(), 12u);
    // The file stores blue first, so 50, 100, 200 reads back as 200, 100, 50. One stray padding
    // byte would shift every later texel.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      EXPECT_EQ((std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]}), (std::vector<int>{200, 100, 50}))
          << "height " << height << ", texel " << i / 3;
    kovaTexManFreeTexture(2);
  }
}

// A picture the checks refuse leaves its slot free and is named on standard error.
TEST_F(TextureSlots, PictureBombsAreRefusedByName) {
  // The header promises 8192 x 8192 pixels of 4 bytes, 268435456 bytes in all, but the file ends
  // after these 18.
  std::string bomb(18, '\0');
  bomb[2] = 2;
  // These are the high bytes of width and height: 0x20 times 256 is 8192.
  bomb[13] = bomb[15] = 0x20;  // 8192 x 8192
  bomb[16] = 32;
  ASSERT_TRUE(writeFile("textures/bomb.tga", bomb));
  testing::internal::CaptureStderr();
  EXPECT_EQ(kovaTexManLoad("bomb.tga", 4, 1, GL_REPEAT), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(textureSlot[4].texLoaded, 0);
  EXPECT_NE(said.find("./textures/bomb.tga: cut short"), std::string::npos) << said;
}

// Sides that are not powers of two grow to the next power, mipmapped or not, so a picture
// never loses resolution: a left half red, right half blue keeps its halves.
TEST_F(TextureSlots, SidesGrowToTheNextPowerOfTwo) {
  // Each side grows on its own: 80 x 40 becomes 128 x 64. Sides that are already powers of two, 1
  // included, stay as they are.
  const struct {
    int width, height, wantWidth, wantHeight;
  } sizes[] = {{80, 80, 128, 128}, {80, 40, 128, 64}, {64, 64, 64, 64}, {3, 5, 4, 8}, {100, 1, 128, 1}};
  for (const auto& size : sizes) {
    std::vector<unsigned char> bgr;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const bool left = x < size.width / 2;
        bgr.insert(bgr.end(), {static_cast<unsigned char>(left ? 0 : 255), 0, static_cast<unsigned char>(left ? 255 : 0)});
      }
    ASSERT_TRUE(writeFile("textures/halves.tga", makeTga(size.width, size.height, 3, bgr)));
    // Both settings must give the same size and halves.
    for (int mipmap : {1, 0}) {
      ASSERT_EQ(kovaTexManLoad("halves.tga", 5, mipmap, GL_CLAMP_TO_EDGE), 1);
      int width = 0, height = 0;
      std::vector<unsigned char> rgb = levelZero(5, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
      const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + " mipmap " +
                               std::to_string(mipmap);
      EXPECT_EQ(width, size.wantWidth) << what;
      EXPECT_EQ(height, size.wantHeight) << what;
      // The edge checks index by the expected width, so a wrong one ends this round. A picture 3
      // pixels wide has no even halves to compare.
      if (width != size.wantWidth || size.width < 4) continue;
      EXPECT_GT(rgb[0], 200) << what << ": left edge red";
      // For a width of 128 this is byte 383, the blue part of the last texel in the bottom row.
      EXPECT_GT(rgb[3 * (width - 1) + 2], 200) << what << ": right edge blue";
    }
    kovaTexManFreeTexture(5);
  }
}
