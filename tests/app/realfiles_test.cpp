// A campaign made of files nobody here made: the DeleD city map with placeholder pictures for
// everything it names, and MilkShape characters with their scales, lifts and clips set in the
// entity file. The checker passes it, and it plays: every light map loaded, every character
// standing on the street and moving, and no white where textures should be.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "core/kovatexman.h"
#include "extern/physics.h"
#include "level/dmf.h"
#include "model/model.h"
#include "playfixture.h"
#include "tgawriter.h"

namespace fs = std::filesystem;

namespace {

// Where the street runs: the player starts on it looking along it (+z), the enemies ahead.
const char kStart[] = "<playerstart><posx>100</posx><posy>-50</posy><posz>-130</posz><angle>0</angle></playerstart>";

struct Character {
  const char* kind;
  const char* file;  // in the real data's ms3d folder
  const char* settings;
};

// Scales bring each model to about ten units; lifts put the feet (each model's lowest point
// is at 0) on the bottom of the collision sphere: -2 x colradius for enemies, 0 for the player.
const Character kCharacters[] = {
    {"player", "h3d_human.ms3d",
     "<scale>0.13</scale><colradius>19.2</colradius><offsety>0</offsety><fps>24</fps>"
     "<walk>1 29</walk><attack>1 29</attack><hit>1 29</hit><idle>1 29</idle>"},
    {"1", "wr_zombie.ms3d",
     "<scale>0.5</scale><offsety>-8</offsety><fps>24</fps><walk>2 20</walk><attack>38 47</attack><hit>48 57</hit>"
     "<idle>110 130</idle><death>96 108</death>"},
    {"2", "h3d_ninja.ms3d",
     "<scale>1</scale><offsety>-4</offsety><fps>25</fps><walk>1 14</walk><attack>32 44</attack><hit>69 72</hit>"
     "<idle>184 205</idle><death>166 173</death>"},
    {"3", "h3d_dwarf.ms3d",
     "<scale>1.1</scale><offsety>-4</offsety><fps>30</fps><walk>2 14</walk><attack>112 126</attack>"
     "<hit>194 210</hit><idle>75 88</idle><death>212 227</death>"},
};

// type, position, colradius (model units: world radius / scale)
const char kEnemies[] =
    "<enemy><type>1</type><posx>92</posx><posy>-52</posy><posz>-75</posz><angle>180</angle><forwardspeed>0</forwardspeed>"
    "<turnspeed>0</turnspeed><colradius>4</colradius><life>10</life><damage>0</damage></enemy>"
    "<enemy><type>2</type><posx>108</posx><posy>-52</posy><posz>-70</posz><angle>180</angle><forwardspeed>0</forwardspeed>"
    "<turnspeed>0</turnspeed><colradius>2</colradius><life>10</life><damage>0</damage></enemy>"
    "<enemy><type>3</type><posx>100</posx><posy>-52</posy><posz>-55</posz><angle>180</angle><forwardspeed>0</forwardspeed>"
    "<turnspeed>0</turnspeed><colradius>2</colradius><life>10</life><damage>0</damage></enemy>";

// A small picture of one colour, none of them near white: the city's walls and light maps.
std::string placeholder(unsigned seed, int lightest) {
  unsigned char c[3];
  for (int k = 0; k < 3; ++k) c[k] = static_cast<unsigned char>(60 + (seed * (k + 7) * 2654435761u >> 24) % (lightest - 60));
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {c[0], c[1], c[2]});
  return makeTga(4, 4, 3, pixels);
}

std::set<std::string> layerFiles;  // what the map's layers load, as the level names them

unsigned collectLayer(dmf_layer_t* layer) {
  if (!layer->texture) return 0;
  std::string text = layer->texture;
  if (layer->type == 1 && text.size() == 8) return 0;  // a colour, not a file
  std::string name;
  if (text.compare(0, 9, "LightMaps") == 0) {
    name = text.substr(0, text.find('.'));
  } else {
    size_t slash = text.find_last_of("/\\");
    name = text.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.size() > KOVA_BASE_NAME_MAX) return 0;  // the game cannot load it: it shows the checker
  }
  for (char& ch : name) ch = ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  layerFiles.insert(name + ".tga");
  return 0;
}

