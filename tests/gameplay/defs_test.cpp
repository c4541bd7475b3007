// The level definition, bonus preset and enemy readers, their log lines and traces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/kovatexman.h"
#include "core/kovaxml.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovaplayer.h"
#include "testfiles.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// What the log gained since the last call.
class Definitions : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the temporary folder exists
  // before the log is followed and outlasts it.
  TempDir dir;
  LogTail log;
};

// The root's name is arbitrary. A nested title comes before the real one, leveldef appears twice,
// and two texts carry blanks or a line break, so that the tests can check which element is picked
// and that its text is untouched.
const char* kLevel =
    "<?xml version=\"1.0\"?>\n"
    "<anything>\n"
    "  <leveldmf>maps/lvl1.dmf</leveldmf>\n"
    "  <group><leveltitle>nested, never read</leveltitle></group>\n"
    "  <leveltitle> The Old Mine </leveltitle>\n"
    "  <levelmusic>\n music/lvl1.xm</levelmusic>\n"
    "  <levelpresets>def/presets.xml</levelpresets>\n"
    "  <leveldef>def/lvl1ent.xml</leveldef>\n"
    "  <leveldef>def/second.xml</leveldef>\n"
    "  <levelnext>def/lvl2.xml</levelnext>\n"
    "</anything>\n";

}  // namespace

