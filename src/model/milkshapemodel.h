// milkshapemodel.h -- the MilkShape 3D (MS3D, versions 3 and 4) reader that fills a MODEL.
#pragma once

#include <cstddef>

#include "model/model.h"

// Reads the MS3D file at filename into mod (prepared with Model_New), loads its textures,
// sets up the bind pose and rewinds the animation. 1 on success; 0 for a missing, foreign,
// cut-short or inconsistent file, after which Model_Delete releases what was filled in.
int Model_LoadModelData(MODEL* mod, const char* filename, const char* modelname);

// What Model_LoadModelMemory does besides parsing.
enum : int {
  MS3D_LOAD_TEXTURES = 1,  // Model_ReloadTextures (needs the GL context)
  MS3D_REPORT_ERRORS = 2,  // the message box for a missing parent joint
};

// The same from a file image in memory; filename only names the model's folder for texture
// names relative to it. Model_LoadModelData is this with both flags.
int Model_LoadModelMemory(MODEL* mod, const unsigned char* data, size_t size, const char* filename,
                          const char* modelname, int flags);