std::string readAll(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t got;
  while (pipe && (got = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  const int raw = pipe ? pclose(pipe) : -1;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

class RealFiles : public Playtest {
 protected:
  bool prepareData() override {
    const std::string real = realDataDir(), demo = campaignDataDir();
    if (real.empty() || demo.empty() || !fs::exists(real + "/dmf/world1_1.dmf")) return false;
    // Copies, not links: the game refuses links that lead out of its data folder.
    for (const char* folder : {"audio", "music", "skybox"}) copyFolder(demo + "/" + folder, folder);
    fs::create_directories("maps");
    fs::copy_file(real + "/dmf/world1_1.dmf", "maps/city.dmf");
    fs::create_directories("textures");
    for (const fs::directory_entry& e : fs::directory_iterator(demo + "/textures"))
      if (e.is_regular_file()) fs::copy_file(e.path(), "textures" / e.path().filename());
    layerFiles.clear();
    dmf_file_t map = {};
    if (ReadDMF(&map, "maps/city.dmf", nullptr, collectLayer) != DMF_NO_ERROR) return false;
    FreeDMF(&map);
    unsigned seed = 1;
    for (const std::string& name : layerFiles) {
      const bool lightMap = name.rfind("lightmaps/", 0) == 0;
      writeFile("textures/" + name, placeholder(seed++, lightMap ? 230 : 200));
    }
    // The characters and the skins they name, under the names their files give.
    fs::create_directories("models");
    for (const char* file : {"bonus.ms3d", "bonus.tga"}) fs::copy_file(demo + "/models/" + file, std::string("models/") + file);
    for (const Character& c : kCharacters) fs::copy_file(real + "/ms3d/" + c.file, std::string("models/") + c.file);
    for (const char* skin : {"zombieskin.jpg", "Textures/nskinrd.jpg", "Textures/dwarf.jpg", "face2.bmp", "hair2.bmp",
                             "tanga2.bmp", "chest2.bmp"})
      writeFile(std::string("models/") + skin, placeholder(seed++, 200));

    // Level 1 is the city; its presets are the demo's, its entities the demo's streams and
    // resources with these characters.
    fs::create_directories("def");
    fs::copy_file(demo + "/def/lvl1pre.xml", "def/city_pre.xml");
    std::string entity = readFile(demo + "/def/lvl1ent.xml");
    while (entity.find("<enemy>") != std::string::npos) {
      const size_t at = entity.find("<enemy>");
      entity.erase(at, entity.find("</enemy>", at) + 8 - at);
    }
    std::string models;
    for (const Character& c : kCharacters)
      models += std::string("<model><kind>") + c.kind + "</kind><file>models/" + c.file + "</file>" + c.settings + "</model>\n";
    entity.insert(entity.rfind("</entities>"), models + kEnemies + "\n");
    writeFile("def/city_ent.xml", entity);
    writeFile("def/lvl1.xml", std::string("<level><leveldef>def/city_ent.xml</leveldef><levelpresets>def/city_pre.xml"
                                          "</levelpresets><leveldmf>maps/city.dmf</leveldmf><levelmusic>music/lvl1.mod"
                                          "</levelmusic><levelnext>end</levelnext><leveltitle>City</leveltitle>") +
                                  kStart + "</level>");
    return true;
  }

  void play() {
    kovaRun.fileNextLevel = "def/lvl1.xml";
    testing::internal::CaptureStdout();
    kovaLevelBegin();
    kovaLevelSetup();
    testing::internal::GetCapturedStdout();
  }

  // The lowest point of a character's model as drawn, in world units.
  float drawnFeet(const MODEL& model, const CHARMODEL& look, float originY) {
    float low[3], high[3];
    EXPECT_TRUE(Model_Bounds(&model, 1, low, high));
    return originY + (low[1] + look.offsetY) * look.scale;
  }
};

// The checker's word first: nothing stops the game, only what is missing or too long.
TEST_F(RealFiles, TheCheckerPassesTheCityWithWarningsOnly) {
  int status = -1;
  const std::string out = readAll(std::string(KOVA_CHECK_PATH) + " '" + dir.path() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  EXPECT_NE(out.find("warning:"), std::string::npos) << out;
  EXPECT_NE(out.find(": the campaign is playable, with "), std::string::npos) << out;
  // The characters' settings are right: nothing floats, sinks or runs past its frames.
  for (const char* wrong : {"collision sphere", "clip runs to frame", "<model>", "not finite"})
    EXPECT_EQ(out.find(wrong), std::string::npos) << wrong << "\n" << out;
  if (std::getenv("KOVA_SHOW_CHECK")) std::printf("%s", out.c_str());
}

TEST_F(RealFiles, TheCityLoadsEveryLightMapAndItsCharactersStandOnTheStreetAndMove) {
  play();
  int lightMaps = 0, missingLightMaps = 0;
  for (const TEXTURE& slot : textureSlot)
    if (slot.texLoaded && std::string(slot.texFile).find("/lightmaps/") != std::string::npos)
      (slot.texMissing ? missingLightMaps : lightMaps)++;
  EXPECT_EQ(lightMaps, 31);
  EXPECT_EQ(missingLightMaps, 0);
  // Particles, bonuses and skins keep their pictures: the only checkers are the three map
  // textures whose names are too long for the game, each logged once with its users.
  std::set<std::string> missing;
  for (const TEXTURE& slot : textureSlot)
    if (slot.texLoaded && slot.texMissing) missing.insert(slot.texFile);
  const std::set<std::string> tooLong = {"./textures/building_grey2_windows.tga", "./textures/building_top_windows_white.tga",
                                         "./textures/building_white_windows.tga"};
  EXPECT_EQ(missing, tooLong);
  const std::string log = readFile("kova.log");
  for (const char* line : {"( ./textures/building_white_windows.tga ) #named->9!",
                           "( ./textures/building_grey2_windows.tga ) #named->6!",
                           "( ./textures/building_top_windows_white.tga ) #named->11!"}) {
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged twice: " << line;
  }

  frames(300);  // past the opening fade, everyone settled on the street
  ASSERT_EQ(kovaRun.running, 1);
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]), py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]),
              pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  const CHARMODEL& playerLook = *kovaCharModel(kovaLevel.charModels, KOVA_PLAYER_KIND);
  const float playerFeet = drawnFeet(kovaLevel.Model, playerLook, py - 2 * kovaRun.player.plyRadiusCol);
  EXPECT_NEAR(playerFeet, kovaGetFloor(px, py, pz), 1.0f) << "the player";

  std::vector<float> before;
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    float body[16];
    physicsBodyGetMatrix(kovaLevel.newtonTmpCol[e->id], body);
    const CHARMODEL& look = *kovaCharModel(kovaLevel.charModels, e->enmType);
    EXPECT_NEAR(drawnFeet(kovaLevel.Enm[e->id], look, body[13]), kovaGetFloor(body[12], body[13], body[14]), 1.0f)
        << "enemy of kind " << e->enmType;
    float low[3], high[3];
    Model_Bounds(&kovaLevel.Enm[e->id], 1, low, high);
    before.push_back(high[0] - low[0] + high[1] - low[1] + high[2] - low[2]);
  }
  float low[3], high[3];
  Model_Bounds(&kovaLevel.Model, 1, low, high);
  before.push_back(high[0] - low[0] + high[1] - low[1] + high[2] - low[2]);
  frames(17);
  size_t i = 0;
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next, ++i) {
    Model_Bounds(&kovaLevel.Enm[e->id], 1, low, high);
    EXPECT_GT(std::fabs(high[0] - low[0] + high[1] - low[1] + high[2] - low[2] - before[i]), 1e-3f)
        << "enemy of kind " << e->enmType << " stands still as a statue";
  }
  Model_Bounds(&kovaLevel.Model, 1, low, high);
  EXPECT_GT(std::fabs(high[0] - low[0] + high[1] - low[1] + high[2] - low[2] - before[i]), 1e-3f) << "the player";
}

