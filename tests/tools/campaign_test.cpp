// The generated demo campaign: every file it writes is read by the game's own reader.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/kovafile.h"
#include "core/kovatexman.h"
#include "effects/kovaparticles2.h"
#include "extern/audio.h"
#include "font/gltexfont.h"
#include "font/gltexfonttga.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaenemykind.h"
#include "gameplay/kovaplayer.h"
#include "gameplay/kovasound.h"
#include "glcontext.h"
#include "model/milkshapemodel.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// A scratch working folder with a copy of the campaign (the readers refuse links that lead
// out of the data folder), so the readers' log and traces never land in the campaign.
class Campaign : public ::testing::Test {
 protected:
  void SetUp() override {
    data = campaignDataDir();
    if (data.empty()) GTEST_SKIP() << "the campaign has not been generated";
    // The current folder is already the temporary one here, as the dir member is constructed
    // before SetUp runs.
    fs::copy(data, ".", fs::copy_options::recursive);
  }
  std::string data;
  TempDir dir;
};

struct LevelFiles {
  // def is the path of the level's own file; the others are texts read from it, "" where the
  // reader gave null.
  std::string def, entity, presets, map, music, title, next;
};

std::vector<LevelFiles> followChain() {
  std::vector<LevelFiles> levels;
  std::string current = "def/lvl1.xml";
  // The cap of 10 ends the walk when levels name each other in a circle; the tests then fail on
  // the count of 3 instead of hanging.
  while (current != "end" && levels.size() < 10) {
    auto node = [&](int n) {
      const char* text = kovaLoadLvlXmlCfg(current.c_str(), n);
      return std::string(text ? text : "");
    };
    // The values must stay in the order of the struct's fields, as they are all strings and a swap
    // would still compile.
    LevelFiles l{current, node(KOVA_LVL_DEF), node(KOVA_LVL_PRESETS), node(KOVA_LVL_DMF), node(KOVA_LVL_MUSIC),
                 node(KOVA_LVL_TITLE), node(KOVA_LVL_NEXT)};
    levels.push_back(l);
    current = l.next;
  }
  return levels;
}

std::vector<std::string> filesUnder(const std::string& root) {
  std::vector<std::string> out;
  // Paths are kept relative to root so that two trees can be compared name by name, and sorted
  // below because the iterator promises no order.
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs the generator itself into two folders, so unlike the Campaign tests it needs no campaign
// built beforehand.
TEST(Generator, WritesTheSameBytesOnEveryRun) {
  TempDir dir;
  for (const char* out : {"a", "b"}) {
    std::string command = std::string(KOVA_MAKEDATA_PATH) + " " + dir.path() + "/" + out + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::vector<std::string> a = filesUnder("a"), b = filesUnder("b");
  // The name lists must match before the contents are compared, since the loop walks only a and
  // would miss a file that only b has.
  ASSERT_EQ(a, b);
  // Two empty folders would also be equal; this makes sure something was written.
  EXPECT_GT(a.size(), 60u);
  for (const std::string& f : a) EXPECT_EQ(readFile("a/" + f), readFile("b/" + f)) << f;
}

TEST_F(Campaign, ChainOfThreeLevelsEndsAndNamesExistingFiles) {
  std::vector<LevelFiles> levels = followChain();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].next, "def/lvl2.xml");
  EXPECT_EQ(levels[1].next, "def/lvl3.xml");
  EXPECT_EQ(levels[2].next, "end");
  std::set<std::string> titles;
  for (const LevelFiles& l : levels) {
    for (const std::string& f : {l.entity, l.presets, l.map, l.music})
      EXPECT_FALSE(kovaResolvePath(f.c_str()).empty()) << f << " named by " << l.def;
    titles.insert(l.title);
  }
  // A set drops duplicates, so two levels sharing a title would leave fewer than 3.
  EXPECT_EQ(titles.size(), 3u) << "each level has its own title";
}