TEST(Numbers, OnlyDecimalNumbersAreRead) {
  // The three readers part ways on fractions and exponents. The integer reader stops at the first
  // character that isn't a digit, while the truncating one reads the whole real number and then
  // cuts it: "1.5e2" gives 1, 150 and 150. Hexadecimal, "inf" and "nan" are not decimal numbers
  // and give 0, and values too large for an int stop at its limits. The lowest int is written as
  // -2147483647 - 1 because 2147483648 doesn't fit an int literal.
  struct Case {
    const char* text;
    int integer;
    double real;
    int truncated;
  } cases[] = {
      {"12.9", 12, 12.9, 12},       {"-0.5", 0, -0.5, 0},        {" \n\t42abc", 42, 42, 42},
      {"abc", 0, 0, 0},             {"", 0, 0, 0},               {"+7", 7, 7, 7},
      {"-", 0, 0, 0},               {".5", 0, 0.5, 0},           {"5.", 5, 5, 5},
      {"1.5e2", 1, 150, 150},       {"2e", 2, 2, 2},             {"3E-1x", 3, 0.3, 0},
      {"0x10", 0, 0, 0},            {"inf", 0, 0, 0},            {"nan", 0, 0, 0},
      {"99999999999", 2147483647, 99999999999.0, 2147483647},
      {"-99999999999", -2147483647 - 1, -99999999999.0, -2147483647 - 1},
      {"1e999", 1, HUGE_VAL, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kovaXmlToInt(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(kovaXmlToReal(c.text), c.real) << '"' << c.text << '"';
    EXPECT_EQ(kovaXmlToTruncated(c.text), c.truncated) << '"' << c.text << '"';
  }
}

TEST_F(Definitions, LevelFileGivesEachNodeTextExactlyAsWritten) {
  ASSERT_TRUE(writeFile("def/lvl1.xml", kLevel));
  struct Case {
    int node;
    const char* text;
  } cases[] = {
      {0, "def/lvl1ent.xml"},  // the first of two
      {1, "def/presets.xml"},
      {2, "maps/lvl1.dmf"},
      {3, "\n music/lvl1.xm"},  // nothing trimmed
      {5, " The Old Mine "},    // a direct child, not the nested one
      {4, "def/lvl2.xml"},
  };
  for (const Case& c : cases) {
    // The text belongs to the loader; the caller neither frees it nor may count on it after
    // reading the same node again.
    const char* text = kovaLoadLvlXmlCfg("def/lvl1.xml", c.node);
    ASSERT_NE(text, nullptr) << c.node;
    EXPECT_STREQ(text, c.text) << c.node;
    // Each call reads the file anew and logs one line, whichever node is asked for.
    EXPECT_EQ(log.take(), "- kova \tlog : Xml Definition parsing Success ! [ loading lvl in def/lvl1.xml ]!\n");
  }
}

TEST_F(Definitions, LevelTextsStayValidForTheWholeLevelAndTheChainCanFeedItselfTheNextName) {
  ASSERT_TRUE(writeFile("def/lvl1.xml", kLevel));
  ASSERT_TRUE(writeFile("def/lvl2.xml",
                        "<l><leveldef>def/lvl2ent.xml</leveldef><leveltitle>Two</leveltitle>"
                        "<levelnext>end</levelnext></l>"));
  const char* current = "def/lvl1.xml";
  // Three texts are held at once, which works because each node keeps its text in a place of its
  // own. The reads in between ask for nodes 2 and 1, so they replace none of the three.
  const char* def = kovaLoadLvlXmlCfg(current, 0);
  const char* title = kovaLoadLvlXmlCfg(current, 5);
  const char* next = kovaLoadLvlXmlCfg(current, 4);
  // Other reads of other files in between must not disturb what the level holds.
  kovaLoadLvlXmlCfg("def/lvl2.xml", 2);
  kovaLoadLvlXmlCfg("missing.xml", 1);
  EXPECT_STREQ(def, "def/lvl1ent.xml");
  EXPECT_STREQ(title, " The Old Mine ");
  ASSERT_STREQ(next, "def/lvl2.xml");

  // current now points at the loader's own text for node 4. It stays good while nodes 0 and 5 are
  // read, so the next name has to be read last.
  current = next;
  def = kovaLoadLvlXmlCfg(current, 0);
  title = kovaLoadLvlXmlCfg(current, 5);
  next = kovaLoadLvlXmlCfg(current, 4);  // the file name is the text being replaced
  EXPECT_STREQ(def, "def/lvl2ent.xml");
  EXPECT_STREQ(title, "Two");
  EXPECT_STREQ(next, "end");
  log.take();
}

TEST_F(Definitions, LevelFileFailuresGiveNone) {
  ASSERT_TRUE(writeFile("def/lvl1.xml", kLevel));
  ASSERT_TRUE(writeFile("def/broken.xml", "<l><leveldef>half"));
  ASSERT_TRUE(writeFile("def/empty.xml", ""));
  // The log line reports on the parsing, not on the node: asking a good file for node 6 or -1 logs
  // a success and still gives null. The name with a leading blank is not trimmed, so it names a
  // file that doesn't exist.
  struct Case {
    const char* file;
    int node;
    const char* logLine;
  } cases[] = {
      {"def/missing.xml", 0, "! kova \tlog : Xml Definition parsing Error ! [ loading lvl in def/missing.xml ]!\n"},
      {" def/lvl1.xml", 0, "! kova \tlog : Xml Definition parsing Error ! [ loading lvl in  def/lvl1.xml ]!\n"},
      {"def/lvl1.xml", 6, "- kova \tlog : Xml Definition parsing Success ! [ loading lvl in def/lvl1.xml ]!\n"},
      {"def/lvl1.xml", -1, "- kova \tlog : Xml Definition parsing Success ! [ loading lvl in def/lvl1.xml ]!\n"},
      // What did not parse is said, with the parser's offset, never logged as a success.
      {"def/empty.xml", 4, "! kova \tlog : Xml Definition parsing Error ! [ def/empty.xml: No document element found at byte 0 ]!\n"},
      {"def/broken.xml", 2, "! kova \tlog : Xml Definition parsing Error ! [ def/broken.xml: Start-end tags mismatch at byte 16 ]!\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kovaLoadLvlXmlCfg(c.file, c.node), nullptr) << c.file << " " << c.node;
    EXPECT_EQ(log.take(), c.logLine);
  }
}

TEST_F(Definitions, LongFileNamesAreCutInTheLog) {
  // No such file exists, so the name goes into the error line. The line is cut to 199 characters
  // in all: its beginning survives and the end of the name is lost.
  std::string name(300, 'a');
  EXPECT_EQ(kovaLoadLvlXmlCfg(name.c_str(), 0), nullptr);
  std::string line = log.take();
  EXPECT_EQ(line.size(), 199u);
  EXPECT_EQ(line.rfind("! kova \tlog : Xml Definition parsing Error ! [ loading lvl in aaa", 0), 0u);
}

TEST_F(Definitions, EnemiesAreReadInDocumentOrderWithIdsFromOne) {
  // The texture and particle elements among the enemies must neither become list entries nor use
  // up an id.
  ASSERT_TRUE(writeFile("def/ent.xml",
                        "<e>\n"
                        "<texture>impact.tga</texture>\n"
                        "<enemy><type>1</type><posx>120.125</posx><posy>10</posy><posz>-40.5</posz>"
                        "<angle>90</angle><forwardspeed>20</forwardspeed><turnspeed>1.5e2</turnspeed>"
                        "<colradius>4</colradius><life>12.9</life><damage>5</damage></enemy>\n"
                        "<particle><nbpart>3</nbpart></particle>\n"
                        "<enemy><type>3</type><life>-0.5</life><damage>lots</damage><angle> 45deg</angle></enemy>\n"
                        "<enemy><type>2x</type><posx>-7</posx><life>+8</life><damage>-3.99</damage></enemy>\n"
                        "</e>\n"));
  CaptureStdout();
  ENEMY* head = kovaLoadEnmXmlCfg("def/ent.xml");
  EXPECT_EQ(GetCapturedStdout(), "Adding enm : 1\nAdding enm : 2\nAdding enm : 3\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading entities in def/ent.xml ]!\n"
            "- kova \tlog : Creating Enemy List!\n");
  ASSERT_NE(head, nullptr);
  // The inner test lets a short list fill the array with null instead of reading through a null
  // pointer. Once e[2] is known to be set, e[1] must be as well.
  ENEMY* e[3] = {head, head->next, head->next ? head->next->next : nullptr};
  ASSERT_NE(e[2], nullptr);
  EXPECT_EQ(e[2]->next, nullptr);

  EXPECT_EQ(e[0]->id, 1);
  EXPECT_EQ(e[0]->enmType, 1);
  // Elements 12 to 14 of the matrix are its translation, so the position is stored there and not
  // in fields of its own.
  EXPECT_DOUBLE_EQ(e[0]->enmMtx.m[12], 120.125);
  EXPECT_DOUBLE_EQ(e[0]->enmMtx.m[13], 10.0);
  EXPECT_DOUBLE_EQ(e[0]->enmMtx.m[14], -40.5);
  EXPECT_FLOAT_EQ(e[0]->enmAngle, 90.0f);
  EXPECT_FLOAT_EQ(e[0]->enmForwardSpeed, 20.0f);
  // Speeds are read as real numbers, exponent included: "1.5e2" is 150. Life is an integer, and
  // "12.9" becomes 12.
  EXPECT_FLOAT_EQ(e[0]->enmTurnSpeed, 150.0f);
  EXPECT_FLOAT_EQ(e[0]->enmRadiusCol, 4.0f);
  EXPECT_EQ(e[0]->enmTotalLife, 12);
  EXPECT_EQ(e[0]->enmDamage, 5);
  EXPECT_EQ(e[0]->enmState, 0);

  // Missing children read as 0; text without digits gives 0; truncation toward zero.
  EXPECT_EQ(e[1]->id, 2);
  EXPECT_EQ(e[1]->enmType, 3);
  EXPECT_EQ(e[1]->enmTotalLife, 0);
  EXPECT_EQ(e[1]->enmDamage, 0);
  // The leading blank and the letters after the number in " 45deg" are ignored.
  EXPECT_FLOAT_EQ(e[1]->enmAngle, 45.0f);
  EXPECT_DOUBLE_EQ(e[1]->enmMtx.m[12], 0.0);
  EXPECT_FLOAT_EQ(e[1]->enmRadiusCol, 0.0f);

  // "2x" still counts as type 2, and -3.99 is cut toward zero to -3, not rounded down to -4.
  EXPECT_EQ(e[2]->enmType, 2);
  EXPECT_DOUBLE_EQ(e[2]->enmMtx.m[12], -7.0);
  EXPECT_EQ(e[2]->enmTotalLife, 8);
  EXPECT_EQ(e[2]->enmDamage, -3);

  CaptureStdout();
  kovaFreeEnmList(head);
  // The list is freed from the head on, and each enemy's position is printed as it goes. head
  // points to freed memory after this, so it is loaded again before its next use.
  EXPECT_EQ(GetCapturedStdout(),
            "#dealloc enm : 1, pos #120.125000 #10.000000 #-40.500000\n"
            "#dealloc enm : 2, pos #0.000000 #0.000000 #0.000000\n"
            "#dealloc enm : 3, pos #-7.000000 #0.000000 #0.000000\n");

  // The next level's enemies are numbered from 1 again.
  CaptureStdout();
  head = kovaLoadEnmXmlCfg("def/ent.xml");
  EXPECT_EQ(GetCapturedStdout(), "Adding enm : 1\nAdding enm : 2\nAdding enm : 3\n");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->id, 1);
  CaptureStdout();
  kovaFreeEnmList(head);
  GetCapturedStdout();
}

TEST_F(Definitions, EntityFilesWithoutEnemiesGiveNoList) {
  // This enemy sits inside a group. The reader looks at direct children of the root, so the file
  // parses well and still gives no list.
  ASSERT_TRUE(writeFile("def/none.xml", "<e><texture>a.tga</texture><group><enemy/></group></e>"));
  ASSERT_TRUE(writeFile("def/garbage.xml", "\x01\x02 not xml at all <<<"));
  CaptureStdout();
  EXPECT_EQ(kovaLoadEnmXmlCfg("def/none.xml"), nullptr);
  EXPECT_EQ(kovaLoadEnmXmlCfg("def/garbage.xml"), nullptr);
  EXPECT_EQ(kovaLoadEnmXmlCfg("def/missing.xml"), nullptr);
  EXPECT_EQ(GetCapturedStdout(), "");
  // The three failures leave different traces. A file that doesn't parse logs its error and then
  // the list line all the same, while a missing file stops after the error.
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading entities in def/none.xml ]!\n"
            "- kova \tlog : Creating Enemy List!\n"
            "! kova \tlog : Xml Definition parsing Error ! [ def/garbage.xml: Could not determine tag type at byte 19 ]!\n"
            "- kova \tlog : Creating Enemy List!\n"
            "! kova \tlog : Xml Definition parsing Error ! [ loading entities in def/missing.xml ]!\n");
  // The global enemy count is 0 after loads that found none, so a count from an earlier level
  // can't linger.
  EXPECT_EQ(iEnm, 0u);
}

