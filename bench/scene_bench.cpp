// scene_bench.cpp -- frame rate of one standing scene (a map and N copies of one skinned model)
// through the game's own level setup and frame, and frozen pictures of the demo levels and a
// scene for comparing two builds pixel by pixel. Run by hand from the build folder under an X
// server:
//   scene_bench run MAP.dmf MODEL.ms3d N SECONDS [SCENE.txt]  frames/s; SCENE.txt for the peer
//   scene_bench shots OUTDIR [MAP.dmf MODEL.ms3d]              PPM pictures into OUTDIR
#include <GL/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "extern/multitexture.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "model/milkshapemodel.h"
#include "benchsupport.h"

namespace fs = std::filesystem;

static constexpr int WINDOW_W = 800, WINDOW_H = 600;
static constexpr int GRID_COLUMNS = 5;
static constexpr double SCRIPT_FRAME = 1.0 / 60;
static constexpr int SETTLE_FRAMES = 180;  // bodies land before anything is measured

// Level 1's entities with its enemies replaced by count standing enemies of kind 1.
static std::string sceneEntities(const std::string& level1, int count) {
  std::istringstream in(level1);
  std::string line, out, enemies;
  for (int i = 0; i < count; ++i)
    enemies += "<enemy><type>1</type><posx>" + std::to_string(100 + 4 * i) +
               "</posx><posy>10</posy><posz>0</posz><angle>180</angle><forwardspeed>0</forwardspeed>"
               "<turnspeed>0</turnspeed><colradius>2</colradius><life>6</life><damage>0</damage></enemy>\n";
  while (std::getline(in, line)) {
    if (line.find("<enemy>") != std::string::npos) continue;
    if (line.find("</entities>") != std::string::npos) out += enemies;
    out += line + "\n";
  }
  return out;
}

// A campaign folder of its own: a copy of the demo campaign, with one extra level whose map
// and first enemy kind's model are the given files and whose entities are level 1's with N
// enemies of that kind.
static std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

static void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
}

// Calls visit on every texture file a map names (".jpg", ".bmp", ...), as written, and gives
// back the map's text with each name replaced by what visit returns.
template <typename Visit>
static std::string eachNamedTexture(const std::string& map, Visit visit) {
  std::string out;
  size_t start = 0;
  while (start < map.size()) {
    size_t end = map.find_first_of(",;\r\n", start);
    if (end == std::string::npos) end = map.size();
    std::string token = map.substr(start, end - start);
    const size_t dot = token.rfind('.');
    if (dot != std::string::npos && token.size() - dot == 4 && std::isalpha(static_cast<unsigned char>(token[dot + 1])))
      token = visit(token);
    out += token;
    if (end < map.size()) out += map[end];
    start = end + 1;
  }
  return out;
}

// The file the game reads for a texture a map names: textures by their base name, light
// maps in the folder they name, as .tga.
static fs::path mapTextureFile(const fs::path& textures, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  const bool lightMap = name.compare(0, 9, "LightMaps") == 0;
  return lightMap ? textures / fs::path(name).replace_extension(".tga")
                  : textures / fs::path(name).filename().replace_extension(".tga");
}

// Demo textures under the names a foreign map gives its own (which do not come with it),
// light maps in the folder they name, so the map's pictures show its texture changes.
static void substituteTextures(const fs::path& textures, const std::string& map) {
  const fs::path demo = fs::path(KOVA_DATA_DIR) / "textures";
  const char* const bases[] = {"sand_floor", "iron_wall", "moss_pillar", "iron_grate", "wood_ramp", "moss_wall"};
  const char* const lightMaps[] = {"lvl1_lm0", "lvl2_lm1", "lvl3_lm2"};
  int next = 0;
  eachNamedTexture(map, [&](const std::string& name) {
    const fs::path file = mapTextureFile(textures, name);
    if (fs::exists(file)) return name;
    const bool lightMap = file.parent_path() != textures;
    fs::create_directories(file.parent_path());
    const fs::path target = lightMap ? demo / "lightmaps" / (std::string(lightMaps[next % 3]) + ".tga")
                                     : demo / (std::string(bases[next % 6]) + ".tga");
    fs::copy_file(target, file);
    ++next;
    return name;
  });
}