TEST_F(Campaign, EnemiesFitTheModelTableAndGetHarderLevelByLevel) {
  std::vector<LevelFiles> levels = followChain();
  ASSERT_EQ(levels.size(), 3u);
  std::vector<int> counts;
  std::vector<float> speeds, lives, damages;
  for (const LevelFiles& l : levels) {
    ENEMY* list = kovaLoadEnmXmlCfg(l.entity.c_str());
    ASSERT_NE(list, nullptr) << l.entity;
    int n = 0;
    // Summed over the level and divided by its enemy count below, so having more enemies does not
    // by itself make a level look harder.
    float speed = 0, life = 0, damage = 0;
    std::set<int> kinds;
    for (ENEMY* e = list; e; e = e->next, n++) {
      // A fair opening: nobody starts within chasing distance (150) of the player's start
      // at (100, 0), nor so near that one wander step brings it there.
      EXPECT_GE(std::hypot(e->enmMtx.m[12] - 100.0, e->enmMtx.m[14]), 155.0) << l.entity << " enemy " << n;
      // Small enough to come within attacking distance (10) of the player's sphere (5).
      EXPECT_LT(2 * e->enmRadiusCol + 5.0f, 10.0f) << l.entity << " enemy " << n;
      life += e->enmTotalLife;
      damage += e->enmDamage;
      const ENEMYKIND* kind = kovaEnemyKind(e->enmType);
      // Must stop the test here, because kind is dereferenced on the next line.
      ASSERT_NE(kind, nullptr) << l.entity << ": type " << e->enmType;
      EXPECT_TRUE(kind->countsForWin) << kind->name;
      kinds.insert(e->enmType);
      EXPECT_GT(e->enmRadiusCol, 0.0f);
      // The height bound scales with the enemy: a colradius of 2 allows a centre from 4 up to, but
      // not including, 7.
      EXPECT_GT(e->enmTotalLife, 0);
      // Resting on the floor (world y 0) with its sphere of radius 2 * colradius, or just above.
      EXPECT_GE(e->enmMtx.m[13], 2 * e->enmRadiusCol);
      EXPECT_LT(e->enmMtx.m[13], 2 * e->enmRadiusCol + 3);
      speed += e->enmForwardSpeed;
    }
    kovaFreeEnmList(list);
    EXPECT_LE(n, ENEMYMAXNUM);
    counts.push_back(n);
    // An empty list would give 0 / 0, a NaN, and every comparison with it below fails.
    speeds.push_back(speed / n);
    lives.push_back(life / n);
    damages.push_back(damage / n);
  }
  // Compares level 1 with 2 and level 2 with 3; equal values fail too.
  for (int i : {0, 1}) {
    EXPECT_LT(counts[i], counts[i + 1]) << "level " << i + 1;
    EXPECT_LT(speeds[i], speeds[i + 1]) << "level " << i + 1;
    EXPECT_LT(lives[i], lives[i + 1]) << "level " << i + 1;
    EXPECT_LT(damages[i], damages[i + 1]) << "level " << i + 1;
  }
}

TEST_F(Campaign, PresetsHoldTheStreamsPlaySpawnsAndBothBonusKinds) {
  for (const LevelFiles& l : followChain()) {
    // The slots are global, so they are cleared first; otherwise a bonus missing from this level's
    // file could pass on values from the level before.
    for (BONUS& b : bonusSlotPreset) b = BONUS{};
    kovaLoadBonusPresetXmlCfg(l.presets.c_str());
    // The order is fixed: slot 0 must hold the life bonus and slot 1 the dash bonus.
    EXPECT_GT(bonusSlotPreset[0].bonLifePower, 0) << l.presets;
    EXPECT_GT(bonusSlotPreset[1].bonDashPower, 0) << l.presets;
    std::set<int> ids;
    particleStm* presets = kovaLoadPStmPresetXmlCfg(l.presets.c_str());
    for (particleStm* p = presets; p; p = p->partSysNext) ids.insert(p->id);
    EXPECT_TRUE(ids.count(2) && ids.count(3)) << l.presets;
    particleStm* statics = kovaLoadPStmXmlCfg(l.entity.c_str());
    // The level's entity file must place at least one stream of its own, apart from the presets.
    EXPECT_NE(statics, nullptr) << l.entity;
    kovaFreePStmList(statics);
    kovaFreePStmList(presets);
  }
}

