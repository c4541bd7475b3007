// kovalevel.h -- turns a prepared map into the level's vertex buffer, display list and static
// collision body.
#pragma once

#include <vector>

#include "extern/physics.h"
#include "level/dmf.h"

// The level body sits at (0, KOVA_LEVEL_OFFSET_Y, 0); the frame draws the list there too.
constexpr float KOVA_LEVEL_OFFSET_Y = -60.0f;
// Room added on every side of the level's box to give the physics world's size.
constexpr float KOVA_WORLD_MARGIN = 10.0f;
// The id a layer gets when every texture slot is taken: the level draws it untextured.
constexpr unsigned KOVA_LEVEL_NO_TEXTURE = 0xffffffffu;

// A tree-collision callback of the physics layer's form (the level's does nothing).
typedef void (*KovaTreeCollisionFun)(PhysicsBody* bodyWithTreeCollision, PhysicsBody* body, const float* vertex,
                                     int vertexstrideInBytes, int indexCount, const int* indexArray);

// --- Compilation ---
// Compiles the triangulated map into one part per map object, their corners in one vertex
// buffer, and display list listNb drawing them all (unit 0 base texture, unit 1 light map);
// builds a static collision body of one face per triangle in nWorld at the level
// offset, sizes the world from its box and prints "numpoly : %d\n". levelCallback is not
// installed: the tree is built without a per-face callback.
void kovaCompileDmf(dmf_file_t dmf, int listNb, PhysicsWorld* nWorld, KovaTreeCollisionFun levelCallback);
// The same, giving back the triangle count and the world box it set (each 3 floats).
int kovaCompileDmfLevel(const dmf_file_t& dmf, int listNb, PhysicsWorld* nWorld, float* worldMin, float* worldMax);

// --- Drawing in parts ---
// One map object's part of the compiled level, drawn or left out as one: the box around its
// triangles in the map's frame.
struct KovaLevelPart {
  float low[3], high[3];
};
// The parts of the level compiled last, in map order; the level's list draws them all.
const std::vector<KovaLevelPart>& kovaLevelParts();
// Draws the parts whose box may show in the current projection and modelview, in the
// level's order (white, units as the level's list leaves them, no vertex array on and no
// buffer bound); returns how many it drew. The level's order groups triangles of one
// texture state, across parts too, where no triangle passes one it may touch.
int kovaLevelDrawVisible();
// Releases the parts and their vertex buffer (the caller deletes the level's own list).
void kovaLevelFreeParts();

// --- Callbacks for ReadDMF ---
// Loads a layer's texture (base textures by file name as ".tga", light maps from their
// "LightMaps" folder) into a free texture slot and returns its id; a base texture already
// in a slot is not loaded again.
unsigned TextureLoadCallback(dmf_layer_t* layer);
// Prints the section being read on standard output.
void ProgressCallback(unsigned stage, unsigned progress);
