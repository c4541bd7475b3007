// modeltest.h -- shared helpers of the model tests: a hand-driven model clock and loading
// from a described file.
#pragma once

#include <cstdint>
#include <string>

#include "model/milkshapemodel.h"
#include "ms3dwriter.h"

// The model clock reads this many milliseconds (a counter ticking 1000 times a second).
extern int64_t testClockMs;
void useTestClock();
void restoreClock();

// Parses desc's file image without textures or message boxes; filename names the folder.
int loadDesc(MODEL* mod, const Ms3dDesc& desc, const char* filename = "models/test.ms3d");
int loadBytes(MODEL* mod, const std::string& bytes, const char* filename = "models/test.ms3d", int flags = 0);