// The resource lists load every texture and sound through the slot tables, so the names the
// code and the particle streams look up are all there.
TEST_F(Campaign, ResourceListsFillTheSlotsTheGameLooksUp) {
  // Comes before the resource lists, since creating textures needs a current GL context.
  ASSERT_TRUE(openTestContext(64, 64));
  kovaSoundInit();
  for (const LevelFiles& l : followChain()) {
    // Emptied for each level, so a texture can only be found if this level's own two files list
    // it.
    kovaTexManFreeList();
    kovaLoadResXmlCfg(l.entity.c_str());
    kovaLoadResXmlCfg(l.presets.c_str());
    for (const char* name : {"impact.tga", "ring_blue.tga"}) {
      char lookup[KOVA_NAME_SIZE];
      snprintf(lookup, sizeof lookup, "%s", name);
      int slot = kovaTexManGetTextureId(lookup);
      // Stops on a negative slot, which would otherwise index textureSlot out of range on the next
      // line.
      ASSERT_GE(slot, 0) << name << " in " << l.entity;
      EXPECT_TRUE(textureSlot[slot].texLoaded);
    }
    for (int id : {10, 11, 12, 13, 16, 17, 18}) EXPECT_NE(soundSlot[id].sndPtr, nullptr) << "sound " << id;
    for (const std::string& file : {l.entity, l.presets}) {
      // Each file goes to its own reader: the entity file holds placed streams, the presets file
      // the preset ones.
      particleStm* list =
          file == l.entity ? kovaLoadPStmXmlCfg(file.c_str()) : kovaLoadPStmPresetXmlCfg(file.c_str());
      // The streams are read after the resource lists because their texture names are looked up
      // among the loaded textures; a negative texid is a name that was not there.
      for (particleStm* p = list; p; p = p->partSysNext) EXPECT_GE(p->texid, 0) << file;
      kovaFreePStmList(list);
    }
    kovaLoadBonusPresetXmlCfg(l.presets.c_str());
    EXPECT_GE(bonusSlotPreset[0].bonTexId, 0);
    EXPECT_GE(bonusSlotPreset[1].bonTexId, 0);
  }
  kovaSoundClose();
  closeTestContext();
}

TEST_F(Campaign, EveryPictureLoadsIntoATextureSlot) {
  ASSERT_TRUE(openTestContext(64, 64));
  int count = 0;
  for (const char* folder : {"textures", "skybox", "models"})
    for (const std::string& f : filesUnder(data + "/" + folder)) {
      if (fs::path(f).extension() != ".tga") continue;
      // The listed names are relative to their folder, so the resource folder has to follow it,
      // closing slash included.
      kovaSetResDir((std::string("./") + folder + "/").c_str());
      // Frees the previous picture, so the number of pictures is not limited by the number of
      // slots.
      kovaTexManFreeList();
      EXPECT_EQ(kovaTexManLoad(f.c_str(), 1, 1, GL_CLAMP_TO_EDGE), 1) << folder << "/" << f;
      count++;
    }
  for (const char* face : {"skyfront", "skyback", "skyup", "skydown", "skyleft", "skyright"})
    EXPECT_TRUE(fs::exists(data + "/skybox/" + face + ".tga")) << face;
  // Guards against folders that are nearly empty, where the loop above would pass without checking
  // much.
  EXPECT_GT(count, 30);
  closeTestContext();
}

// The font reader takes the picture, and code 'A' sits in the grid where the glyph map looks.
TEST_F(Campaign, FontPictureIsASixteenBySixteenGridTheFontReaderTakes) {
  ASSERT_TRUE(openTestContext(64, 64));
  EXPECT_EQ(fontLoad("textures/font.tga", 1), 1);
  EXPECT_EQ(texFormat, unsigned(GL_RGBA));
  closeTestContext();
  // Read again as raw bytes, because the checks below need the pixels themselves and not the
  // uploaded texture.
  std::string tga = readFile("textures/font.tga");
  ASSERT_GE(tga.size(), 18u);
  // Width and height are stored low byte first at 12 and 14; the unsigned casts keep large bytes
  // from turning negative.
  int w = (unsigned char)tga[12] | (unsigned char)tga[13] << 8, h = (unsigned char)tga[14] | (unsigned char)tga[15] << 8;
  ASSERT_EQ(w, h);
  // Leaves room for the 18 header bytes and four bytes a pixel and nothing else, so the offsets
  // used in coverage are exact: a 256 pixel square takes 18 + 262144 = 262162 bytes.
  ASSERT_EQ(tga.size(), 18u + size_t(w) * h * 4);
  // Alpha coverage of the cell of a code, found from its texture coordinate like the text drawing does.
  auto coverage = [&](int code) {
    // In a 256 pixel picture a cell is 16 wide, and a texture coordinate of 0.25 starts it at
    // pixel 64.
    int cell = w / 16, x0 = int(tPoints[code][0] * w), y0 = int(tPoints[code][1] * h);
    long sum = 0;
    for (int y = y0; y < y0 + cell; y++)
      for (int x = x0; x < x0 + cell; x++) sum += (unsigned char)tga[18 + (size_t(y) * w + x) * 4 + 3];
    return sum;
  };
  // Code 0 and the space must be fully transparent, or text would show marks where nothing
  // belongs.
  EXPECT_EQ(coverage(0), 0);
  EXPECT_EQ(coverage(' '), 0);
  // Asks for more than 20 fully opaque pixels' worth of alpha; 0xe9 samples the half of the grid
  // above code 127.
  for (int code : {int('A'), int('g'), int('0'), int('%'), int('('), 0xe9}) EXPECT_GT(coverage(code), 255 * 20) << code;
  // 'I' covers less than 'W': the glyphs are the letters they stand for, not a shifted row.
  EXPECT_LT(coverage('I'), coverage('W'));
}

