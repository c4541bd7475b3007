// fuzz_model.cpp -- feeds arbitrary bytes to the MS3D reader, then animates what it accepted.
#include <cstddef>
#include <cstdint>

#include "model/milkshapemodel.h"

static int64_t fakeClockMs = 0;
static int64_t fakeCounter() { return fakeClockMs; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool clockReady = (Timer_SetClockSources(fakeCounter, 1000, nullptr), true);
  (void)clockReady;
  MODEL mod;
  Model_New(&mod);
  // No textures (no GL context here) and no message boxes.
  if (Model_LoadModelMemory(&mod, data, size, "models/fuzz.ms3d", "fuzz", 0)) {
    for (int step = 0; step < 12; ++step) {
      fakeClockMs += 97;
      Model_AdvanceAnimation(&mod, 5, 20);
    }
  }
  Model_Delete(&mod);
  return 0;
}
