// makedata.h -- shared pieces of the demo campaign generator: images, files, noise, the writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --- Output files ---
// Everything goes below this folder (set once by main).
extern std::string mdOutDir;
// Writes bytes to mdOutDir/relPath, creating folders; exits with a message on failure.
void mdWriteFile(const std::string& relPath, const std::string& bytes);
void mdWriteFile(const std::string& relPath, const std::vector<uint8_t>& bytes);

// --- Deterministic randomness and noise ---
struct MdRandom {
  uint32_t state;
  explicit MdRandom(uint32_t seed) : state(seed ? seed : 1u) {}
  uint32_t next();
  float unit();                      // [0, 1)
  float range(float lo, float hi);   // [lo, hi)
};
float mdHash2(int x, int y, uint32_t seed);                    // [0, 1)
float mdFractal(float x, float y, int octaves, uint32_t seed); // [0, 1)
// Noise that tiles with the given period (in noise cells) on both axes.
float mdTiledNoise(float x, float y, int period, int octaves, uint32_t seed);

// --- Images: rows stored bottom row first, as the game's textures are read ---
struct MdImage {
  int width = 0, height = 0, channels = 3;  // 3: RGB, 4: RGBA
  std::vector<float> px;                    // channels floats per pixel, 0..1
  MdImage() = default;
  MdImage(int w, int h, int c) : width(w), height(h), channels(c), px(size_t(w) * h * c, 0.0f) {}
  float* at(int x, int y) { return &px[(size_t(y) * width + x) * channels]; }
  const float* at(int x, int y) const { return &px[(size_t(y) * width + x) * channels]; }
};
// Uncompressed TGA (type 2, 24 or 32 bits), bottom-left origin, no image id.
std::string mdTgaBytes(const MdImage& img);
void mdWriteTga(const std::string& relPath, const MdImage& img);

// PNG (RGBA), top row first; a path of its own, outside the campaign. False on failure.
bool mdWritePng(const std::string& path, const MdImage& img);

// --- The parts of the campaign (the level layouts are in levels.h) ---
void mdMakeFont();        // textures/font.tga
void mdMakeTitle();       // textures/title_tex.tga
void mdMakeTextures();    // surface, particle, bonus and effect textures
void mdMakeSkybox();      // skybox/sky*.tga
void mdMakeMaps();        // maps/*.dmf and textures/lightmaps/*.tga
void mdMakeModels();      // models/*.ms3d and their skins
void mdMakeSounds();      // audio/*.wav
void mdMakeMusic();       // music/*.mod
void mdMakeDefinitions(); // def/*.xml
// The desktop icon, side x side pixels with alpha (not part of the campaign).
MdImage mdDrawIcon(int side);

// Facts the definition files and the maps must agree on.
constexpr int MD_LEVELS = 3;
constexpr float MD_LEVEL_OFFSET_Y = -60.0f;  // the level is drawn and collides 60 units down
constexpr float MD_MAP_SCALE = 0.2f;         // map units to world units
