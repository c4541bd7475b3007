// Particle stream records: the readers, the first life of particles, dynamic streams and
// the release of the lists.
#include <gtest/gtest.h>

#include <string>

#include "core/kovatexman.h"
#include "effects/kovaparticles2.h"
#include "gameplay/kovadefs.h"
#include "testfiles.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Builds one stream record. The colour is passed as text so that tests can give values outside the
// table or none, and extra adds further settings.
std::string particle(int nbpart, const std::string& color, const std::string& extra = "") {
  return "<particle><nbpart>" + std::to_string(nbpart) + "</nbpart><color>" + color + "</color>" + extra +
         "</particle>\n";
}

// Gives the tests a scratch folder, the log and helpers that swallow the release and load traces.
// The stream counters and the head of the dynamic list are global, so TearDown releases whatever
// dynamic list a test left, which also resets them for the next test.
class Particles : public ::testing::Test {
 protected:
  void TearDown() override {
    CaptureStdout();
    kovaFreePStmList(kovaGetDynPStm());
    GetCapturedStdout();
  }
  // Loads a list quietly, for tests about what comes after.
  particleStm* quietly(particleStm* (*loader)(const char*), const char* file) {
    // Google Test allows one stdout capture at a time, so this and release must not be called
    // between a test's own CaptureStdout and GetCapturedStdout.
    CaptureStdout();
    particleStm* list = loader(file);
    GetCapturedStdout();
    return list;
  }
  void release(particleStm* list) {
    CaptureStdout();
    kovaFreePStmList(list);
    GetCapturedStdout();
  }
  TempDir dir;
  LogTail log;
};

// Finds the first table row equal to the particle's colour, or -1. Exact comparison works because
// the colours are taken from the table unchanged.
int rowOf(const particles& p) {
  for (int row = 0; row < COLORMAXNUM; ++row)
    if (p.r == colors[row][0] && p.g == colors[row][1] && p.b == colors[row][2]) return row;
  return -1;
}

}  // namespace

