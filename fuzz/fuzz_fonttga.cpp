// fuzz_fonttga.cpp -- feeds arbitrary bytes to the font's TGA reader as a font picture file.
#include <cstdint>
#include <cstdlib>

#include "font/gltexfont.h"
#include "font/gltexfonttga.h"
#include "fuzzfolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzEnterScratchFolder("fonttga");
  return 0;
}

// Without a GL context the upload goes nowhere; the reading and checking are what is fuzzed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const path = "textures/font.tga";
  if (!fuzzWriteInput(path, data, size)) std::abort();
  int result = fontLoad(path, 1);
  if (result != 1 && (result < FONT_BAD_DATA || result > FONT_FILE_NOT_FOUND)) std::abort();
  return 0;
}