// Skinned vertex positions of a model in its current pose.
std::vector<std::array<float, 3>> skinned(const MODEL& m) {
  std::vector<std::array<float, 3>> out;
  for (int i = 0; i < m.numVertices; i++) {
    const Vertex& v = m.pVertices[i];
    // A negative boneID means no joint moves the vertex, so its stored position is already final.
    if (v.boneID < 0) {
      out.push_back({v.location[0], v.location[1], v.location[2]});
      continue;
    }
    const float* f = m.pJoints[v.boneID].mat_final;
    std::array<float, 3> p;
    // The matrix is column-major with the translation in 12 to 14: x is f[0] * x + f[4] * y + f[8]
    // * z + f[12].
    for (int r = 0; r < 3; r++)
      p[r] = f[r] * v.location[0] + f[4 + r] * v.location[1] + f[8 + r] * v.location[2] + f[12 + r];
    out.push_back(p);
  }
  return out;
}

TEST_F(Campaign, ModelsLoadStandOnTheirSpheresAndEveryClipMoves) {
  struct Expect {
    std::string file;
    float feet;  // lowest point at the bind pose
    const CLIPSET* clips;
  };
  // This model is not among the enemy kinds, so it is entered by hand with the standard clips.
  std::vector<Expect> models = {{"models/brigand.ms3d", 0.0f, &kovaStandardClips}};
  const std::map<std::string, float> enemyFeet = {{"zumbiz", -4.0f}, {"ninbotz", -3.6f}, {"golem2", -5.2f}};
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    // Checked before at(), which would throw for a kind the map does not know.
    ASSERT_TRUE(enemyFeet.count(kind.name)) << "a new kind: say where its model's feet are";
    models.push_back({kind.modelFile, enemyFeet.at(kind.name), &kind.clips});
  }
  for (const Expect& e : models) {
    std::string bytes = readFile(e.file);
    MODEL m;
    Model_New(&m);
    ASSERT_EQ(Model_LoadModelMemory(&m, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                    e.file.c_str(), "test", 0),
              1)
        << e.file;
    EXPECT_GT(m.numJoints, 1);
    ASSERT_EQ(m.numMaterials, 1);
    EXPECT_TRUE(fs::exists(std::string("models/") + m.pMaterials[0].pTextureFilename)) << e.file;
    // Taken before any animation call, as skinned reads whatever pose the joints hold at that
    // moment; every clip is measured against this one.
    std::vector<std::array<float, 3>> bind = skinned(m);
    float low = 1e9f, high = -1e9f;
    for (const auto& p : bind) low = std::min(low, p[1]), high = std::max(high, p[1]);
    EXPECT_NEAR(low, e.feet, 0.01f) << e.file;
    EXPECT_GT(high - low, 7.0f) << e.file;
    // A frame inside each clip the game plays, evaluated right after a restart.
    for (const CLIPRANGE& clip : e.clips->clip) {
      // A third of the way in, on a whole number of frames from the start: a clip of 10 to 40
      // gives 10 + 10 = 20, played as 20 to 23.
      const float frame = clip.first + std::floor((clip.last - clip.first) / 3);
      Model_Restart(&m);
      Model_AdvanceAnimation(&m, frame, frame + 3);
      std::vector<std::array<float, 3>> posed = skinned(m);
      // The largest shift of any vertex, so one moving limb is enough: a vertex displaced by (0.3,
      // 0, 0.4) has moved 0.5 and passes.
      float moved = 0;
      for (size_t i = 0; i < bind.size(); i++)
        moved = std::max(moved, std::hypot(posed[i][0] - bind[i][0], posed[i][1] - bind[i][1],
                                           posed[i][2] - bind[i][2]));
      EXPECT_GT(moved, 0.4f) << e.file << " frame " << frame;
    }
    Model_Delete(&m);
  }
  std::string bytes = readFile("models/bonus.ms3d");
  MODEL bonus;
  Model_New(&bonus);
  ASSERT_EQ(Model_LoadModelMemory(&bonus, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  "models/bonus.ms3d", "test", 0),
            1);
  EXPECT_GE(bonus.numMaterials, 1);
  EXPECT_GT(bonus.numTriangles, 0);
  Model_Delete(&bonus);
}