TEST_F(Particles, FirstLifeSpreadsColourRowsOverTwelveParticlesAtMost) {
  // The expected rows step by 12 / nbpart in whole numbers: 4 particles step by 3, 12 step by 1.
  // With 13 the step is 0, so the whole stream starts in row 0.
  struct Case {
    int nbpart;
    std::vector<int> rows;
  } cases[] = {
      {4, {0, 3, 6, 9}},
      {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {13, std::vector<int>(13, 0)},
      {1, {0}},
  };
  for (const Case& c : cases) {
    particleStm* stream = kovaAddPStmSlot(nullptr, c.nbpart);
    // The slot is created for this many particles, but nbpart is set separately, and before
    // kova_particleInit, which needs it to know how many to start.
    stream->nbpart = c.nbpart;
    stream->duration = 0.25f;
    stream->gx = 1, stream->gy = -30, stream->gz = 2;
    stream->x = 5, stream->y = 6, stream->z = 7;
    EXPECT_EQ(kova_particleInit(stream, stream->partList), 1);
    for (int i = 0; i < c.nbpart; ++i) {
      const particles& p = stream->partList[i];
      EXPECT_EQ(rowOf(p), c.rows[i]) << c.nbpart << " particles, particle " << i;
      EXPECT_EQ(p.active, 1);
      EXPECT_EQ(p.life, 1.0f);
      // The fade lies between 1 - duration and one more: 1 - 0.25 = 0.75 up to 1.75. A longer
      // duration thus means a slower loss of life.
      EXPECT_GE(p.fade, 0.75f);
      EXPECT_LE(p.fade, 1.75f);
      EXPECT_GE(p.xi, -52.0f);
      EXPECT_LE(p.xi, 46.0f);
      EXPECT_GE(p.yi, -50.0f);
      EXPECT_LE(p.yi, 48.0f);
      EXPECT_GE(p.rot, 0.0f);
      EXPECT_LE(p.rot, 360.0f);
      EXPECT_EQ(p.yg, -30.0f);
      EXPECT_EQ(p.x, 5.0f);
      EXPECT_EQ(p.z, 7.0f);
    }
    release(stream);
  }
}

TEST_F(Particles, RandomDrawsVaryBetweenParticles) {
  particleStm* stream = kovaAddPStmSlot(nullptr, 50);
  stream->nbpart = 50;
  kova_particleInit(stream, stream->partList);
  int differentFade = 0, differentXi = 0;
  for (int i = 1; i < 50; ++i) {
    // Counts how many of the other 49 particles differ from the first. The limits below 49 leave
    // room for draws that happen to be equal, more of it for the speed than for the fade.
    differentFade += stream->partList[i].fade != stream->partList[0].fade;
    differentXi += stream->partList[i].xi != stream->partList[0].xi;
  }
  EXPECT_GT(differentFade, 40);
  EXPECT_GT(differentXi, 30);
  release(stream);
}

TEST_F(Particles, StaticStreamsAreReadWithTheirSettingsAndStarted) {
  // Registered in lower case while the definition says SPARK.tga, so the lookup has to ignore
  // case.
  kovaTexManSetTexture(2, "spark.tga", 2);
  // The enemy record must be passed over. The second stream leaves most settings out to show their
  // defaults, and the third has no particles yet still gets a place in the list.
  ASSERT_TRUE(writeFile(
      "def/ent.xml",
      "<e>\n<enemy><type>1</type></enemy>\n"
      "<particle><nbpart>4</nbpart><type>3</type><posx>40</posx><posy>2</posy><posz>-15</posz>"
      "<duration>0.9</duration><alpha>1.0</alpha><time>-1</time><size>1.5</size><slowdown>2.0</slowdown>"
      "<cx>1</cx><cy>20</cy><cz>3</cz><gx>0.5</gx><gy>30</gy><gz>-1</gz><texname>SPARK.tga</texname>"
      "<color>14</color></particle>\n" +
          particle(13, "-1", "<texname>none.tga</texname><time>2.5</time>") + particle(0, "0") + "</e>\n"));
  CaptureStdout();
  particleStm* list = kovaLoadPStmXmlCfg("def/ent.xml");
  // A texture name that is not registered, or is missing, gives texid -1, and the stream is
  // created all the same. A missing time reads as 0.
  EXPECT_EQ(GetCapturedStdout(),
            " Alloc PStm : #time.-1.000000 #texid 2 #texname spark.tga\n"
            " Alloc PStm : #time.2.500000 #texid -1 #texname none.tga\n"
            " Alloc PStm : #time.0.000000 #texid -1 #texname \n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading PStm in def/ent.xml ]!\n"
            "- kova \tlog : Creating Static PStm List!\n");
  ASSERT_NE(list, nullptr);
  // The links are followed with null checks so that a short list fails the assertion below instead
  // of crashing the test.
  particleStm* s[3] = {list, list->partSysNext, list->partSysNext ? list->partSysNext->partSysNext : nullptr};
  ASSERT_NE(s[2], nullptr);
  EXPECT_EQ(s[2]->partSysNext, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i]->id, i);
    EXPECT_EQ(s[i]->delay, 25u);
    EXPECT_EQ(s[i]->accum, 0.0f);
    EXPECT_EQ(s[i]->bindId, -1);
  }
  EXPECT_EQ(iPStm, 3);
  const particleStm& a = *s[0];
  EXPECT_EQ(a.nbpart, 4);
  EXPECT_EQ(a.type, 3);
  EXPECT_EQ(a.x, 40.0f);
  EXPECT_EQ(a.y, 2.0f);
  EXPECT_EQ(a.z, -15.0f);
  EXPECT_FLOAT_EQ(a.duration, 0.9f);
  EXPECT_EQ(a.alpha, 1.0f);
  EXPECT_EQ(a.time, -1.0f);
  EXPECT_EQ(a.size, 1.5f);
  EXPECT_EQ(a.Cslowdown, 2.0f);
  EXPECT_EQ(a.Cxspeed, 1.0f);
  EXPECT_EQ(a.Cyspeed, 20.0f);
  EXPECT_EQ(a.Czspeed, 3.0f);
  EXPECT_EQ(a.gx, 0.5f);
  EXPECT_EQ(a.gy, 30.0f);
  EXPECT_EQ(a.gz, -1.0f);
  EXPECT_EQ(a.texid, 2);
  // The colour 14 is brought into the 12 rows: 14 - 12 = 2.
  EXPECT_EQ(a.col, 2u);
  EXPECT_EQ(a.rainbow, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.partList[i].active, 1);
    EXPECT_EQ(a.partList[i].yg, 30.0f);
    // The first life takes its colours from the spread over the table, rows 0, 3, 6 and 9, and not
    // from the stream's own row, which is 2 here.
    EXPECT_EQ(rowOf(a.partList[i]), 3 * i);
  }
  EXPECT_EQ(s[1]->col, 0u);
  // A colour of -1 asks for cycling: the stream starts in row 0 with rainbow set.
  EXPECT_EQ(s[1]->rainbow, 1);
  EXPECT_EQ(s[1]->partList[12].active, 1);

  CaptureStdout();
  // The release walks the list from its head, prints one line a stream, including the empty one,
  // and sets the stream counter back to 0.
  EXPECT_EQ(kovaFreePStmList(list), 0);
  EXPECT_EQ(GetCapturedStdout(),
            "#dealloc PStm : 0, pos #40.000000 #2.000000 #-15.000000, #nb part 4\n"
            "#dealloc PStm : 1, pos #0.000000 #0.000000 #0.000000, #nb part 13\n"
            "#dealloc PStm : 2, pos #0.000000 #0.000000 #0.000000, #nb part 0\n");
  EXPECT_EQ(iPStm, 0);
}

