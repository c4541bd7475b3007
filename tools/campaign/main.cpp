// main.cpp -- kova-makedata [--force] [--icon FILE] [OUTDIR]: writes the whole demo campaign
// (the same bytes on every run) and, when asked, the desktop icon.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "cli/kovacli.h"
#include "makedata.h"

namespace {

// The values index optionTable and are what main compares g.option with, so a new option goes into
// both in the same order, before OPTION_COUNT.
enum Option { FORCE, ICON, OPTION_COUNT };

const KovaCliOption optionTable[OPTION_COUNT] = {
    {"force", nullptr, "write into OUTDIR even when it is not empty"},
    {"icon", "FILE", "also draw the desktop icon, a 128x128 PNG, into FILE"},
};

const KovaCliProgram program = {
    "kova-makedata", "[OUTDIR]", "Writes Kova's demo campaign into OUTDIR, a new or empty folder.",
    optionTable, OPTION_COUNT, 1,
};

constexpr int ICON_SIDE = 128;

// A folder that holds anything is someone's: only --force writes over it.
bool emptyOrAbsent(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) return true;
  // A plain file at this path is refused too, since is_directory is false for it.
  return std::filesystem::is_directory(dir, ec) && std::filesystem::is_empty(dir, ec);
}

int writeCampaign(const std::string& outDir, bool force) {
  if (!force && !emptyOrAbsent(outDir)) {
    fprintf(stderr, "kova-makedata: %s exists and is not an empty folder; --force writes into it anyway\n",
            outDir.c_str());
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  // Set before the mdMake calls, because mdWriteFile puts its files below this folder.
  mdOutDir = outDir;
  std::error_code ec;
  // The error code keeps this call from throwing; a folder that cannot be made shows up when
  // mdWriteFile fails and exits.
  std::filesystem::create_directories(mdOutDir, ec);
  mdMakeFont();
  mdMakeTitle();
  mdMakeTextures();
  mdMakeSkybox();
  mdMakeMaps();
  mdMakeModels();
  mdMakeSounds();
  mdMakeMusic();
  mdMakeDefinitions();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("kova-makedata: campaign written to %s in %.2f s\n", mdOutDir.c_str(), secs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  KovaCliParsed parsed;
  const int lineStatus = kovaCliRead(program, argc, argv, &parsed);
  // A negative status means carry on; zero or more ends the program with that exit code.
  if (lineStatus >= 0) return lineStatus;
  bool force = false;
  std::string icon;
  for (const KovaCliParsed::Given& g : parsed.given) {
    if (g.option == FORCE) force = true;
    // If given holds several icon entries, the last one wins.
    if (g.option == ICON) icon = g.value;
  }
  // Either part can be asked for alone: with only --icon no campaign is written.
  if (parsed.operands.empty() && icon.empty()) {
    return kovaCliRefuse(program, "name the campaign folder to write, or --icon FILE");
  }
  // The campaign comes first, so a refused folder ends the run before the icon is drawn.
  if (!parsed.operands.empty() && writeCampaign(parsed.operands[0], force) != 0) return 1;
  if (!icon.empty() && !mdWritePng(icon, mdDrawIcon(ICON_SIDE))) {
    fprintf(stderr, "kova-makedata: cannot write the icon %s\n", icon.c_str());
    return 1;
  }
  return 0;
}