// The texture files a model names, as written (the game reads them beside the model).
static std::vector<std::string> modelTextures(const char* model) {
  const std::string bytes = readText(model);
  MODEL parsed;
  Model_New(&parsed);
  std::vector<std::string> names;
  if (Model_LoadModelMemory(&parsed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), model,
                            "scene", 0))
    for (int i = 0; i < parsed.numMaterials; ++i)
      if (parsed.pMaterials[i].pTextureFilename && parsed.pMaterials[i].pTextureFilename[0])
        names.push_back(fs::path(parsed.pMaterials[i].pTextureFilename).filename().string());
  Model_Delete(&parsed);
  return names;
}

static void makeCampaign(const BenchScratch& scratch, const char* map, const char* model, int count,
                         bool textured) {
  const fs::path data = KOVA_DATA_DIR;
  benchCopyEntries(data, scratch.root, {"def", "models", "maps", "textures"});
  benchCopyEntries(data / "textures", scratch.root / "textures");
  if (map && textured) substituteTextures(scratch.root / "textures", readText(map));
  benchCopyEntries(data / "def", scratch.root / "def");
  benchCopyEntries(data / "models", scratch.root / "models", {model ? "zumbiz.ms3d" : ""});
  benchCopyEntries(data / "maps", scratch.root / "maps");
  if (model) fs::copy_file(model, scratch.root / "models" / "zumbiz.ms3d");
  if (model && textured)
    for (const std::string& name : modelTextures(model))
      if (!fs::exists(scratch.root / "models" / name))
        fs::copy_file(data / "models" / "zumbiz.tga", scratch.root / "models" / name);
  if (map) fs::copy_file(map, scratch.root / "maps" / "scene.dmf");
  writeText(scratch.root / "def" / "sceneent.xml", sceneEntities(readText(data / "def" / "lvl1ent.xml"), count));
  writeText(scratch.root / "def" / "scene.xml",
            "<?xml version=\"1.0\"?>\n<level>\n<leveldef>def/sceneent.xml</leveldef>\n"
            "<levelpresets>def/lvl1pre.xml</levelpresets>\n<leveldmf>maps/scene.dmf</leveldmf>\n"
            "<levelmusic>music/lvl1.mod</levelmusic>\n<levelnext>end</levelnext>\n"
            "<leveltitle>Scene</leveltitle>\n</level>\n");
}

static void placeBody(PhysicsBody* body, float x, float y, float z) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  physicsBodySetMatrix(body, m);
}

// The enemies stand in rows of five in front of the player, facing the camera, which looks
// along +z from behind the player while the heading stays 0.
static void arrangeEnemies() {
  const float px = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[12]), py = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[13]);
  const float pz = static_cast<float>(kovaPlayerCtl.MtxPlayer.m[14]);
  int k = 0;
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next, ++k)
    placeBody(kovaLevel.newtonTmpCol[e->id], px + 14.0f * (k % GRID_COLUMNS - (GRID_COLUMNS - 1) / 2.0f), py + 2.0f,
              pz + 24.0f + 16.0f * (k / GRID_COLUMNS));
}

static void startScene() {
  kovaRun.player.plyTotalLife = 1 << 30;
  for (int i = 0; i < SETTLE_FRAMES && kovaRun.running; ++i) {
    if (i == 30) arrangeEnemies();
    kovaFrame();
  }
}

// The map and textures as the peer reads them: a copy of the map whose texture names are
// the .tga files the game draws, all beside it in folder (the peer looks there by base name).
static fs::path writePeerMap(const fs::path& folder, const char* map) {
  fs::create_directories(folder);
  const std::string text = eachNamedTexture(readText(map), [&](const std::string& name) {
    const fs::path file = mapTextureFile("textures", name);
    if (fs::exists(file)) fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
    return name.substr(0, name.size() - 4) + ".tga";
  });
  writeText(folder / "scene.dmf", text);
  return fs::absolute(folder / "scene.dmf");
}