// Everything in view is textured, with pictures or the checker: no white patch of any size.
TEST_F(RealFiles, TheViewShowsNoLargeWhiteArea) {
  play();
  frames(300);
  const int w = kovaRun.width, h = kovaRun.height;
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  if (const char* shots = std::getenv("KOVA_SHOT_DIR")) {
    FILE* f = std::fopen((std::string(shots) + "/realfiles.ppm").c_str(), "wb");
    if (f) {
      std::fprintf(f, "P6 %d %d 255\n", w, h);
      for (int y = h - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * w * 3], 1, static_cast<size_t>(w) * 3, f);
      std::fclose(f);
    }
  }
  // The largest patch of near-white pixels touching each other.
  std::vector<int> seen(static_cast<size_t>(w) * h, 0);
  auto white = [&](int p) { return rgb[p * 3] > 235 && rgb[p * 3 + 1] > 235 && rgb[p * 3 + 2] > 235; };
  int largest = 0, anyColour = 0;
  for (int p = 0; p < w * h; ++p) {
    anyColour += std::abs(rgb[p * 3] - rgb[p * 3 + 1]) > 30 || std::abs(rgb[p * 3 + 1] - rgb[p * 3 + 2]) > 30;
    if (seen[p] || !white(p)) continue;
    int size = 0;
    std::vector<int> stack = {p};
    seen[p] = 1;
    while (!stack.empty()) {
      const int q = stack.back();
      stack.pop_back();
      ++size;
      const int x = q % w, y = q / w;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
        const int r = n[1] * w + n[0];
        if (!seen[r] && white(r)) seen[r] = 1, stack.push_back(r);
      }
    }
    largest = std::max(largest, size);
  }
  EXPECT_LT(largest, w * h / 10) << "a white patch of " << largest << " pixels";
  EXPECT_GT(anyColour, w * h / 4) << "the view is mostly grey or black: nothing textured in sight";
}

}  // namespace
