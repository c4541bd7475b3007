// lsanpin.cpp -- sanitizer builds only: keeps the GL and X modules that GLFW and Mesa load and
// unload mapped to the end, so LeakSanitizer can name them and lsan.supp can match their leaks
// (a leak from an unloaded module is reported as "<unknown module>", which nothing matches).
#include <dlfcn.h>

namespace {

struct PinSystemModules {
  PinSystemModules() {
    static const char* const modules[] = {
        "libGL.so.1",         "libGLX.so.0",         "libGLX_mesa.so.0",    "libglapi.so.0",
        "libXinerama.so.1",   "libXxf86vm.so.1",     "libXcursor.so.1",     "libXrandr.so.2",
        "libXi.so.6",         "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    // A module that is missing here is simply not pinned.
    for (const char* module : modules) dlopen(module, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
  }
} pinSystemModules;

}  // namespace