// Where the camera and the models stand, for the peer to draw the same: the map and models
// with their textures, camera eye and target, then one line per drawn model (x y z, heading
// in degrees, first and last frame).
static void writeScene(const fs::path& file, const char* map, const char* model) {
  std::ofstream out(file);
  out << "map " << writePeerMap(file.parent_path() / "peer", map).string() << "\n";
  out << "model " << fs::absolute(model).string() << "\n";
  for (const std::string& name : modelTextures(model)) {
    const fs::path copy = file.parent_path() / "peer" / ("model-" + fs::path(name).replace_extension(".tga").string());
    fs::copy_file("models/" + name, copy, fs::copy_options::overwrite_existing);
    out << "modeltexture " << fs::absolute(copy).string() << "\n";
  }
  out << "player " << fs::absolute(fs::path(KOVA_DATA_DIR) / "models" / "brigand.ms3d").string() << "\n";
  out << "skybox " << fs::absolute(fs::path(KOVA_DATA_DIR) / "skybox").string() << "\n";
  out << "eye " << kovaPlayerCtl.Veye.v[X] << " " << kovaPlayerCtl.Veye.v[Y] << " " << kovaPlayerCtl.Veye.v[Z] << "\n";
  out << "target " << kovaPlayerCtl.MtxPlayer.m[12] << " " << kovaPlayerCtl.MtxPlayer.m[13] << " " << kovaPlayerCtl.MtxPlayer.m[14] << "\n";
  out << "playerat " << kovaPlayerCtl.MtxPlayer.m[12] << " " << kovaPlayerCtl.MtxPlayer.m[13] - 5 << " " << kovaPlayerCtl.MtxPlayer.m[14] << " " << kovaPlayerCtl.rot_y
      << "\n";
  for (ENEMY* e = kovaLevel.enemyList; e; e = e->next) {
    float m[16];
    physicsBodyGetMatrix(kovaLevel.newtonTmpCol[e->id], m);
    out << "enemy " << m[12] << " " << m[13] << " " << m[14] << " " << e->enmAngle << " 5 20\n";
  }
}

// Processor time of every thread of the process (the renderer's included), seconds: what a
// frame costs, steadier than its wall time on a busy machine.
static double cpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Processor time of the calling thread alone, seconds: the part of a frame the renderer
// cannot spread over its threads (vertex work, triangle setup, binning), and every call of
// the game's own.
static double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + 1e-9 * now.tv_nsec;
}

static int runScene(const char* mapArg, const char* modelArg, int count, double seconds, const char* sceneArg) {
  // Named from here: the scene runs in its scratch folder.
  const std::string map = fs::absolute(mapArg).string(), model = fs::absolute(modelArg).string();
  const fs::path sceneFile = sceneArg ? fs::absolute(sceneArg) : fs::path();
  BenchScratch scratch;
  makeCampaign(scratch, map.c_str(), model.c_str(), count, true);
  if (chdir(scratch.root.c_str()) != 0) return 1;
  if (!benchOpenWindow(WINDOW_W, WINDOW_H)) return 1;
  platformScriptBegin(SCRIPT_FRAME);
  kovaGlInit();
  kovaRun.fileNextLevel = "def/scene.xml";
  kovaLevelBegin();
  const auto loadStart = std::chrono::steady_clock::now();
  kovaLevelSetup();
  const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  startScene();
  if (!sceneFile.empty()) writeScene(sceneFile, map.c_str(), model.c_str());

  // From here on the game's own clock runs, as in play.
  platformScriptEnd();
  kovaFrameResetClock();
  double physics = 0, rules = 0, effects = 0;
  int frames = 0;
  const double cpuStart = cpuSeconds(), mainStart = threadSeconds();
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (kovaRun.running && elapsed < seconds) {
    kovaFrame();
    physics += lastFrameCost.physics;
    rules += lastFrameCost.rules;
    effects += lastFrameCost.effects;
    ++frames;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double cpuMs = 1000 * (cpuSeconds() - cpuStart) / std::max(frames, 1);
  const double mainMs = 1000 * (threadSeconds() - mainStart) / std::max(frames, 1);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("frames/s %.1f cpu_ms/frame %.2f main_ms/frame %.2f load_ms %.0f physics_share %.3f rules_share %.3f effects_share %.3f "
              "peak_mb %ld%s\n",
              frames / elapsed, cpuMs, mainMs, loadMs, physics / elapsed, rules / elapsed, effects / elapsed, usage.ru_maxrss / 1024,
              kovaRun.running ? "" : " (level ended early)");
  kovaLevelTeardown();
  platformTerminate();
  return kovaRun.running ? 0 : 2;
}

static void savePicture(const fs::path& file) {
  std::vector<unsigned char> rgb(3 * WINDOW_W * WINDOW_H);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);  // the software renderer keeps the back buffer after a swap
  glReadPixels(0, 0, WINDOW_W, WINDOW_H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << WINDOW_W << " " << WINDOW_H << "\n255\n";
  for (int y = WINDOW_H - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgb[3 * WINDOW_W * y]), 3 * WINDOW_W);
}