TEST_F(Definitions, OnlyTheFirstTwentyEnemiesAreKept) {
  std::string xml = "<e>";
  // Each enemy's x is its index, which lets the list show which ones were kept and in what order.
  for (int i = 0; i < 23; ++i) xml += "<enemy><type>1</type><posx>" + std::to_string(i) + "</posx></enemy>";
  xml += "</e>";
  ASSERT_TRUE(writeFile("def/crowd.xml", xml));
  CaptureStdout();
  ENEMY* head = kovaLoadEnmXmlCfg("def/crowd.xml");
  std::string out = GetCapturedStdout();
  std::string expected;
  for (int i = 1; i <= 20; ++i) expected += "Adding enm : " + std::to_string(i) + "\n";
  // 23 - 20 = 3 are left out, reported in one line and not one by one.
  expected += "Skipping enm : 3 beyond the first 20\n";
  EXPECT_EQ(out, expected);
  int count = 0;
  // count is both the position in the list and the x expected there, so a missing or swapped enemy
  // fails here.
  for (ENEMY* e = head; e; e = e->next, ++count) EXPECT_DOUBLE_EQ(e->enmMtx.m[12], count);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(iEnm, 20u);
  CaptureStdout();
  kovaFreeEnmList(head);
  GetCapturedStdout();
}

