// levels.cpp -- the three demo levels: walls, cover, platforms, lights, emitters and enemies.
#include "levels.h"

#include "makedata.h"

#include <cmath>

// Outer walls stand well above anything a jump reaches: from a pillar top (28) a jump lifts
// the player's feet to about 55.
static void addOuterWalls(MdLevel& l) {
  const float t = 6, h = l.wallHeight;
  unsigned sides = MD_FACE_ALL & ~MD_FACE_NY;
  l.boxes.push_back({l.minX - t, 0, l.minZ - t, l.minX, h, l.maxZ + t, MD_MAT_WALL, sides});
  l.boxes.push_back({l.maxX, 0, l.minZ - t, l.maxX + t, h, l.maxZ + t, MD_MAT_WALL, sides});
  l.boxes.push_back({l.minX, 0, l.minZ - t, l.maxX, h, l.minZ, MD_MAT_WALL, sides});
  l.boxes.push_back({l.minX, 0, l.maxZ, l.maxX, h, l.maxZ + t, MD_MAT_WALL, sides});
}

static void addPillar(MdLevel& l, float x, float z, float side, float h) {
  l.boxes.push_back({x - side / 2, 0, z - side / 2, x + side / 2, h, z + side / 2, MD_MAT_PILLAR,
                     MD_FACE_ALL & ~MD_FACE_NY});
}

static void addCover(MdLevel& l, float x0, float z0, float x1, float z1, float h) {
  l.boxes.push_back({x0, 0, z0, x1, h, z1, MD_MAT_WALL, MD_FACE_ALL & ~MD_FACE_NY});
}

// A platform of height h with a ramp in front of its low-x side.
static void addPlatform(MdLevel& l, float x0, float z0, float x1, float z1, float h, float rampZ0, float rampZ1) {
  l.boxes.push_back({x0, 0, z0, x1, h, z1, MD_MAT_PILLAR, MD_FACE_ALL & ~MD_FACE_NY});
  l.ramps.push_back({x0 - 3 * h, rampZ0, x0, rampZ1, h});
}

// A torch fixed to the side of a pillar that faces the middle of the level, its light just
// above the flame, so the pillar throws its shadow away from the middle.
static void addTorchPillar(MdLevel& l, float x, float z, float r, float g, float b) {
  addPillar(l, x, z, 10, 28);
  float dx = (l.minX + l.maxX) / 2 - x, dz = (l.minZ + l.maxZ) / 2 - z;
  float ox = 0, oz = 0;
  if (std::fabs(dx) > std::fabs(dz)) ox = dx > 0 ? 7.0f : -7.0f;
  else oz = dz > 0 ? 7.0f : -7.0f;
  l.emitters.push_back({x + ox, 22, z + oz, MD_TORCH});
  l.lights.push_back({x + ox * 1.3f, 26, z + oz * 1.3f, r, g, b, 170});
}

static MdLevel makeLevel1() {
  MdLevel l;
  l.name = "lvl1";
  l.title = "The Sandstone Yard";
  l.dmfVersion = 3;
  l.minX = 70, l.minZ = -110, l.maxX = 370, l.maxZ = 110;
  l.wallHeight = 70;
  l.textures[MD_MAT_FLOOR] = "sand_floor.tga";
  l.textures[MD_MAT_WALL] = "sand_wall.tga";
  l.textures[MD_MAT_PILLAR] = "sand_pillar.tga";
  l.textures[MD_MAT_TRIM] = "wood_ramp.tga";
  l.ambient = 0.35f;
  addOuterWalls(l);
  addTorchPillar(l, 170, -55, 1.0f, 0.75f, 0.45f);
  addTorchPillar(l, 170, 55, 1.0f, 0.75f, 0.45f);
  addTorchPillar(l, 270, -55, 1.0f, 0.7f, 0.4f);
  addTorchPillar(l, 270, 55, 1.0f, 0.7f, 0.4f);
  addCover(l, 215, -12, 225, 12, 12);
  addPlatform(l, 320, -95, 360, -55, 10, -88, -62);
  l.emitters.push_back({340, 11, -75, MD_SPARKS});
  l.emitters.push_back({355, 2, 95, MD_SMOKE});
  l.lights.push_back({340, 30, -75, 0.6f, 0.8f, 1.0f, 120});
  // All start beyond chasing distance of the player, so the first level opens calmly.
  l.enemies = {{1, 300, -80, 0},  {1, 310, 80, 180}, {1, 340, 20, 270},
               {1, 320, -30, 90}, {2, 350, 85, 200}, {3, 355, 35, 270}};
  l.speedScale = 0.8f;
  l.lifeScale = 1.0f;
  l.damageScale = 0.6f;
  return l;
}

