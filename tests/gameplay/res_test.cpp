// The texture and sound lists of the entity and preset files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/kovatexman.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovasound.h"
#include "glcontext.h"
#include "testfiles.h"
#include "tgawriter.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A short 8-bit mono PCM wave.
std::string makeWav(int samples) {
  // RIFF numbers are little-endian, so the lowest byte goes first: u32(400) gives 0x90, 0x01, 0,
  // 0.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // 0x80 is the middle of the unsigned 8-bit range, so the wave is silent.
  std::string data(static_cast<size_t>(samples), '\x80');
  // The RIFF size counts what follows its own field: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36, plus one byte per sample. The byte rate equals the sample rate
  // because a mono 8-bit frame is one byte.
  return "RIFF" + u32(36 + samples) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(22050) + u16(1) +
         u16(8) + "data" + u32(samples) + data;
}

// Gives each test a GL context, three textures and two waves; the tests write the definition files
// themselves. The members dir and log are constructed before SetUp and destroyed after TearDown,
// so they outlive the sounds and the context.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(64, 64)) GTEST_SKIP() << "no display";
    // Four pixels of three bytes each make the 12 bytes.
    std::string tga = makeTga(2, 2, 3, std::vector<unsigned char>(12, 200));
    for (const char* name : {"textures/impact.tga", "textures/ring_blue.tga", "textures/sub/x.tga"})
      ASSERT_TRUE(writeFile(name, tga));
    ASSERT_TRUE(writeFile("audio/fire.wav", makeWav(400)));
    ASSERT_TRUE(writeFile("audio/fire2.wav", makeWav(800)));
  }
  void TearDown() override {
    kovaSoundClose();
    closeTestContext();
  }
  // Only where a sample must really load: the audio start leaves a library allocation behind.
  void startAudio() { ASSERT_EQ(kovaSoundInit(), 0); }
  // Returns what the loader prints; its log lines are read separately through log. The loader
  // returns 0 even for a file it cannot open, so such a failure shows only in the log.
  std::string load(const char* file) {
    CaptureStdout();
    EXPECT_EQ(kovaLoadResXmlCfg(file), 0);
    return GetCapturedStdout();
  }
  TempDir dir;
  LogTail log;
};

}  // namespace

TEST_F(Resources, TexturesComeFirstAndEachFileLoadsOnce) {
  startAudio();
  // The order is mixed on purpose: sounds stand between textures, one name is repeated in another
  // case, and one texture sits inside an enemy element.
  ASSERT_TRUE(writeFile("def/ent.xml",
                        "<e>\n"
                        "<sound id=\"13\">fire.wav</sound>\n"
                        "<texture>IMPACT.TGA</texture>\n"
                        "<texture>impact.tga</texture>\n"
                        "<sound id=\"13\">fire2.wav</sound>\n"
                        "<texture>sub/x.tga</texture>\n"
                        "<texture>missing.tga</texture>\n"
                        "<enemy><texture>ring_blue.tga</texture></enemy>\n"
                        "</e>\n"));
  ASSERT_TRUE(writeFile("def/presets.xml",
                        "<p><texture>impact.tga</texture><texture>Sub/X.tga</texture>"
                        "<texture>ring_blue.tga</texture><sound id=\"17\">nothere.wav</sound></p>"));
  // The second impact.tga is dropped although the first was written in capitals, since names are
  // compared in lower case. ring_blue.tga is not listed because it belongs to the nested enemy,
  // not to the root. Both sounds of id 13 are loaded, in file order.
  EXPECT_EQ(load("def/ent.xml"),
            " res value : impact.tga\n res value : sub/x.tga\n res value : missing.tga\n"
            " res value : fire.wav\n res value : fire2.wav\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading res in def/ent.xml ]!\n"
            "- kova \tlog : Loading Res file ( impact.tga )!\n"
            "- kova \tlog : Loading Res file ( sub/x.tga )!\n"
            "- kova \tlog : Loading Res file ( missing.tga )!\n"
            "- kova \tlog : Loading Res file ( fire.wav ) #id->13!\n"
            "- kova \tlog : Loading Res file ( fire2.wav ) #id->13!\n");
  // The sounds are loaded last, so the resource folder is left pointing at theirs.
  EXPECT_STREQ(kovaResDir, "./audio/");
  EXPECT_STREQ(textureSlot[0].texName, "impact.tga");
  EXPECT_STREQ(textureSlot[1].texName, "x.tga");
  EXPECT_EQ(textureSlot[2].texMissing, 1);  // missing.tga holds its slot with the checker
  EXPECT_NE(soundSlot[13].sndPtr, nullptr);

  // impact.tga already has a slot and is left out. sub/x.tga is loaded again, as its slot is named
  // x.tga without the folder.
  EXPECT_EQ(load("def/presets.xml"),
            " res value : sub/x.tga\n res value : ring_blue.tga\n res value : nothere.wav\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading res in def/presets.xml ]!\n"
            "- kova \tlog : Loading Res file ( sub/x.tga )!\n"
            "- kova \tlog : Loading Res file ( ring_blue.tga )!\n"
            "- kova \tlog : Loading Res file ( nothere.wav ) #id->17!\n");
  EXPECT_EQ(textureSlot[1].texUsers, 2);  // the same file again, so its slot is shared
  EXPECT_STREQ(textureSlot[3].texName, "ring_blue.tga");
  EXPECT_EQ(soundSlot[17].sndPtr, nullptr);
}

