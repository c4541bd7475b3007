// kovamain.cpp -- start-up checks, the title screen, the level chain with its end screens,
// and the orderly shutdown.
#include "app/kovamain.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "app/kovalocate.h"
#include "app/kovaoptions.h"
#include "app/kovaplayerctl.h"
#include "app/kovasetup.h"
#include "core/kovalog.h"
#include "core/kovatexman.h"
#include "effects/kovaoverlay.h"
#include "extern/glbuffers.h"
#include "extern/multitexture.h"
#include "extern/platform.h"
#include "font/gltexfont.h"
#include "font/kovafont.h"
#include "gameplay/kovasound.h"

static float pingpong = -1.0f;  // blink phase of the title prompt, kept from one title to the next
static int titleTex = 0;
static int exiting = 1;  // the level chain goes on while nonzero

// Returns the exit status when start-up fails, 0 when the game can run. GLFW is already
// started (openDisplay).
static int startUp(int fullscreen) {
  kovalog("- kova \tSTART : Starting Application !\n");
  kovaSetScreenSize(kovaRun.screen_width, kovaRun.screen_height);
  kovalog("- kova \tlog : GLFW initialization Success !\n");
  if (!platformOpenWindow(kovaRun.width, kovaRun.height, fullscreen)) {
    std::fprintf(stderr, "Could not open window\n");
    kovalog("- kova \terror : Could not open window !\n");
    platformTerminate();
    return -1;
  }
  kovalog("- kova \tlog : Window Open Success !\n");
  // A full-screen window takes the screen's size: everything after this draws for it.
  int shownWidth = kovaRun.width, shownHeight = kovaRun.height;
  platformGetWindowSize(&shownWidth, &shownHeight);
  kovaSetScreenSize(shownWidth, shownHeight);
  kovaRun.xpos = static_cast<float>(kovaRun.screen_width / 2);
  kovaRun.ypos = static_cast<float>(kovaRun.screen_height / 2);
  platformSwapInterval(0);

  platformSetWindowSizeCallback(resize);
  platformSetKeyCallback(handle_key_down);
  platformSetKeyRepeat(1);
  platformSetMousePosCallback(MousePosFun);
  platformSetMouseWheelCallback(MouseWheelFun);
  platformHideCursor();
  platformSetMouseButtonCallback(MouseButtonFun);

  kovalogf("- kova \tVendor : %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
  kovalogf("- kova \tGCard : %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (!platformExtensionSupported("GL_ARB_multitexture")) {
    platformMessageBox("No multi-texturing support !", "_Zarvelt_");
    kovalog("- kova \terror : No multi-texturing support !\n");
    return 1;
  }
  kovalog("- kova \tlog : Multitexturing Support !\n");
  kovaLoadMultitexture();
  if (!kovaLoadBufferObjects()) {
    platformMessageBox("No vertex buffer support !", "_Zarvelt_");
    kovalog("- kova \terror : No vertex buffer support !\n");
    return 1;
  }
  kovaSoundInit();
  kovaGlInit();
  return 0;
}

// The title is laid out for a 600-pixel-high window and every figure scales with the height:
// the picture stretches over the whole window, so its bars and the lines over it must too for
// the title to look the same at every size. The help lines sit on the picture's dark band.
static constexpr int TITLE_LAYOUT_HEIGHT = 600;
static constexpr int TITLE_BAR = 100;  // each letterbox bar
static constexpr int TITLE_HELP_X = 15;
static constexpr int TITLE_HELP_SIZE = 14;
static constexpr int TITLE_PROMPT_SIZE = 18;
static const struct {
  int y;
  const char* text;
} titleHelp[] = {
    {210, "F2/F3 - effects volume down/up"},
    {190, "F4/F5 - music volume down/up"},
};

static int titleScaled(int figure) { return figure * kovaRun.height / TITLE_LAYOUT_HEIGHT; }

static void drawTitleFrame(double elapsed) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::printf("%f\r", pingpong);
  kovaGlOrthoBegin();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, titleTex);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(0, 0);
  glTexCoord2f(1, 0);
  glVertex2i(kovaRun.width, 0);
  glTexCoord2f(1, 1);
  glVertex2i(kovaRun.width, kovaRun.height);
  glTexCoord2f(0, 1);
  glVertex2i(0, kovaRun.height);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  const int bar = titleScaled(TITLE_BAR);
  kovaCinemascope(kovaRun.width, kovaRun.height, bar, kovaRun.height - 2 * bar);
  kovaGlOrthoEnd();

  for (const auto& line : titleHelp) {
    fontSize(titleScaled(TITLE_HELP_SIZE));
    fontShadow();
    fontDrawString(titleScaled(TITLE_HELP_X), titleScaled(line.y), "%s", line.text);
  }

  pingpong += static_cast<float>(elapsed);
  fontShadow();
  if (pingpong > 1) pingpong = -1.0f;
  if (pingpong > 0)
    kovaGlPrintCenter(static_cast<float>(kovaRun.width), titleScaled((TITLE_LAYOUT_HEIGHT - 36) / 4),
                      "press space to start", 1, static_cast<float>(titleScaled(TITLE_PROMPT_SIZE)));
  platformSwapBuffers();
}

