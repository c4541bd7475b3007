// kovaoptions.cpp -- the game's options table and what each option sets.
#include "app/kovaoptions.h"

#include <cstdio>

#include "cli/kovacli.h"

namespace {

// Turns the command line into a KovaOptions: the table describes the options to kovaCliRead, and
// the loop copies what was given into the result. The enumerators must stay in the order of the
// table's rows, since g.option both indexes the table and selects the case. Refusals return
// kovaCliRefuse's status to the caller.
enum Option { DATA, LEVEL, WINDOW, FULLSCREEN, OPTION_COUNT };

const KovaCliOption optionTable[OPTION_COUNT] = {
    {"data", "DIR", "play the campaign in DIR (default: the one found, see README)"},
    {"level", "FILE", "start FILE of the campaign on Space (default def/lvl1.xml)"},
    {"window", nullptr, "play in an 800x600 window without asking"},
    {"fullscreen", nullptr, "play full screen without asking"},
};

const KovaCliProgram program = {
    "kova", "", "Kova, a 3D action game: finds its campaign, asks for full screen or a window, and plays.",
    optionTable, OPTION_COUNT, 0,
};

}  // namespace

int kovaReadOptions(int argc, char** argv, KovaOptions* options) {
  *options = KovaOptions();
  KovaCliParsed parsed;
  const int lineStatus = kovaCliRead(program, argc, argv, &parsed);
  if (lineStatus >= 0) return lineStatus;
  // Gathered first and compared after the loop, so the conflict is caught in whichever order the
  // two were given.
  bool window = false, fullscreen = false;
  for (const KovaCliParsed::Given& g : parsed.given) {
    // Refuses an explicit empty value such as --data "", which would otherwise read as no folder
    // given and start the search.
    if (g.value.empty() && optionTable[g.option].valueName) {
      return kovaCliRefuse(program, std::string("--") + optionTable[g.option].name + " needs a " +
                                        optionTable[g.option].valueName);
    }
    switch (g.option) {
      case DATA:
        // A repeated option overwrites the earlier value, so the last entry in the list wins.
        options->dataDir = g.value;
        break;
      case LEVEL:
        options->level = g.value;
        break;
      case WINDOW:
        window = true;
        break;
      case FULLSCREEN:
        fullscreen = true;
        break;
    }
  }
  if (window && fullscreen) {
    return kovaCliRefuse(program, "--window and --fullscreen exclude each other");
  }
  if (window) options->screen = KovaScreenChoice::Window;
  if (fullscreen) options->screen = KovaScreenChoice::Fullscreen;
  return -1;
}
