// platform.h -- the window, input, clock and dialogs the game runs on (GLFW 3 and SDL2
// message boxes), with a scripted mode in which tests drive the clock and the input.
#pragma once

// Key codes, by their position on a US keyboard (the values are GLFW 3's).
enum : int {
  KOVA_KEY_SPACE = 32,
  KOVA_KEY_A = 65,  // Q on AZERTY: strafe left
  KOVA_KEY_D = 68,
  KOVA_KEY_S = 83,
  KOVA_KEY_W = 87,  // Z on AZERTY: forward
  KOVA_KEY_ESCAPE = 256,
  KOVA_KEY_INSERT = 260,
  KOVA_KEY_RIGHT = 262,
  KOVA_KEY_LEFT = 263,
  KOVA_KEY_DOWN = 264,
  KOVA_KEY_UP = 265,
  KOVA_KEY_F2 = 291,
  KOVA_KEY_F3 = 292,
  KOVA_KEY_F4 = 293,
  KOVA_KEY_F5 = 294,
  KOVA_KEY_LAST = 348,
};

enum : int {
  KOVA_MOUSE_BUTTON_LEFT = 0,
  KOVA_MOUSE_BUTTON_RIGHT = 1,
  KOVA_MOUSE_BUTTON_LAST = 7,
};

enum : int { KOVA_RELEASE = 0, KOVA_PRESS = 1 };

typedef void (*PlatformSizeFun)(int width, int height);
typedef void (*PlatformKeyFun)(int key, int action);
typedef void (*PlatformMousePosFun)(int x, int y);
typedef void (*PlatformMouseWheelFun)(int movement);
typedef void (*PlatformMouseButtonFun)(int button, int action);

// --- Window and context ---
// Connects to the display and starts GLFW; 1 on success. On failure, platformInitError says
// why, in GLFW's words. The connection is held until platformTerminate: the start question's
// box comes and goes while it stands, so an X server that resets when its last client leaves
// does not reset between the box and the window (and refuse the window's connection). From
// here on SIGINT and SIGTERM close the window, as the user would.
int platformInit();
const char* platformInitError();
void platformTerminate();
// Opens the window with an 8-bit RGBA colour buffer, a 16-bit depth buffer and no
// stencil: full screen on the primary monitor, or a window titled "Kova".
// A hidden window serves tests that only need a GL context. 1 on success.
int platformOpenWindow(int width, int height, int fullscreen, int hidden = 0);
int platformWindowIsOpen();  // 0 once the user closed the window or a stop signal came
void platformGetWindowSize(int* width, int* height);
void platformSwapInterval(int interval);
void platformSwapBuffers();  // also delivers the input callbacks
void platformPollEvents();
int platformExtensionSupported(const char* name);
void* platformGetProcAddress(const char* name);

// --- Input ---
void platformSetWindowSizeCallback(PlatformSizeFun fun);
void platformSetKeyCallback(PlatformKeyFun fun);
void platformSetMousePosCallback(PlatformMousePosFun fun);
void platformSetMouseWheelCallback(PlatformMouseWheelFun fun);
void platformSetMouseButtonCallback(PlatformMouseButtonFun fun);
void platformSetKeyRepeat(int enabled);  // whether a held key keeps calling the key callback
void platformHideCursor();
void platformSetMousePos(int x, int y);
int platformGetKey(int key);  // KOVA_PRESS or KOVA_RELEASE
int platformGetMouseButton(int button);

// --- Time ---
double platformGetTime();  // seconds since platformInit
void platformSleepMs(int milliseconds);

// --- Dialogs ---
// Asks a Yes/No question before or without a window; 1 for Yes, 0 for No. Where no box can be
// shown it asks on the terminal when standard input is one, else answers Yes.
int platformAskYesNo(const char* text, const char* caption);
void platformMessageBox(const char* text, const char* caption);  // information box, OK button
void platformErrorBox(const char* text, const char* caption);    // the same with the error icon

// --- Scripted mode, for tests ---
// Once scripted, the clock advances by the frame time at every buffer swap and the keys,
// buttons and mouse come from the state set here, delivered through the callbacks at the
// next swap as if the user had acted. The window and GL stay real.
void platformScriptBegin(double frameTime);
void platformScriptEnd();
void platformScriptSetFrameTime(double frameTime);
void platformScriptAdvanceClock(double seconds);  // moves the clock on at once
void platformScriptKey(int key, int action);
void platformScriptMouseButton(int button, int action);
void platformScriptMouseMove(int x, int y);
void platformScriptMouseWheel(int movement);
void platformScriptCloseWindow();
int platformScriptFrames();  // buffer swaps since the script began