static bool keyDown(int key) { return platformGetKey(key) == KOVA_PRESS; }

// A key as the title and end screens read it: once it has left a screen, or was held when a
// level ended, it counts again only after it has been seen up, so that a key still held from
// the screen before does not skip the next one. A key held before the first title counts.
struct ScreenKey {
  int key;
  bool armed;  // seen up since it last left a screen or a level
};
static ScreenKey spaceKey = {KOVA_KEY_SPACE, true};
static ScreenKey escapeKey = {KOVA_KEY_ESCAPE, true};

static bool screenKeyPressed(ScreenKey* k) {
  const bool down = keyDown(k->key);
  if (!down) k->armed = true;
  return down && k->armed;
}

// The key left its screen: it must come up before it counts again.
static void screenKeyUsed(ScreenKey* k) { k->armed = false; }

// Keys held as a level ends were pressed for play, not for the screen that follows.
static void disarmHeldKeys() {
  for (ScreenKey* k : {&spaceKey, &escapeKey})
    if (keyDown(k->key)) k->armed = false;
}

// The title screen; returns when Space starts the chain, Esc quits or the window closes.
static void titleScreen() {
  kovaSetResDir("./textures/");
  kovaLoadFontOrExit();
  titleTex = kovaTexManAcquire("title_tex.tga", GL_CLAMP_TO_EDGE);
  kovaTexManLogMissing();

  platformSleepMs(300);
  platformPollEvents();
  platformSetKeyRepeat(0);
  kovaRun.gamemode = 2;
  exiting = 1;
  kovaRun.fileNextLevel = kovaRun.startLevel;

  double t1 = platformGetTime();
  while (true) {
    if (screenKeyPressed(&spaceKey)) {
      screenKeyUsed(&spaceKey);
      break;
    }
    const double t = platformGetTime();
    drawTitleFrame(t - t1);
    t1 = t;
    const bool closed = !platformWindowIsOpen();
    if (kovaRun.menuing == 0 || closed) {
      exiting = 0;
      if (closed) kovaRun.menuing = 0;
      break;
    }
  }
  platformSetKeyRepeat(1);
  kovaTexManFreeList();
}


// The end screens' text size, smaller for a line that would otherwise run off both edges
// (the congratulations line is wider than an 800-pixel window at 20).
static float fittingSize(const char* text) {
  const int widest = kovaRun.width / static_cast<int>(std::max<size_t>(std::strlen(text), 1));
  return static_cast<float>(std::min(20, widest));
}

// One end screen: its lines until a leaving key is pressed or the window closes.
static void endScreen(const char* text, const char* second, const char* third, bool escapeLeaves) {
  const int y = (kovaRun.height - 36) / 4;
  while (platformWindowIsOpen()) {
    if (screenKeyPressed(&spaceKey)) {
      screenKeyUsed(&spaceKey);
      break;
    }
    if (escapeLeaves && screenKeyPressed(&escapeKey)) {
      screenKeyUsed(&escapeKey);
      break;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, kovaRun.width, kovaRun.height);
    kovaGlPrintCenter(static_cast<float>(kovaRun.width), y, text, 1, fittingSize(text));
    if (second) kovaGlPrintCenter(static_cast<float>(kovaRun.width), y - 30, second, 1, fittingSize(second));
    if (third) kovaGlPrintCenter(static_cast<float>(kovaRun.width), y - 60, third, 1, fittingSize(third));
    platformSwapBuffers();
  }
}