TEST_F(Definitions, BonusPresetsFillTheirEntryAndTheLaterOneWins) {
  // Presets store texture ids, looked up by name while the file is read, so the textures have to
  // be registered before the load.
  kovaTexManSetTexture(4, "life.tga", 4);
  kovaTexManSetTexture(7, "flash.tga", 7);
  // Type 1 appears twice, and the later element replaces the values of the first: the score goes
  // from 5 to 300 and the texture from 7 to 4. LIFE.TGA has to match life.tga despite its case,
  // and the unregistered spawn texture gives -1.
  ASSERT_TRUE(writeFile("def/presets.xml",
                        "<p>\n"
                        "<bonus><type>1</type><bontexname>flash.tga</bontexname><bonScorePower>5</bonScorePower></bonus>\n"
                        "<bonus><type>0</type><bontexname>LIFE.TGA</bontexname><spawntexname>nothere.tga</spawntexname>"
                        "<bonDashPower>150.7</bonDashPower><bonLifePower>25</bonLifePower>"
                        "<bonWeaponPower>-2.5</bonWeaponPower><bonScorePower>100</bonScorePower></bonus>\n"
                        "<bonus><type>1</type><bontexname>life.tga</bontexname><spawntexname>flash.tga</spawntexname>"
                        "<bonLifePower>x</bonLifePower><bonScorePower>300</bonScorePower></bonus>\n"
                        "</p>\n"));
  bonusSlotPreset[1].bonPosX = 9;  // not the loader's to touch
  CaptureStdout();
  EXPECT_EQ(kovaLoadBonusPresetXmlCfg("def/presets.xml"), 0);
  EXPECT_EQ(GetCapturedStdout(), " bonus name : 1\n bonus name : 0\n bonus name : 1\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading bonus preset in def/presets.xml ]!\n"
            "- kova \tlog : Loading Bonus preset ( 1 )!\n"
            "- kova \tlog : Loading Bonus preset ( 0 )!\n"
            "- kova \tlog : Loading Bonus preset ( 1 )!\n");
  const BONUS& life = bonusSlotPreset[0];
  EXPECT_EQ(life.bonType, 0);
  EXPECT_EQ(life.bonTexId, 4);
  EXPECT_EQ(life.spawnTexId, -1);
  // Powers are whole numbers cut toward zero: 150.7 gives 150 and -2.5 gives -2.
  EXPECT_EQ(life.bonDashPower, 150);
  EXPECT_EQ(life.bonLifePower, 25);
  EXPECT_EQ(life.bonWeaponPower, -2);
  EXPECT_EQ(life.bonScorePower, 100);
  const BONUS& second = bonusSlotPreset[1];
  EXPECT_EQ(second.bonType, 1);
  EXPECT_EQ(second.bonTexId, 4);
  EXPECT_EQ(second.spawnTexId, 7);
  // Text without digits reads as 0 and doesn't cause the bonus to be skipped.
  EXPECT_EQ(second.bonLifePower, 0);
  EXPECT_EQ(second.bonScorePower, 300);
  EXPECT_FLOAT_EQ(second.bonPosX, 9.0f);
}

