// The <model> elements of an entity file and the player's start in a level definition file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gameplay/kovacharmodel.h"
#include "gameplay/kovadefs.h"
#include "testfiles.h"

namespace {

// Wraps the elements in a root, writes them to a relative file name and loads them over the
// defaults. The caller makes its TempDir first, so that the file lands there. What the loader
// prints is thrown away.
CHARMODELSET readModels(const std::string& body) {
  EXPECT_TRUE(writeFile("ent.xml", "<entities>" + body + "</entities>"));
  CHARMODELSET set;
  // The defaults have to be in place before the load, because an element replaces only the
  // settings it names.
  kovaCharModelDefaults(&set);
  testing::internal::CaptureStdout();
  kovaLoadCharModelXmlCfg("ent.xml", &set);
  testing::internal::GetCapturedStdout();
  return set;
}

void expectClip(const CLIPRANGE& clip, float first, float last, const char* what) {
  EXPECT_FLOAT_EQ(clip.first, first) << what;
  EXPECT_FLOAT_EQ(clip.last, last) << what;
}

}  // namespace

// Without <model> elements every character wears what the game ships, with the standard clips.
TEST(CharModels, WithoutElementsEveryCharacterKeepsItsShippedModel) {
  TempDir dir;
  // The file has an entity but no model element, so the load must leave every default as it was.
  CHARMODELSET set = readModels("<enemy><type>1</type></enemy>");
  const CHARMODEL* player = kovaCharModel(set, KOVA_PLAYER_KIND);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->file, "models/brigand.ms3d");
  // colRadius is measured in the model's own units; multiplied by the scale it gives the radius in
  // the scene, which should be 2.5 whatever the model's size.
  EXPECT_FLOAT_EQ(player->colRadius * player->scale, 2.5f);
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    const CHARMODEL* m = kovaCharModel(set, kind.enmType);
    ASSERT_NE(m, nullptr) << kind.name;
    EXPECT_EQ(m->file, kind.modelFile);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_FLOAT_EQ(m->offsetY, 0.0f);
    EXPECT_FLOAT_EQ(m->fps, 0.0f);
    EXPECT_FALSE(m->fromFile);
    for (int c = 0; c < CLIP_COUNT; ++c) expectClip(m->clips.clip[c], kind.clips.clip[c].first, kind.clips.clip[c].last, kind.name);
    // A range whose last frame isn't after its first holds no clip: the shipped models have no
    // death clip.
    EXPECT_FALSE(m->death.last > m->death.first);
  }
  // A kind that no model has gives a null pointer, which callers must check before using the
  // result.
  EXPECT_EQ(kovaCharModel(set, 99), nullptr);
}

TEST(CharModels, AnElementSetsItsKindsModelPlacementClipsAndRate) {
  TempDir dir;
  CHARMODELSET set = readModels(
      "<model><kind> 2 </kind><file>models/ninja.ms3d</file><scale>0.5</scale><offsety>-8</offsety>"
      "<yaw>180</yaw><fps>25</fps><walk>1 14</walk><attack>32 44</attack><hit>45.5 52</hit>"
      "<idle>206 250</idle><death>166 183</death></model>"
      "<model><kind>player</kind><file>models\\hero.ms3d</file><scale>0.125</scale><colradius>20</colradius>"
      "<idle>2 30</idle></model>");
  // The reference points into set, so it is good for as long as set lives. The kind was written as
  // " 2 ", and the blanks around it don't matter.
  const CHARMODEL& ninja = *kovaCharModel(set, 2);
  EXPECT_TRUE(ninja.fromFile);
  EXPECT_EQ(ninja.file, "models/ninja.ms3d");
  EXPECT_FLOAT_EQ(ninja.scale, 0.5f);
  EXPECT_FLOAT_EQ(ninja.offsetY, -8.0f);
  EXPECT_FLOAT_EQ(ninja.yaw, 180.0f);
  EXPECT_FLOAT_EQ(ninja.fps, 25.0f);
  expectClip(ninja.clips.clip[CLIP_WALK], 1, 14, "walk");
  expectClip(ninja.clips.clip[CLIP_ATTACK], 32, 44, "attack");
  expectClip(ninja.clips.clip[CLIP_HIT], 45.5f, 52, "hit");
  expectClip(ninja.clips.clip[CLIP_IDLE], 206, 250, "idle");
  expectClip(ninja.death, 166, 183, "death");
  EXPECT_FALSE(kovaCharModel(set, 1)->fromFile) << "other kinds keep theirs";

  const CHARMODEL& player = *kovaCharModel(set, KOVA_PLAYER_KIND);
  // The backslash stays as written; the loader does not rewrite separators.
  EXPECT_EQ(player.file, "models\\hero.ms3d");
  // 20 × 0.125 = 2.5, the same scene radius as the shipped player model.
  EXPECT_FLOAT_EQ(player.colRadius * player.scale, 2.5f);
  expectClip(player.clips.clip[CLIP_IDLE], 2, 30, "player idle");
  // The element names no walk clip, so the default range 5 to 20 survives next to the new idle
  // range.
  expectClip(player.clips.clip[CLIP_WALK], 5, 20, "player walk stays standard");
}

