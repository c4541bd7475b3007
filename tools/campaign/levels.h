// levels.h -- the layout of the three demo levels, in world units (y up, the floor at y = 0).
#pragma once

#include <string>
#include <vector>

// Materials of every map: the first three carry a baked light map, the fourth does not.
enum MdMaterial { MD_MAT_FLOOR, MD_MAT_WALL, MD_MAT_PILLAR, MD_MAT_TRIM, MD_MAT_COUNT };

// Face bits of a box.
enum { MD_FACE_PX = 1, MD_FACE_NX = 2, MD_FACE_PY = 4, MD_FACE_NY = 8, MD_FACE_PZ = 16, MD_FACE_NZ = 32,
       MD_FACE_ALL = 63 };

struct MdBox {
  float x0, y0, z0, x1, y1, z1;
  int material;
  unsigned faces;
};

// A slope rising along +x from the floor at x0 to height h at x1.
struct MdRamp {
  float x0, z0, x1, z1, h;
};

struct MdLight {
  float x, y, z;
  float r, g, b;
  float range;
};

enum MdStream { MD_TORCH, MD_SPARKS, MD_SMOKE };
struct MdEmitter {
  float x, y, z;
  MdStream kind;
};

struct MdEnemy {
  int type;  // 1 zumbiz, 2 ninbotz, 3 golem2
  float x, z, angle;
};

struct MdLevel {
  std::string name;   // base of the map and light map file names
  std::string title;  // shown in the fades
  int dmfVersion;     // 2: DeleD 1.0, 3: DeleD 1.1
  float minX, minZ, maxX, maxZ;  // inside of the outer walls
  float wallHeight;
  std::string textures[MD_MAT_COUNT];  // file names in textures/
  float ambient;
  std::vector<MdBox> boxes;  // walls, pillars, platforms (the floor is added by the map writer)
  std::vector<MdRamp> ramps;
  std::vector<MdLight> lights;
  std::vector<MdEmitter> emitters;
  std::vector<MdEnemy> enemies;
  float speedScale;  // enemies of later levels run and turn faster
  float lifeScale;
  float damageScale;
};

const MdLevel& mdLevel(int index);  // 0 .. MD_LEVELS - 1

// The player's start: the level setup drops the player here.
constexpr float MD_START_X = 100.0f, MD_START_Y = 10.0f, MD_START_Z = 0.0f;