// A fixed scripted route (forward held, the heading swinging, firing from frame 120 to 260),
// pictures taken at fixed frames: the same build gives the same pictures, so two builds can be compared.
static void shootLevel(const std::string& def, const std::string& name, const fs::path& outDir, bool scene) {
  static const int shotFrames[] = {20, 90, 160, 240, 330};
  kovaRun.fileNextLevel = def;
  kovaLevelBegin();
  kovaLevelSetup();
  kovaRun.player.plyTotalLife = 1 << 30;
  if (scene) startScene();
  platformScriptKey(KOVA_KEY_W, KOVA_PRESS);
  int shot = 0;
  for (int i = 0; kovaRun.running && shot < static_cast<int>(std::size(shotFrames)); ++i) {
    kovaPlayerCtl.rot_y += (i / 100) % 2 ? 0.8 : -0.8;
    if (i == 120) platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_PRESS);
    if (i == 260) platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
    kovaFrame();
    if (i == shotFrames[shot]) savePicture(outDir / (name + "-" + std::to_string(shot++) + ".ppm"));
  }
  platformScriptKey(KOVA_KEY_W, KOVA_RELEASE);
  platformScriptMouseButton(KOVA_MOUSE_BUTTON_LEFT, KOVA_RELEASE);
  kovaLevelTeardown();
}

static int takeShots(const fs::path& outDir, const char* map, const char* model) {
  const fs::path out = fs::absolute(outDir);
  fs::create_directories(out);
  BenchScratch scratch;
  makeCampaign(scratch, map, model, 20, true);
  if (chdir(scratch.root.c_str()) != 0) return 1;
  if (!benchOpenWindow(WINDOW_W, WINDOW_H)) return 1;
  platformScriptBegin(SCRIPT_FRAME);
  kovaGlInit();
  for (int n = 1; n <= 3; ++n) shootLevel("def/lvl" + std::to_string(n) + ".xml", "level" + std::to_string(n), out, false);
  if (map && model) shootLevel("def/scene.xml", "scene", out, true);
  platformTerminate();
  return 0;
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc >= 6)
    return runScene(argv[2], argv[3], std::clamp(std::atoi(argv[4]), 1, LEVEL_ENEMY_MODELS), std::atof(argv[5]),
                    argc > 6 ? argv[6] : nullptr);
  if (mode == "shots" && (argc == 3 || argc == 5))
    return takeShots(argv[2], argc == 5 ? argv[3] : nullptr, argc == 5 ? argv[4] : nullptr);
  std::fprintf(stderr,
               "usage: scene_bench run MAP.dmf MODEL.ms3d N SECONDS [SCENE.txt]\n"
               "       scene_bench shots OUTDIR [MAP.dmf MODEL.ms3d]\n");
  return 1;
}
