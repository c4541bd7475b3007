// modeltest.cpp -- the test clock and the in-memory loading helpers.
#include "modeltest.h"

int64_t testClockMs = 0;

static int64_t testCounter() { return testClockMs; }

void useTestClock() {
  // Zeroed before the counter is installed, so a time left by an earlier test is never the first
  // reading.
  testClockMs = 0;
  Timer_SetClockSources(testCounter, 1000, nullptr);
}

void restoreClock() { Timer_SetClockSources(nullptr, 0, nullptr); }

int loadBytes(MODEL* mod, const std::string& bytes, const char* filename, int flags) {
  // The size is passed along because the image is binary and may contain zero bytes.
  return Model_LoadModelMemory(mod, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), filename,
                               "test", flags);
}

int loadDesc(MODEL* mod, const Ms3dDesc& desc, const char* filename) {
  return loadBytes(mod, makeMs3d(desc), filename);
}