// A value the game cannot use keeps the setting it would have replaced; the element's
// good values still count.
TEST(CharModels, UnusableValuesKeepTheSettingTheyWouldReplace) {
  TempDir dir;
  // Each row holds one unusable value: a number that is zero, negative, too large, not finite or
  // followed by other text; a clip with one or three numbers, running backwards or starting below
  // 0; a file name that is empty, absolute or climbs out with "..", with either kind of slash.
  struct Case {
    const char* element;
  } cases[] = {
      {"<scale>0</scale>"},        {"<scale>-2</scale>"},          {"<scale>abc</scale>"},
      {"<scale>1e9</scale>"},      {"<scale>2x</scale>"},          {"<fps>0</fps>"},
      {"<fps>nan</fps>"},          {"<walk>5</walk>"},             {"<walk>20 5</walk>"},
      {"<walk>-1 3</walk>"},       {"<walk>1 2 3</walk>"},         {"<walk>inf 3</walk>"},
      {"<file>../../etc/passwd</file>"}, {"<file>/etc/passwd</file>"}, {"<file></file>"},
      {"<file>models/..\\..\\x.ms3d</file>"}, {"<offsety>1e30</offsety>"}, {"<yaw>720</yaw>"},
  };
  for (const Case& c : cases) {
    // The good offset of -3 in front shows that one bad value doesn't cost the element its others.
    // The 1e30 row has two offsety elements, and -3 has to hold there too.
    CHARMODELSET set = readModels(std::string("<model><kind>1</kind><offsety>-3</offsety>") + c.element + "</model>");
    const CHARMODEL& m = *kovaCharModel(set, 1);
    SCOPED_TRACE(c.element);
    // The element still counts as read, even though its one other setting was refused.
    EXPECT_TRUE(m.fromFile);
    EXPECT_EQ(m.file, "models/zumbiz.ms3d");
    EXPECT_FLOAT_EQ(m.scale, 1.0f);
    EXPECT_FLOAT_EQ(m.fps, 0.0f);
    EXPECT_FLOAT_EQ(m.yaw, 0.0f);
    EXPECT_FLOAT_EQ(m.offsetY, -3.0f);
    expectClip(m.clips.clip[CLIP_WALK], 5, 20, c.element);
  }
  // Here the kind itself is unusable: an unknown number, a word that merely begins with "player",
  // and none at all. The whole element is dropped, so the scale of 2 must not reach any model.
  CHARMODELSET skipped = readModels("<model><kind>7</kind><scale>2</scale></model><model><kind>players</kind></model>"
                                    "<model><scale>2</scale></model>");
  for (const CHARMODEL& m : skipped.models) EXPECT_FALSE(m.fromFile) << m.kind;
}

TEST(PlayerStart, TheLevelFileMayPlaceAndTurnThePlayer) {
  TempDir dir;
  // found says whether the file has a playerstart element, not whether its values were usable: the
  // last row has three bad values, returns 1 and keeps all the old numbers.
  struct Case {
    const char* level;
    float x, y, z, heading;
    int found;
  } cases[] = {
      {"<l><leveldmf>m</leveldmf></l>", 100, 10, 0, 45, 0},
      {"<l><playerstart><posx>-20</posx><posy>4.5</posy><posz>300</posz><angle>90</angle></playerstart></l>", -20, 4.5f,
       300, 90, 1},
      {"<l><playerstart><posy>30</posy></playerstart></l>", 100, 30, 0, 45, 1},
      {"<l><playerstart><posx>abc</posx><posz>1e9</posz><angle>nan</angle></playerstart></l>", 100, 10, 0, 45, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFile("lvl.xml", c.level));
    // These are the caller's defaults. The loader writes over just what the file gives, so they
    // must be set before each call; in the third row y becomes 30 and the rest stays.
    float pos[3] = {100, 10, 0}, heading = 45;
    EXPECT_EQ(kovaLoadLvlStart("lvl.xml", pos, &heading), c.found) << c.level;
    EXPECT_FLOAT_EQ(pos[0], c.x) << c.level;
    EXPECT_FLOAT_EQ(pos[1], c.y) << c.level;
    EXPECT_FLOAT_EQ(pos[2], c.z) << c.level;
    EXPECT_FLOAT_EQ(heading, c.heading) << c.level;
  }
  // A file that can't be read returns 0 and leaves the caller's position alone.
  float pos[3] = {1, 2, 3}, heading = 4;
  EXPECT_EQ(kovaLoadLvlStart("missing.xml", pos, &heading), 0);
  EXPECT_FLOAT_EQ(pos[1], 2.0f);
}
