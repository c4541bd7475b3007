// fuzz_fonttext.cpp -- walks arbitrary text, escape codes included, through the text drawing.
#include <cstdint>
#include <string>

#include "font/gltexfont.h"

// Without a GL context the viewport reads as empty; cells of size 0 keep the pen at the left
// edge so the whole text is walked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fontSize(0);
  fontDrawString(0, 0, "%s", text.c_str());
  return 0;
}
