// multitexture.cpp -- the ARB multitexture entry points.
#include "extern/multitexture.h"

#include "extern/platform.h"

// Keeps three global function pointers that stay null until kovaLoadMultitexture looks each one up
// by name, so that call must come before any call through them.
PFNGLACTIVETEXTUREARBPROC kova_glActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC kova_glMultiTexCoord2fARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC kova_glClientActiveTextureARB = nullptr;

int kovaLoadMultitexture() {
  kova_glActiveTextureARB =
      reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platformGetProcAddress("glActiveTextureARB"));
  kova_glMultiTexCoord2fARB =
      reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platformGetProcAddress("glMultiTexCoord2fARB"));
  kova_glClientActiveTextureARB =
      reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(platformGetProcAddress("glClientActiveTextureARB"));
  // All three lookups have run by now, so one missing name gives 0 yet leaves the pointers that
  // were found set.
  return kova_glActiveTextureARB && kova_glMultiTexCoord2fARB && kova_glClientActiveTextureARB;
}
