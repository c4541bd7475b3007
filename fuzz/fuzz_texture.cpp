// fuzz_texture.cpp -- arbitrary bytes as a texture file, through the texture slots' whole load:
// the data folder's rules, the header checks, stb_image and the upload.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>

#include "core/kovatexman.h"
#include "extern/platform.h"
#include "fuzzfolder.h"

// A hidden window gives the uploads a real context (GLU's scaling needs one); run under an X
// server, such as xvfb-run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzEnterScratchFolder("texture");
  if (!platformInit() || !platformOpenWindow(64, 64, 0, 1)) {
    std::fprintf(stderr, "fuzz_texture needs an X display\n");
    std::abort();
  }
  kovaSetResDir("./textures/");
  return 0;
}

// The first byte picks the mipmap chain or the plain upload, as the game uses both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzWriteInput("textures/fuzz.tga", data, size)) std::abort();
  int mipmap = size > 0 && (data[0] & 1) ? 1 : 0;
  int loaded = kovaTexManLoad("fuzz.tga", 5, mipmap, GL_REPEAT);
  if (loaded != 0 && loaded != 1) std::abort();
  if (loaded && !textureSlot[5].texLoaded) std::abort();
  kovaTexManFreeList();
  return 0;
}
