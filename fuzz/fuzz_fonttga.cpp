// fuzz_fonttga.cpp -- feeds arbitrary bytes to the font's TGA reader as a font picture file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font/gltexfont.h"
#include "font/gltexfonttga.h"

// Without a GL context the upload goes nowhere; the reading and checking are what is fuzzed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    char folder[] = "/tmp/kova_fuzz_fonttgaXXXXXX";
    if (!mkdtemp(folder)) abort();
    path = std::string(folder) + "/font.tga";
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  int result = fontLoad(path.c_str(), 1);
  if (result != 1 && (result < FONT_BAD_DATA || result > FONT_FILE_NOT_FOUND)) abort();
  return 0;
}