TEST_F(Particles, ColourValuesPickARowInsideTheTable) {
  struct Case {
    const char* color;
    unsigned int col;
    // Values wrap into 0 to 11 in both directions: 12 gives 0 and -5 gives -5 + 12 = 7. The
    // smallest int leaves a remainder of -8, so 4, and cannot be negated without overflow. -1 is
    // set aside for cycling and so does not wrap to 11.
    int rainbow;
  } cases[] = {
      {"14", 2, 0}, {"-1", 0, 1}, {"0", 0, 0}, {"11", 11, 0}, {"12", 0, 0},
      {"-5", 7, 0}, {"-12", 0, 0}, {"-2147483648", 4, 0}, {"", 0, 0},
  };
  std::string xml = "<p>";
  for (const Case& c : cases) xml += particle(1, c.color);
  ASSERT_TRUE(writeFile("def/colors.xml", xml + "</p>"));
  particleStm* list = quietly(kovaLoadPStmXmlCfg, "def/colors.xml");
  particleStm* s = list;
  for (const Case& c : cases) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->col, c.col) << "color \"" << c.color << "\"";
    // col is used as an index into colors, so no input may take it past the rows it wraps to.
    EXPECT_LT(s->col, 12u);
    EXPECT_EQ(s->rainbow, c.rainbow) << "color \"" << c.color << "\"";
    s = s->partSysNext;
  }
  release(list);
}

TEST_F(Particles, PresetsAreNumberedPerFileAndNeverStarted) {
  // Slot 0 is a valid texture, so the preset's texid of 0 has to be told apart from the -1 of a
  // failed lookup.
  kovaTexManSetTexture(0, "burst.tga", 0);
  ASSERT_TRUE(writeFile("def/presets.xml", "<p>" + particle(3, "2", "<type>7</type><texname>Burst.TGA</texname>") +
                                               particle(5, "-1", "<time>0.5</time>") + particle(2, "1") + "</p>"));
  ASSERT_TRUE(writeFile("def/ent.xml", "<e>" + particle(2, "1") + particle(2, "1") + "</e>"));
  // Two static streams are loaded first so that iPStm has a value which loading three presets
  // could disturb.
  particleStm* statics = quietly(kovaLoadPStmXmlCfg, "def/ent.xml");
  // Drops the messages of the static load, so the log check below sees the preset load alone.
  log.take();
  CaptureStdout();
  particleStm* presets = kovaLoadPStmPresetXmlCfg("def/presets.xml");
  EXPECT_EQ(GetCapturedStdout(),
            " Alloc Preset PStm : #time.0.000000 #presetid 0 #texname burst.tga\n"
            " Alloc Preset PStm : #time.0.500000 #presetid 1 #texname \n"
            " Alloc Preset PStm : #time.0.000000 #presetid 2 #texname \n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading particle presets in def/presets.xml ]!\n"
            "- kova \tlog : Creating Preset PStm List!\n");
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(iPStm, 2);  // presets do not count as static streams
  // The record says type 7, but the preset reader leaves type at 0.
  EXPECT_EQ(presets->type, 0);
  EXPECT_EQ(presets->texid, 0);
  int id = 0;
  for (particleStm* p = presets; p; p = p->partSysNext, ++id) {
    EXPECT_EQ(p->id, id);
    // Preset particles stay inactive; a preset is a template, and its dynamic copies are the ones
    // that get started.
    for (int i = 0; i < p->nbpart; ++i) EXPECT_EQ(p->partList[i].active, 0);
  }
  EXPECT_EQ(id, 3);
  release(statics);
  release(presets);
}