// The screen that follows a level, chosen by its outcome; levelScore is what the level added.
static void showOutcome(int levelScore) {
  char score[64], gained[64];
  std::snprintf(score, sizeof score, "Score %d", kovaRun.player.plyScore);
  std::snprintf(gained, sizeof gained, "Score %d ( this level %d )", kovaRun.player.plyScore, levelScore);
  switch (kovaRun.gameStat) {
    case -1:
      exiting = 0;
      kovaRun.running = 0;
      endScreen("Back to menu ( press Escape / Space)", score, nullptr, true);
      break;
    case 0:
      exiting = 0;
      kovaRun.running = 0;
      kovaRun.fileNextLevel = "";
      endScreen("Too Bad ! ( press Space )", score, nullptr, false);
      break;
    case 1:
      exiting = 1;
      // The last level's win finishes the game: say so before the title comes back.
      if (kovaRun.fileNextLevel == "end") {
        kovaRun.gameStat = 2;
        endScreen("Congratulations ! You finished the game !", "( press Space / Esc )", gained, true);
      } else {
        endScreen("Good Job ! ( press Space )", gained, nullptr, false);
      }
      break;
    default:
      break;
  }
}

// A closed window ends the program at once, whatever screen it was closed on.
static bool windowClosed() {
  if (platformWindowIsOpen()) return false;
  kovaRun.menuing = 0;
  exiting = 0;
  return true;
}

static void levelChain() {
  while (exiting) {
    if (kovaRun.fileNextLevel == "end") {
      kovaRun.gameStat = 2;
      exiting = 0;
      return;
    }
    const int scoreBefore = kovaRun.player.plyScore;
    kovaLevelBegin();
    kovaLevelSetup();
    while (kovaRun.running) kovaFrame();
    kovaLevelTeardown();
    disarmHeldKeys();
    if (windowClosed()) return;
    showOutcome(kovaRun.player.plyScore - scoreBefore);
    if (windowClosed()) return;
  }
}

// Connects to the display before anything is asked, so that a missing one is said at once;
// returns 0 on success, else the exit status.
static int openDisplay() {
  if (platformInit()) return 0;
  const char* display = std::getenv("DISPLAY");
  if (display && display[0])
    std::fprintf(stderr, "kova: cannot open display \"%s\": %s\n", display, platformInitError());
  else
    std::fprintf(stderr, "kova: cannot open display: DISPLAY is not set\n");
  kovalog("- kova \tSTART : Starting Application !\n");
  kovalog("! kova \terror : GLFW initialization failed !\n");
  return 1;
}

static int askFullscreen(KovaScreenChoice choice) {
  switch (choice) {
    case KovaScreenChoice::Window:
      return 0;
    case KovaScreenChoice::Fullscreen:
      return 1;
    case KovaScreenChoice::Ask:
      break;
  }
  return platformAskYesNo("Would You Like To Run In Fullscreen Mode?", "Start FullScreen?");
}

int kovaMain(int argc, char** argv) {
  KovaOptions options;
  const int optionsStatus = kovaReadOptions(argc, argv, &options);
  if (optionsStatus >= 0) return optionsStatus;
  if (kovaEnterCampaign(options.dataDir, kovaDataCandidates(kovaExecutableDir(), kovaInstalledDataDir()),
                        options.level) != 0)
    return 1;
  std::printf("campaign folder: %s\n", std::filesystem::current_path().c_str());
  std::fflush(stdout);
  kovaSetUpLogFolder();
  kovaRun.startLevel = options.level;
  const int displayStatus = openDisplay();
  if (displayStatus) return displayStatus;
  const int fullscreen = askFullscreen(options.screen);
  const int failure = startUp(fullscreen);
  if (failure) return failure;
  while (kovaRun.menuing) {
    titleScreen();
    levelChain();
  }
  kovaSoundClose();
  kovalog("- kova \tEND : Closing Application !\n");
  platformTerminate();
  return 0;
}
