// glbuffers.cpp -- the vertex buffer and multi-draw entry points.
#include "extern/glbuffers.h"

#include <cstdio>

#include "extern/platform.h"

// Looks up five OpenGL functions by name and keeps their addresses in global pointers, which stay
// null until kovaLoadBufferObjects has run, so nothing may be called through them before that.
PFNGLGENBUFFERSPROC kova_glGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC kova_glDeleteBuffers = nullptr;
PFNGLBINDBUFFERPROC kova_glBindBuffer = nullptr;
PFNGLBUFFERDATAPROC kova_glBufferData = nullptr;
PFNGLMULTIDRAWARRAYSPROC kova_glMultiDrawArrays = nullptr;

template <typename Entry>
static bool fetch(Entry* entry, const char* name) {
  *entry = reinterpret_cast<Entry>(platformGetProcAddress(name));
  return *entry != nullptr;
}

// GLX hands out an address for any name, so the context's version says what it has.
static bool versionAtLeast(int wantMajor, int wantMinor) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // Only the leading numbers are read: "4.6.0 ..." gives 4 and 6. glGetString returns null without
  // a current context.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  // The minor number counts only when the majors match: 2.0 satisfies 1.5, 1.4 does not.
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

int kovaLoadBufferObjects() {
  bool found = versionAtLeast(1, 5);
  found = fetch(&kova_glGenBuffers, "glGenBuffers") && found;
  found = fetch(&kova_glGenBuffers, "glGenBuffers");
  // With fetch left of &&, the lookup still runs after an earlier failure.
  found = fetch(&kova_glDeleteBuffers, "glDeleteBuffers") && found;
  found = fetch(&kova_glBindBuffer, "glBindBuffer") && found;
  found = fetch(&kova_glBufferData, "glBufferData") && found;
  found = fetch(&kova_glMultiDrawArrays, "glMultiDrawArrays") && found;
  return found;
}