TEST_F(Particles, FilesWithoutStreamsGiveNoList) {
  // The particle record sits inside another element, and the reader takes just the direct children
  // of the root, so nothing is found.
  ASSERT_TRUE(writeFile("def/none.xml", "<e><enemy/><x><particle><nbpart>3</nbpart></particle></x></e>"));
  // A count that is too large or negative skips its record with a trace line. With both records
  // skipped no list is left, though the file itself was read successfully.
  ASSERT_TRUE(writeFile("def/huge.xml", "<e><particle><nbpart>2000000000</nbpart></particle>"
                                        "<particle><nbpart>-4</nbpart></particle></e>"));
  CaptureStdout();
  EXPECT_EQ(kovaLoadPStmXmlCfg("def/none.xml"), nullptr);
  EXPECT_EQ(kovaLoadPStmPresetXmlCfg("def/none.xml"), nullptr);
  // A missing file gives a null list like an empty one, and the difference shows in the log, which
  // gets an error line instead of the two success lines.
  EXPECT_EQ(kovaLoadPStmXmlCfg("def/missing.xml"), nullptr);
  EXPECT_EQ(kovaLoadPStmPresetXmlCfg("def/missing.xml"), nullptr);
  EXPECT_EQ(kovaLoadPStmXmlCfg("def/huge.xml"), nullptr);
  EXPECT_EQ(GetCapturedStdout(), " PStm skipped : #nbpart 2000000000\n PStm skipped : #nbpart -4\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading PStm in def/none.xml ]!\n"
            "- kova \tlog : Creating Static PStm List!\n"
            "- kova \tlog : Xml Definition parsing Success ! [ loading particle presets in def/none.xml ]!\n"
            "- kova \tlog : Creating Preset PStm List!\n"
            "! kova \tlog : Xml Definition parsing Error !\n"
            "! kova \tlog : Xml Definition parsing Error !\n"
            "- kova \tlog : Xml Definition parsing Success ! [ loading PStm in def/huge.xml ]!\n"
            "- kova \tlog : Creating Static PStm List!\n");
  EXPECT_EQ(iPStm, 0);
}

