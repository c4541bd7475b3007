// kovaoptions.h -- the game's command line: the campaign folder, the first level, the window mode.
#pragma once

#include <string>

enum class KovaScreenChoice { Ask, Window, Fullscreen };

struct KovaOptions {
  std::string dataDir;                // empty: the campaign is looked for (kovalocate.h)
  std::string level = "def/lvl1.xml";  // what Space on the title starts
  KovaScreenChoice screen = KovaScreenChoice::Ask;
};

// Reads the game's command line. Returns -1 when the game should start with *options;
// otherwise the exit status to end with at once: 0 after --help or --version (printed on
// standard output), 2 after a bad line (the problem and the usage on standard error).
int kovaReadOptions(int argc, char** argv, KovaOptions* options);
