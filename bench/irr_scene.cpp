// irr_scene.cpp -- the peer of scene_bench: the same standing scene drawn by Irrlicht, the
// general engine this game is measured against. It reads the scene file scene_bench wrote
// (map and model with the textures the game draws them with, camera, where each model
// stands), draws the map scaled by 0.2 at y -60 in an octree, the animated models unlit, the
// game's sky box and four HUD lines at 800 x 600, every texture filtered trilinearly as the
// game filters them, and counts frames over the given seconds as scene_bench does:
//   irr_scene SCENE.txt SECONDS [PICTURE.ppm]
#include <GL/gl.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace irr;

static constexpr int WINDOW_W = 800, WINDOW_H = 600;
static constexpr int SETTLE_FRAMES = 180;  // as many frames as scene_bench draws before counting
static constexpr float MODEL_FPS = 24.0f;   // the game plays every clip at this rate

// A position, a turn about the y axis in degrees, and the first and last frame of the clip to
// loop. Equal frames mean that no loop is chosen, as addModel shows.
struct Placed {
  float x, y, z, heading;
  int first, last;
};

struct Scene {
  std::string map, model, modelTexture, player, skybox;
  core::vector3df eye, target;
  Placed playerAt{};
  std::vector<Placed> enemies;
};

// Reads one entry a line, a key followed by its values. Unknown keys are ignored, a repeated key
// replaces the earlier value, and each enemy line adds one more enemy. Values end at white space,
// so a path cannot contain a space. Only the map and the model are required.
static bool readScene(const char* file, Scene* scene) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "map") words >> scene->map;
    if (key == "model") words >> scene->model;
    if (key == "modeltexture") words >> scene->modelTexture;
    if (key == "player") words >> scene->player;
    if (key == "skybox") words >> scene->skybox;
    if (key == "eye") words >> scene->eye.X >> scene->eye.Y >> scene->eye.Z;
    if (key == "target") words >> scene->target.X >> scene->target.Y >> scene->target.Z;
    if (key == "playerat") {
      Placed& p = scene->playerAt;
      words >> p.x >> p.y >> p.z >> p.heading;
      // No clip is given for the player; with equal frames addModel leaves the node its default
      // loop.
      p.first = 0;
      p.last = 0;
    }
    if (key == "enemy") {
      // Zeroed first, so numbers missing from the end of a line read as 0.
      Placed p{};
      words >> p.x >> p.y >> p.z >> p.heading >> p.first >> p.last;
      scene->enemies.push_back(p);
    }
  }
  return !scene->map.empty() && !scene->model.empty();
}

static void addModel(scene::ISceneManager* smgr, scene::IAnimatedMesh* mesh, const Placed& at,
                     video::ITexture* texture = nullptr) {
  scene::IAnimatedMeshSceneNode* node =
      smgr->addAnimatedMeshSceneNode(mesh, nullptr, -1, core::vector3df(at.x, at.y, at.z),
                                     core::vector3df(0, at.heading, 0));
  node->setMaterialFlag(video::EMF_LIGHTING, false);
  node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
  if (texture) node->setMaterialTexture(0, texture);
  if (at.last > at.first) node->setFrameLoop(at.first, at.last);
  node->setAnimationSpeed(MODEL_FPS);
}

// The frame drawn so far as a binary PPM, read from the back buffer before it is shown:
// Irrlicht's own screenshot reads the front buffer, which comes back black under a virtual
// X server.
static void savePicture(const char* file) {
  std::vector<unsigned char> rgb(3 * WINDOW_W * WINDOW_H);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, WINDOW_W, WINDOW_H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << WINDOW_W << " " << WINDOW_H << "\n255\n";
  for (int row = WINDOW_H - 1; row >= 0; --row)  // GL's rows run bottom up
    out.write(reinterpret_cast<const char*>(&rgb[3 * WINDOW_W * row]), 3 * WINDOW_W);
}

// Processor time of the calling thread, seconds, as scene_bench counts it.
static double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + 1e-9 * now.tv_nsec;
}

int main(int argc, char** argv) {
  Scene scene;
  if (argc < 3 || !readScene(argv[1], &scene)) {
    std::fprintf(stderr, "usage: irr_scene SCENE.txt SECONDS [PICTURE.ppm]\n");
    return 1;
  }
  const double seconds = std::atof(argv[2]);
  SIrrlichtCreationParameters params;
  params.DriverType = video::EDT_OPENGL;
  params.WindowSize = core::dimension2d<u32>(WINDOW_W, WINDOW_H);
  params.Bits = 24;
  params.Vsync = false;
  IrrlichtDevice* device = createDeviceEx(params);
  if (!device) return 1;
  device->getLogger()->setLogLevel(ELL_ERROR);
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* smgr = device->getSceneManager();
  gui::IGUIFont* font = device->getGUIEnvironment()->getBuiltInFont();

  scene::IAnimatedMesh* map = smgr->getMesh(scene.map.c_str());
  scene::IAnimatedMesh* model = smgr->getMesh(scene.model.c_str());
  if (!map || !model) {
    std::fprintf(stderr, "irr_scene: cannot read %s or %s\n", scene.map.c_str(), scene.model.c_str());
    device->drop();
    return 1;
  }
  scene::ISceneNode* level = smgr->addOctreeSceneNode(map->getMesh(0));
  level->setScale(core::vector3df(0.2f, 0.2f, 0.2f));
  level->setPosition(core::vector3df(0, -60, 0));
  level->setMaterialFlag(video::EMF_LIGHTING, false);
  level->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
  video::ITexture* skin = scene.modelTexture.empty() ? nullptr : driver->getTexture(scene.modelTexture.c_str());
  for (const Placed& at : scene.enemies) addModel(smgr, model, at, skin);
  if (scene::IAnimatedMesh* player = smgr->getMesh(scene.player.c_str())) addModel(smgr, player, scene.playerAt);

  const std::string sky = scene.skybox + "/sky";
  scene::ISceneNode* skyBox = smgr->addSkyBoxSceneNode(driver->getTexture((sky + "up.tga").c_str()), driver->getTexture((sky + "down.tga").c_str()),
                           driver->getTexture((sky + "left.tga").c_str()),
                           driver->getTexture((sky + "right.tga").c_str()),
                           driver->getTexture((sky + "front.tga").c_str()),
                           driver->getTexture((sky + "back.tga").c_str()));
  skyBox->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
  scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, scene.eye, scene.target);
  camera->setFOV(core::PI / 3);  // the game's 60 degrees, vertical
  camera->setNearValue(1.0f);
  camera->setFarValue(1024.0f);
  camera->setAspectRatio(static_cast<float>(WINDOW_W) / WINDOW_H);

  const wchar_t* hud[4] = {L"Life 100", L"Score 0", L"Enemies 20", L"Dash 100"};
  auto frame = [&](const char* picture) {
    driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
    smgr->drawAll();
    for (int i = 0; i < 4; ++i)
      font->draw(hud[i], core::rect<s32>(10, 10 + 20 * i, 300, 30 + 20 * i), video::SColor(255, 255, 255, 255));
    if (picture) savePicture(picture);
    driver->endScene();
  };
  for (int i = 0; i < SETTLE_FRAMES && device->run(); ++i) frame(nullptr);
  if (argc > 3 && device->run()) frame(argv[3]);

  int frames = 0;
  const double mainStart = threadSeconds();
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (device->run() && elapsed < seconds) {
    frame(nullptr);
    ++frames;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("frames/s %.1f main_ms/frame %.2f\n", frames / elapsed,
              1000 * (threadSeconds() - mainStart) / std::max(frames, 1));
  device->drop();
  return 0;
}
