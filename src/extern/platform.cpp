// platform.cpp -- the window, input, clock and dialogs on GLFW 3 and SDL2, and the
// scripted mode that lets tests play the game frame by frame.
#include "extern/platform.h"

#include <GLFW/glfw3.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

static_assert(KOVA_KEY_SPACE == GLFW_KEY_SPACE && KOVA_KEY_W == GLFW_KEY_W && KOVA_KEY_ESCAPE == GLFW_KEY_ESCAPE &&
                  KOVA_KEY_INSERT == GLFW_KEY_INSERT && KOVA_KEY_UP == GLFW_KEY_UP && KOVA_KEY_F2 == GLFW_KEY_F2 &&
                  KOVA_KEY_F5 == GLFW_KEY_F5 && KOVA_KEY_LAST == GLFW_KEY_LAST,
              "key codes follow GLFW 3");
static_assert(KOVA_MOUSE_BUTTON_LEFT == GLFW_MOUSE_BUTTON_LEFT && KOVA_MOUSE_BUTTON_RIGHT == GLFW_MOUSE_BUTTON_RIGHT,
              "button codes follow GLFW 3");

namespace {

struct Callbacks {
  PlatformSizeFun size = nullptr;
  PlatformKeyFun key = nullptr;
  PlatformMousePosFun mousePos = nullptr;
  PlatformMouseWheelFun mouseWheel = nullptr;
  PlatformMouseButtonFun mouseButton = nullptr;
};

enum class EventKind { Key, Button, Move, Wheel };

struct ScriptEvent {
  EventKind kind;
  int a;
  int b;
};

struct Script {
  bool active = false;
  double time = 0.0;
  double frameTime = 0.0;
  int frames = 0;
  bool closed = false;
  unsigned char keys[KOVA_KEY_LAST + 1] = {};
  unsigned char buttons[KOVA_MOUSE_BUTTON_LAST + 1] = {};
  std::vector<ScriptEvent> pending;
};

GLFWwindow* window = nullptr;
Callbacks callbacks;
bool keyRepeat = false;
Script script;

// GLFW drops a cursor event at the position it reported last, and a warp of the pointer by
// the game does not count as reported: after a move to x and the game's warp back to the
// centre, the next move to x again would be lost, and a steady motion would turn in uneven
// steps. So the platform reads the pointer itself after each poll and reports every change
// since its last report or warp.
struct Pointer {
  bool known = false;
  double x = 0.0, y = 0.0;
  bool focused = false;  // whether the window has the keyboard and mouse, from GLFW's events
};
Pointer pointer;

bool validKey(int key) { return key >= 0 && key <= KOVA_KEY_LAST; }
bool validButton(int button) { return button >= 0 && button <= KOVA_MOUSE_BUTTON_LAST; }

// GLFW 3 reports a held key as GLFW_REPEAT; the game's repeat switch decides whether it counts.
void onKey(GLFWwindow*, int key, int, int action, int) {
  if (script.active || !callbacks.key) return;
  if (action == GLFW_REPEAT) {
    if (!keyRepeat) return;
    action = GLFW_PRESS;
  }
  callbacks.key(key, action == GLFW_PRESS ? KOVA_PRESS : KOVA_RELEASE);
}

// Reports the pointer when it moved since the last report or warp; only while the window has
// the focus, so that moving the mouse over other windows neither turns the player nor has
// the game pull the pointer back.
void reportPointer() {
  if (!window || !callbacks.mousePos) return;
  if (!pointer.focused) {
    // Where the pointer went meanwhile is no move: it counts again from where focus finds it.
    pointer.known = false;
    return;
  }
  double x, y;
  glfwGetCursorPos(window, &x, &y);
  const bool moved = pointer.known && (x != pointer.x || y != pointer.y);
  pointer.known = true;
  pointer.x = x;
  pointer.y = y;
  if (moved) callbacks.mousePos(static_cast<int>(x), static_cast<int>(y));
}

void onFocus(GLFWwindow*, int focused) { pointer.focused = focused == GLFW_TRUE; }

void onScroll(GLFWwindow*, double, double yoffset) {
  if (!script.active && callbacks.mouseWheel) callbacks.mouseWheel(static_cast<int>(yoffset));
}

void onButton(GLFWwindow*, int button, int action, int) {
  if (!script.active && callbacks.mouseButton)
    callbacks.mouseButton(button, action == GLFW_PRESS ? KOVA_PRESS : KOVA_RELEASE);
}

void onSize(GLFWwindow*, int width, int height) {
  if (callbacks.size) callbacks.size(width, height);
}

// Scripted input reaches the game as the real one does: inside the swap.
void deliverScriptEvents() {
  std::vector<ScriptEvent> events;
  events.swap(script.pending);
  for (const ScriptEvent& e : events) {
    switch (e.kind) {
      case EventKind::Key:
        if (callbacks.key) callbacks.key(e.a, e.b);
        break;
      case EventKind::Button:
        if (callbacks.mouseButton) callbacks.mouseButton(e.a, e.b);
        break;
      case EventKind::Move:
        if (callbacks.mousePos) callbacks.mousePos(e.a, e.b);
        break;
      case EventKind::Wheel:
        if (callbacks.mouseWheel) callbacks.mouseWheel(e.a);
        break;
    }
  }
}

int askOnTerminal(const char* text, const char* caption) {
  if (!isatty(STDIN_FILENO)) return 1;
  std::printf("%s\n%s [Y/n] ", caption, text);
  std::fflush(stdout);
  char answer[16] = {};
  if (!std::fgets(answer, sizeof answer, stdin)) return 1;
  return (answer[0] == 'n' || answer[0] == 'N') ? 0 : 1;
}

}  // namespace