TEST_F(Resources, SoundsWithoutAUsableIdAreSkipped) {
  startAudio();
  // Valid ids run from 0 to 19, so a missing id, 20 and -1 are skipped. The text abc counts as 0,
  // and the blanks around 19 do no harm.
  ASSERT_TRUE(writeFile("def/ent.xml",
                        "<e><sound>fire.wav</sound><sound id=\"20\">fire.wav</sound>"
                        "<sound id=\"-1\">fire.wav</sound><sound id=\"abc\">fire.wav</sound>"
                        "<sound id=\" 19 \">fire2.wav</sound><texture></texture></e>"));
  EXPECT_EQ(load("def/ent.xml"),
            " res skipped : fire.wav #id \n res skipped : fire.wav #id 20\n res skipped : fire.wav #id -1\n"
            " res value : fire.wav\n res value : fire2.wav\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading res in def/ent.xml ]!\n"
            "- kova \tlog : Loading Res file ( fire.wav ) #id->0!\n"
            "- kova \tlog : Loading Res file ( fire2.wav ) #id->19!\n");
  EXPECT_NE(soundSlot[0].sndPtr, nullptr);
  EXPECT_NE(soundSlot[19].sndPtr, nullptr);
  // The empty texture element took no slot, so 0 is still free.
  EXPECT_EQ(kovaTexManGetFreeId(), 0);
}

TEST_F(Resources, AFullTextureTableLoadsNothingButStillLogs) {
  // Every slot gets a name of its own and none is impact.tga, so a lookup of that name cannot
  // succeed by chance.
  for (int i = 0; i < MAX_TEX_SLOTS; ++i) kovaTexManSetTexture(i, ("t" + std::to_string(i) + ".tga").c_str(), i);
  kovaSetResDir("./textures/");
  EXPECT_EQ(kovaLoadTexResource("impact.tga"), -1);
  ASSERT_TRUE(writeFile("def/ent.xml", "<e><texture>impact.tga</texture><texture>t3.tga</texture></e>"));
  // t3.tga is found in the table and passed over, while impact.tga is not there and is tried.
  EXPECT_EQ(load("def/ent.xml"), " res value : impact.tga\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading res in def/ent.xml ]!\n"
            "- kova \tlog : Loading Res file ( impact.tga )!\n");
  char name[] = "impact.tga";
  // The log line comes from the attempt, not from a success: the name is still unknown to the
  // table.
  EXPECT_EQ(kovaTexManGetTextureId(name), -1);
}

TEST_F(Resources, TexResourceTakesTheFirstFreeSlotEvenWhenTheFileFails) {
  kovaSetResDir("./textures/");
  // With slot 0 held, the first free one is 1, which a returned default of 0 could not imitate.
  kovaTexManSetTexture(0, "taken.tga", 0);
  EXPECT_EQ(kovaLoadTexResource("impact.tga"), 1);
  EXPECT_STREQ(textureSlot[1].texName, "impact.tga");
  GLint wrap = 0;
  // The slot number also serves as the GL texture name, so slot 1 is bound as texture 1.
  glBindTexture(GL_TEXTURE_2D, 1);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(kovaLoadTexResource("nothing.tga"), 2);
  EXPECT_EQ(textureSlot[2].texMissing, 1);
}

TEST_F(Resources, AnUnopenedFileIsLoggedWithItsName) {
  EXPECT_EQ(load("def/missing.xml"), "");
  EXPECT_EQ(log.take(), "! kova \tlog : Xml Definition parsing Error ! [ loading res in def/missing.xml ]!\n");
}