TEST_F(Definitions, BonusesWithoutAUsableTypeAndFilesWithoutBonusesLeaveThePresets) {
  // Marks the first and last entries. A bonus without a type must not be read as type 0 and land
  // in entry 0, so that entry has to keep its 100.
  bonusSlotPreset[0].bonScorePower = 100;
  bonusSlotPreset[9].bonScorePower = 900;
  // The usable type 9 comes after the three bad ones, which shows that a skipped bonus doesn't end
  // the reading.
  ASSERT_TRUE(writeFile("def/bad.xml",
                        "<p><bonus><type>10</type><bonScorePower>1</bonScorePower></bonus>"
                        "<bonus><type>-1</type><bonScorePower>2</bonScorePower></bonus>"
                        "<bonus><bonScorePower>3</bonScorePower></bonus>"
                        "<bonus><type>9</type><bonScorePower>4</bonScorePower></bonus></p>"));
  ASSERT_TRUE(writeFile("def/nobonus.xml", "<p><texture>a.tga</texture><particle/></p>"));
  CaptureStdout();
  // The result is 0 for a good file, a file without bonuses and a missing one alike, so it can't
  // be used to detect a failure; the log can.
  EXPECT_EQ(kovaLoadBonusPresetXmlCfg("def/bad.xml"), 0);
  EXPECT_EQ(kovaLoadBonusPresetXmlCfg("def/nobonus.xml"), 0);
  EXPECT_EQ(kovaLoadBonusPresetXmlCfg("def/missing.xml"), 0);
  EXPECT_EQ(GetCapturedStdout(),
            " bonus skipped : type 10\n bonus skipped : type -1\n bonus skipped : type \n bonus name : 9\n");
  EXPECT_EQ(log.take(),
            "- kova \tlog : Xml Definition parsing Success ! [ loading bonus preset in def/bad.xml ]!\n"
            "- kova \tlog : Loading Bonus preset ( 9 )!\n"
            "- kova \tlog : Xml Definition parsing Success ! [ loading bonus preset in def/nobonus.xml ]!\n"
            "! kova \tlog : Xml Definition parsing Error ! [ loading bonus preset in def/missing.xml ]!\n");
  EXPECT_EQ(bonusSlotPreset[0].bonScorePower, 100);
  EXPECT_EQ(bonusSlotPreset[9].bonScorePower, 4);
}