static std::string initError;

static void onGlfwError(int code, const char* description) {
  std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

// Set by SIGINT or SIGTERM: the game then sees its window as closed and ends the same way.
static volatile std::sig_atomic_t stopRequested = 0;

// A second signal while the first is still being honoured ends the process at once.
static void onStopSignal(int number) {
  if (stopRequested) {
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  stopRequested = 1;
}

// SDL would otherwise install handlers of its own at audio start, turning the signals into
// quit events that nobody reads.
static void catchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// While GLFW starts, its complaint is kept for the caller's one-line report.
static void onGlfwInitError(int, const char* description) { initError = description; }

int platformInit() {
  catchStopSignals();
  // A server that is resetting (its last client just left) refuses connections for a
  // moment: a refused start is tried twice more before it counts.
  constexpr int attempts = 3;
  glfwSetErrorCallback(onGlfwInitError);
  int started = 0;
  for (int i = 0; i < attempts && !started; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    initError.clear();
    started = glfwInit() == GLFW_TRUE;
    if (!std::getenv("DISPLAY")) break;  // nothing to wait for
  }
  glfwSetErrorCallback(onGlfwError);
  return started;
}

const char* platformInitError() { return initError.c_str(); }

void platformTerminate() {
  glfwTerminate();
  window = nullptr;
  pointer = Pointer();
}

int platformOpenWindow(int width, int height, int fullscreen, int hidden) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_RED_BITS, 8);
  glfwWindowHint(GLFW_GREEN_BITS, 8);
  glfwWindowHint(GLFW_BLUE_BITS, 8);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 16);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_VISIBLE, hidden ? GLFW_FALSE : GLFW_TRUE);
  GLFWmonitor* monitor = nullptr;
  if (fullscreen) {
    monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode) {
      width = mode->width;
      height = mode->height;
    }
  }
  window = glfwCreateWindow(width, height, "Kova", monitor, nullptr);
  pointer = Pointer();
  if (!window) return 0;
  glfwMakeContextCurrent(window);
  pointer.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
  glfwSetWindowFocusCallback(window, onFocus);
  glfwSetKeyCallback(window, onKey);
  glfwSetScrollCallback(window, onScroll);
  glfwSetMouseButtonCallback(window, onButton);
  glfwSetFramebufferSizeCallback(window, onSize);
  return 1;
}

int platformWindowIsOpen() {
  if (!window || script.closed || stopRequested) return 0;
  return glfwWindowShouldClose(window) ? 0 : 1;
}

void platformGetWindowSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (window) glfwGetFramebufferSize(window, width, height);
}

void platformSwapInterval(int interval) { glfwSwapInterval(interval); }

