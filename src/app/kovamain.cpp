// kovamain.cpp -- start-up checks, the title/level cycle and the orderly shutdown.
#include "app/kovamain.h"

#include <GL/gl.h>

#include <cstdio>

#include "core/kovalog.h"
#include "extern/multitexture.h"
#include "extern/platform.h"

int kovaMain() {
  int fullscreen = platformAskYesNo("Would You Like To Run In Fullscreen Mode?", "Start FullScreen?");
  kovalog("- kova \tSTART : Starting Application !\n");
  if (!platformInit()) {
    std::fprintf(stderr, "GLFW initialization failed\n");
    kovalog("! kova \terror : GLFW initialization failed !\n");
    return -1;
  }
  kovalog("- kova \tlog : GLFW initialization Success !\n");
  if (!platformOpenWindow(800, 600, fullscreen)) {
    std::fprintf(stderr, "Could not open window\n");
    kovalog("- kova \terror : Could not open window !\n");
    platformTerminate();
    return -1;
  }
  kovalog("- kova \tlog : Window Open Success !\n");
  kovalogf("- kova \tVendor : %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
  kovalogf("- kova \tGCard : %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (!platformExtensionSupported("GL_ARB_multitexture")) {
    platformMessageBox("No multi-texturing support !", "_Zarvelt_");
    kovalog("- kova \terror : No multi-texturing support !\n");
    return 1;
  }
  kovalog("- kova \tlog : Multitexturing Support !\n");
  kovaLoadMultitexture();
  kovalog("- kova \tEND : Closing Application !\n");
  platformTerminate();
  return 0;
}