static MdLevel makeLevel2() {
  MdLevel l;
  l.name = "lvl2";
  l.title = "The Mossy Halls";
  l.dmfVersion = 2;
  l.minX = 60, l.minZ = -140, l.maxX = 420, l.maxZ = 140;
  l.wallHeight = 70;
  l.textures[MD_MAT_FLOOR] = "moss_floor.tga";
  l.textures[MD_MAT_WALL] = "moss_wall.tga";
  l.textures[MD_MAT_PILLAR] = "moss_pillar.tga";
  l.textures[MD_MAT_TRIM] = "wood_ramp.tga";
  l.ambient = 0.3f;
  addOuterWalls(l);
  addCover(l, 176, -100, 184, -40, 12);
  addCover(l, 176, 40, 184, 100, 12);
  addCover(l, 296, -30, 304, 30, 12);
  addTorchPillar(l, 240, -90, 0.55f, 1.0f, 0.6f);
  addTorchPillar(l, 240, 90, 0.55f, 1.0f, 0.6f);
  addTorchPillar(l, 360, -100, 1.0f, 0.8f, 0.5f);
  addTorchPillar(l, 360, 100, 1.0f, 0.8f, 0.5f);
  addPlatform(l, 375, -25, 412, 25, 10, -15, 15);
  l.emitters.push_back({395, 11, 0, MD_SPARKS});
  l.emitters.push_back({130, 2, -120, MD_SMOKE});
  l.emitters.push_back({130, 2, 120, MD_SMOKE});
  l.lights.push_back({130, 30, 0, 0.7f, 0.7f, 1.0f, 140});
  l.enemies = {{1, 260, -20, 0},   {1, 260, 30, 90},   {2, 260, -120, 45}, {2, 260, 120, 135},
               {1, 330, -60, 180}, {1, 330, 60, 270},  {3, 390, -80, 0},   {3, 390, 80, 180},
               {2, 400, 40, 90},   {1, 200, 125, 300}};
  l.speedScale = 1.2f;
  l.lifeScale = 1.3f;
  l.damageScale = 0.8f;
  return l;
}

static MdLevel makeLevel3() {
  MdLevel l;
  l.name = "lvl3";
  l.title = "The Iron Foundry";
  l.dmfVersion = 3;
  l.minX = 40, l.minZ = -170, l.maxX = 440, l.maxZ = 170;
  l.wallHeight = 70;
  l.textures[MD_MAT_FLOOR] = "iron_floor.tga";
  l.textures[MD_MAT_WALL] = "iron_wall.tga";
  l.textures[MD_MAT_PILLAR] = "iron_pillar.tga";
  l.textures[MD_MAT_TRIM] = "iron_grate.tga";
  l.ambient = 0.34f;
  addOuterWalls(l);
  for (float x : {180.0f, 300.0f})
    for (float z : {-110.0f, -40.0f, 40.0f, 110.0f}) addPillar(l, x, z, 10, 28);
  addTorchPillar(l, 240, -75, 1.0f, 0.55f, 0.3f);
  addTorchPillar(l, 240, 75, 1.0f, 0.55f, 0.3f);
  addTorchPillar(l, 370, 0, 1.0f, 0.6f, 0.35f);
  addCover(l, 120, -150, 128, -90, 12);
  addCover(l, 120, 90, 128, 150, 12);
  addPlatform(l, 395, -160, 432, -110, 10, -150, -120);
  addPlatform(l, 395, 110, 432, 160, 10, 120, 150);
  l.emitters.push_back({413, 11, -135, MD_SPARKS});
  l.emitters.push_back({413, 11, 135, MD_SPARKS});
  l.emitters.push_back({70, 2, -150, MD_SMOKE});
  l.emitters.push_back({70, 2, 150, MD_SMOKE});
  l.lights.push_back({90, 35, 0, 0.6f, 0.75f, 1.0f, 150});
  // All start beyond chasing distance of the player, as on every level: a ring of the weak
  // just beyond it, the tough ones at the back.
  l.enemies = {{1, 230, -90, 0},   {1, 230, 90, 180},  {1, 265, 0, 270},   {2, 270, -140, 45},
               {2, 270, 140, 135}, {2, 330, -75, 180}, {2, 330, 75, 0},    {3, 340, 0, 90},
               {1, 360, -140, 0},  {1, 360, 140, 180}, {2, 400, -60, 270}, {2, 400, 60, 90},
               {3, 420, 0, 0},     {3, 300, 150, 0},   {1, 190, -150, 0},  {1, 190, 150, 180}};
  l.speedScale = 1.4f;
  l.lifeScale = 1.6f;
  l.damageScale = 1.0f;
  return l;
}

const MdLevel& mdLevel(int index) {
  static const MdLevel levels[MD_LEVELS] = {makeLevel1(), makeLevel2(), makeLevel3()};
  return levels[index];
}