void platformSwapBuffers() {
  if (window) glfwSwapBuffers(window);
  platformPollEvents();
}

void platformPollEvents() {
  glfwPollEvents();
  if (!script.active) {
    reportPointer();
    return;
  }
  script.time += script.frameTime;
  script.frames++;
  deliverScriptEvents();
}

int platformExtensionSupported(const char* name) { return glfwExtensionSupported(name) == GLFW_TRUE ? 1 : 0; }

void* platformGetProcAddress(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

void platformSetWindowSizeCallback(PlatformSizeFun fun) {
  callbacks.size = fun;
  // GLFW 2 called the size callback once at install time; the game relies on that to set
  // its viewport and projection.
  if (fun && window) {
    int width, height;
    platformGetWindowSize(&width, &height);
    fun(width, height);
  }
}

void platformSetKeyCallback(PlatformKeyFun fun) { callbacks.key = fun; }
void platformSetMousePosCallback(PlatformMousePosFun fun) { callbacks.mousePos = fun; }
void platformSetMouseWheelCallback(PlatformMouseWheelFun fun) { callbacks.mouseWheel = fun; }
void platformSetMouseButtonCallback(PlatformMouseButtonFun fun) { callbacks.mouseButton = fun; }
void platformSetKeyRepeat(int enabled) { keyRepeat = enabled != 0; }

void platformHideCursor() {
  if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void platformSetMousePos(int x, int y) {
  if (!window || script.active) return;
  glfwSetCursorPos(window, x, y);
  pointer.known = true;
  pointer.x = x;
  pointer.y = y;
}

int platformGetKey(int key) {
  if (!validKey(key)) return KOVA_RELEASE;
  if (script.active) return script.keys[key] ? KOVA_PRESS : KOVA_RELEASE;
  return (window && glfwGetKey(window, key) == GLFW_PRESS) ? KOVA_PRESS : KOVA_RELEASE;
}

int platformGetMouseButton(int button) {
  if (!validButton(button)) return KOVA_RELEASE;
  if (script.active) return script.buttons[button] ? KOVA_PRESS : KOVA_RELEASE;
  return (window && glfwGetMouseButton(window, button) == GLFW_PRESS) ? KOVA_PRESS : KOVA_RELEASE;
}

double platformGetTime() { return script.active ? script.time : glfwGetTime(); }

void platformSleepMs(int milliseconds) {
  if (script.active) {
    script.time += milliseconds / 1000.0;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int platformAskYesNo(const char* text, const char* caption) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
  };
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.title = caption;
  box.message = text;
  box.numbuttons = 2;
  box.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) < 0 || pressed < 0) return askOnTerminal(text, caption);
  return pressed == 0 ? 0 : 1;
}

static void showBox(Uint32 flags, const char* text, const char* caption) {
  if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) < 0) std::fprintf(stderr, "%s: %s\n", caption, text);
}

void platformMessageBox(const char* text, const char* caption) { showBox(SDL_MESSAGEBOX_INFORMATION, text, caption); }

void platformErrorBox(const char* text, const char* caption) { showBox(SDL_MESSAGEBOX_ERROR, text, caption); }

void platformScriptBegin(double frameTime) {
  script = Script();
  script.active = true;
  script.frameTime = frameTime;
}

void platformScriptEnd() { script = Script(); }

void platformScriptSetFrameTime(double frameTime) { script.frameTime = frameTime; }

void platformScriptAdvanceClock(double seconds) { script.time += seconds; }

void platformScriptKey(int key, int action) {
  if (!validKey(key)) return;
  script.keys[key] = action == KOVA_PRESS;
  script.pending.push_back({EventKind::Key, key, action});
}

void platformScriptMouseButton(int button, int action) {
  if (!validButton(button)) return;
  script.buttons[button] = action == KOVA_PRESS;
  script.pending.push_back({EventKind::Button, button, action});
}

void platformScriptMouseMove(int x, int y) { script.pending.push_back({EventKind::Move, x, y}); }

void platformScriptMouseWheel(int movement) { script.pending.push_back({EventKind::Wheel, movement, 0}); }

void platformScriptCloseWindow() { script.closed = true; }

int platformScriptFrames() { return script.frames; }