// The generated campaign's chain, read the way the level setup reads it.
TEST_F(Definitions, TheCampaignChainReadsThroughToTheEnd) {
  std::string data = campaignDataDir();
  if (data.empty()) GTEST_SKIP() << "campaign not generated";
  // Copied into the test's own folder, so that the relative names inside the definition files
  // resolve there.
  ASSERT_TRUE(copyFolder(data + "/def", "def"));
  std::string current = "def/lvl1.xml";
  int levels = 0;
  CaptureStdout();
  // "end" is the name that closes the chain. The limit of 20 stops the loop if a level leads back
  // to an earlier one.
  while (current != "end" && levels < 20) {
    std::string base;
    // The temporary string lives until the call returns, long enough for the loader to use its
    // name. The three texts kept here come from different nodes, so they stay good together while
    // the nodes below are read.
    const char* entity = kovaLoadLvlXmlCfg((base + current).c_str(), KOVA_LVL_DEF);
    const char* presets = kovaLoadLvlXmlCfg((base + current).c_str(), KOVA_LVL_PRESETS);
    const char* next = kovaLoadLvlXmlCfg((base + current).c_str(), KOVA_LVL_NEXT);
    ASSERT_TRUE(entity && presets && next) << current;
    for (int node : {KOVA_LVL_DMF, KOVA_LVL_MUSIC, KOVA_LVL_TITLE})
      EXPECT_NE(kovaLoadLvlXmlCfg((base + current).c_str(), node), nullptr) << current << " node " << node;
    ENEMY* enemies = kovaLoadEnmXmlCfg((base + entity).c_str());
    EXPECT_NE(enemies, nullptr) << entity;
    int count = 0;
    for (ENEMY* e = enemies; e; e = e->next) ++count;
    // The list is counted and freed within the turn, before the next level's enemies are loaded.
    EXPECT_LE(count, ENEMYMAXNUM);
    kovaFreeEnmList(enemies);
    kovaLoadBonusPresetXmlCfg((base + presets).c_str());
    // Assigning to a std::string copies the name, so reading the next level can replace the
    // loader's text without changing current.
    current = next;
    ++levels;
  }
  GetCapturedStdout();
  EXPECT_EQ(current, "end");
  EXPECT_GE(levels, 1);
  // The preset table is global and outlasts the loop, so this looks at what the whole chain of
  // levels has left in it.
  EXPECT_EQ(bonusSlotPreset[0].bonType, 0);
  EXPECT_EQ(bonusSlotPreset[1].bonType, 1);
  EXPECT_GT(bonusSlotPreset[0].bonLifePower + bonusSlotPreset[0].bonScorePower, 0);
  // The log is taken once, after every level, so one failed parse anywhere in the chain shows up
  // here.
  EXPECT_EQ(log.take().find("Error"), std::string::npos);
}