TEST_F(Particles, DynamicStreamsCopyTheirPresetAndFormTheDynamicList) {
  ASSERT_TRUE(writeFile("def/presets.xml",
                        "<p>" + particle(2, "1") + particle(2, "1") +
                            particle(6, "-1", "<posx>1</posx><time>0.75</time><size>3</size><gy>-9</gy>") +
                            particle(4, "5") + "</p>"));
  ASSERT_TRUE(writeFile("def/ent.xml", "<e>" + particle(1, "0") + "</e>"));
  particleStm* statics = quietly(kovaLoadPStmXmlCfg, "def/ent.xml");
  particleStm* presets = quietly(kovaLoadPStmPresetXmlCfg, "def/presets.xml");
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(kovaGetDynPStm(), nullptr);

  CaptureStdout();
  // With no last stream and no dynamic list yet, the new stream becomes the head. The number 2
  // picks the third preset, since presets count from 0.
  particleStm* first = kovaAddDynPStmSlot(nullptr, presets, 2);
  std::string out = GetCapturedStdout();
  ASSERT_NE(first, nullptr);
  // rfind with position 0 tests for a prefix. The line is checked in two parts because the address
  // between them changes from run to run.
  EXPECT_EQ(out.rfind(" Adding Dyn PStm : #nbpart 6 #addr ", 0), 0u) << out;
  EXPECT_NE(out.find(" #id 1\n"), std::string::npos) << out;
  EXPECT_EQ(kovaGetDynPStm(), first);
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(first->nbpart, 6);
  EXPECT_EQ(first->time, 0.75f);
  EXPECT_EQ(first->size, 3.0f);
  EXPECT_EQ(first->x, 1.0f);
  EXPECT_EQ(first->rainbow, 1);
  EXPECT_EQ(first->delay, 25u);
  EXPECT_EQ(first->partSysNext, nullptr);
  particleStm* preset2 = presets->partSysNext->partSysNext;
  // The copy needs its own particle array: sharing the preset's would start the preset's particles
  // and free the array twice when both lists are released.
  EXPECT_NE(first->partList, preset2->partList);
  EXPECT_EQ(preset2->partList[0].active, 0);  // the preset itself stays unstarted
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(first->partList[i].active, 1);
    EXPECT_EQ(first->partList[i].yg, -9.0f);
  }
  // Dynamic streams count in iPStm as well: one static and one dynamic make 2. dynPStmNum holds
  // the dynamic ones alone.
  EXPECT_EQ(iPStm, 2);
  EXPECT_EQ(dynPStmNum, 1u);

  CaptureStdout();
  particleStm* second = kovaAddDynPStmSlot(first, presets, 3);
  GetCapturedStdout();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id, 2);
  EXPECT_EQ(second->col, 5u);
  EXPECT_EQ(first->partSysNext, second);
  EXPECT_EQ(kovaGetDynPStm(), first);

  // A number no preset has creates nothing and changes no counter.
  CaptureStdout();
  // The file defines presets 0 to 3, so 4 is the first number past the end. The last call shows
  // that a null preset list is accepted too.
  EXPECT_EQ(kovaAddDynPStmSlot(second, presets, 4), nullptr);
  EXPECT_EQ(kovaAddDynPStmSlot(second, presets, -1), nullptr);
  EXPECT_EQ(kovaAddDynPStmSlot(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(second->partSysNext, nullptr);
  EXPECT_EQ(dynPStmNum, 2u);
  EXPECT_EQ(kovaGetDynPStm(), first);

  // A caller that lost its last stream still appends behind the existing ones.
  CaptureStdout();
  particleStm* third = kovaAddDynPStmSlot(nullptr, presets, 0);
  GetCapturedStdout();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->id, 3);
  EXPECT_EQ(second->partSysNext, third);
  EXPECT_EQ(kovaGetDynPStm(), first);

  // Teardown: take the head first, since releasing any list forgets it.
  particleStm* dynamic = kovaGetDynPStm();
  CaptureStdout();
  // Releasing the static list also clears the head and the counters while the dynamic streams are
  // still alive. From here they can be reached just through the pointer saved above.
  kovaFreePStmList(statics);
  EXPECT_EQ(kovaGetDynPStm(), nullptr);
  kovaFreePStmList(presets);
  kovaFreePStmList(dynamic);
  out = GetCapturedStdout();
  // Searched for as one block, which also proves the order: the streams are released from the
  // oldest to the newest, each with the particle count of its preset.
  EXPECT_NE(out.find("#dealloc PStm : 1, pos #1.000000 #0.000000 #0.000000, #nb part 6\n"
                     "#dealloc PStm : 2, pos #0.000000 #0.000000 #0.000000, #nb part 4\n"
                     "#dealloc PStm : 3, pos #0.000000 #0.000000 #0.000000, #nb part 2\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(kovaGetDynPStm(), nullptr);
  EXPECT_EQ(iPStm, 0);
  EXPECT_EQ(dynPStmNum, 0u);

  // The next level's first dynamic stream is the new head and numbered 1 again.
  presets = quietly(kovaLoadPStmPresetXmlCfg, "def/presets.xml");
  CaptureStdout();
  particleStm* again = kovaAddDynPStmSlot(nullptr, presets, 0);
  GetCapturedStdout();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->id, 1);
  EXPECT_EQ(kovaGetDynPStm(), again);
  // The presets may go first because the dynamic stream holds its own copy. Releasing it then also
  // clears the head, so TearDown finds nothing to free a second time.
  release(presets);
  release(again);
}

namespace {
// Counts occurrences by resuming the search one character after each hit, so overlapping ones
// would count too.
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

// Holding Insert adds a stream every frame: beyond the cap each new one retires the oldest,
// with its release trace, so every stream added is released exactly once.
TEST_F(Particles, DynamicStreamsBeyondTheCapRetireTheOldest) {
  ASSERT_TRUE(writeFile("def/presets.xml", "<p>" + particle(3, "1") + "</p>"));
  particleStm* presets = quietly(kovaLoadPStmPresetXmlCfg, "def/presets.xml");
  // Six more than the cap, so exactly six streams have to be retired while adding.
  const int added = DYNPSTMMAXNUM + 6;
  particleStm* last = nullptr;
  CaptureStdout();
  // The returned stream is passed back in as the new last one. Retiring takes the head of the
  // list, so this pointer stays valid.
  for (int i = 0; i < added; ++i) last = kovaAddDynPStmSlot(last, presets, 0);
  std::string out = GetCapturedStdout();
  EXPECT_EQ(countOf(out, " Adding Dyn PStm : "), added);
  EXPECT_EQ(countOf(out, "#dealloc PStm : "), 6);
  EXPECT_NE(out.find("#dealloc PStm : 6, "), std::string::npos) << out;
  int alive = 0;
  for (const particleStm* s = kovaGetDynPStm(); s; s = s->partSysNext) ++alive;
  EXPECT_EQ(alive, DYNPSTMMAXNUM);
  // Streams 1 to 6 are gone, so the list starts at 7. Numbers are not reused, and the newest
  // stream's number equals the count of streams added.
  EXPECT_EQ(kovaGetDynPStm()->id, 7) << "the six oldest went first";
  EXPECT_EQ(last->id, added);
  EXPECT_EQ(last->partSysNext, nullptr);

  CaptureStdout();
  kovaFreePStmList(kovaGetDynPStm());
  // The six retired while adding and the full cap released here add up to the number of streams
  // added.
  EXPECT_EQ(countOf(GetCapturedStdout(), "#dealloc PStm : "), DYNPSTMMAXNUM);
  release(presets);
}

TEST_F(Particles, ReleasingAnEmptyListChangesNothing) {
  particleStm* stream = kovaAddPStmSlot(nullptr, 0);
  // The globals are set by hand to values that a real release would reset, so a null release that
  // touched them would show. TearDown finds the stream through this head and frees it.
  FirstDynPStm = stream;
  iPStm = 3;
  dynPStmNum = 2;
  CaptureStdout();
  EXPECT_EQ(kovaFreePStmList(nullptr), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(kovaGetDynPStm(), stream);
  EXPECT_EQ(iPStm, 3);
  EXPECT_EQ(dynPStmNum, 2u);
}

// Every level of the generated campaign has static streams and the presets play spawns.
TEST_F(Particles, TheCampaignLevelsHaveStreamsAndEnoughPresets) {
  std::string data = campaignDataDir();
  if (data.empty()) GTEST_SKIP() << "campaign not generated";
  ASSERT_TRUE(copyFolder(data + "/def", "def"));
  std::string current = "def/lvl1.xml";
  CaptureStdout();
  // Follows the chain of levels from file to file. The limit of 20 stops a chain that loops back
  // on itself, and the check for the end mark after the loop then fails.
  for (int levels = 0; current != "end" && levels < 20; ++levels) {
    std::string file = current;
    const char* entity = kovaLoadLvlXmlCfg(file.c_str(), KOVA_LVL_DEF);
    const char* preset = kovaLoadLvlXmlCfg(file.c_str(), KOVA_LVL_PRESETS);
    const char* next = kovaLoadLvlXmlCfg(file.c_str(), KOVA_LVL_NEXT);
    ASSERT_TRUE(entity && preset && next) << current;
    particleStm* statics = kovaLoadPStmXmlCfg(entity);
    particleStm* presets = kovaLoadPStmPresetXmlCfg(preset);
    EXPECT_NE(statics, nullptr) << current;
    int count = 0;
    for (particleStm* p = presets; p; p = p->partSysNext) ++count;
    EXPECT_GE(count, 4) << current;
    // Both lists go before the next level is loaded, so streams do not pile up and the static
    // counter starts from 0 again.
    kovaFreePStmList(statics);
    kovaFreePStmList(presets);
    current = next;
  }
  GetCapturedStdout();
  EXPECT_EQ(current, "end");
  // The readers write this word to the log when a definition cannot be parsed, so its absence
  // covers the files of the whole chain.
  EXPECT_EQ(log.take().find("Error"), std::string::npos);
}