TEST_F(Campaign, SoundsAndTunesOpenInTheAudioLayer) {
  ASSERT_EQ(audioInit(22050, 8), 1) << "SDL_AUDIODRIVER=dummy gives a mixer without a device";
  std::vector<std::string> wavs;
  for (const std::string& f : filesUnder(data + "/audio")) {
    AudioSample* s = audioSampleLoad(("audio/" + f).c_str());
    EXPECT_NE(s, nullptr) << f;
    // Freed while the audio layer is still open; audioShutdown comes last.
    audioSampleFree(s);
    wavs.push_back(f);
  }
  // Counts every file in the folder, so adding or removing an effect means changing this number.
  EXPECT_EQ(wavs.size(), 7u);
  for (const LevelFiles& l : followChain()) {
    AudioMusic* music = audioMusicLoad(l.music.c_str());
    EXPECT_NE(music, nullptr) << l.music;
    audioMusicFree(music);
  }
  audioShutdown();
}

// Plays something through SDL's disk driver for ms milliseconds and gives the share of the
// 10 ms windows of the mix whose loudest sample is plainly audible.
template <typename Play>
double audibleShare(const std::string& rawPath, int ms, Play play) {
  // Both variables must be set before audioInit, since SDL reads them while opening the device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", rawPath.c_str(), 1);
  // A negative share fails the callers' checks, so a mixer that does not open is not mistaken for
  // silence.
  if (audioInit(44100, 8) != 1) return -1;
  // play starts the sound and returns a function that frees it, which lets this template serve
  // music and samples alike.
  auto held = play();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The mixer is shut down before held() frees the sound, so nothing is still playing from the
  // memory, and before the file is read back.
  audioShutdown();
  held();
  std::string raw = readFile(rawPath);
  // 10 ms at 44100 Hz is 441 frames, each of two 16-bit channels, so a window is 1764 bytes. An
  // incomplete window at the end is not counted.
  const size_t window = 441 * 4;
  int windows = 0, audible = 0;
  for (size_t start = 0; start + window <= raw.size(); start += window, windows++) {
    int peak = 0;
    // Steps by one 16-bit sample, left and right alike, so sound in either channel is enough.
    for (size_t i = start; i < start + window; i += 2)
      peak = std::max(peak, std::abs(int(int16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8))));
    // Full scale is 32767, so a peak has to pass about 3 percent of it.
    audible += peak > 1000;
  }
  // A file without one full window gives 0 and fails the callers' checks as well.
  return windows ? double(audible) / windows : 0;
}

// The tunes play on without gaps, and every effect makes itself heard.
TEST_F(Campaign, TunesAndEffectsAreAudibleThroughTheMixer) {
  for (const LevelFiles& l : followChain()) {
    double share = audibleShare(dir.path() + "/music.raw", 900, [&] {
      AudioMusic* music = audioMusicLoad(l.music.c_str());
      audioMusicSetMasterVolume(music, 255);
      audioMusicPlay(music);
      // Captures the pointer by value, because the local variable is gone by the time the function
      // is called.
      return [music] { audioMusicFree(music); };
    });
    EXPECT_GT(share, 0.7) << l.music;
  }
  for (const std::string& f : filesUnder(data + "/audio")) {
    double share = audibleShare(dir.path() + "/effect.raw", 300, [&] {
      AudioSample* sample = audioSampleLoad(("audio/" + f).c_str());
      audioSetSfxMasterVolume(255);
      audioPlaySound(sample);
      return [sample] { audioSampleFree(sample); };
    });
    // Lower than for the tunes, as an effect may end early and leave silence: 40 ms of sound in
    // 300 ms is 4 windows of 30, or 0.13.
    EXPECT_GT(share, 0.1) << f;
  }
}

}  // namespace
