// kovalocate.cpp -- finding the campaign from wherever the game is started, and a writable
// home for its log.
#include "app/kovalocate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/kovafile.h"
#include "core/kovalog.h"

// Picks the folder the game runs from and the folder its log goes to. The executable's folder and
// the configured install folder feed an ordered candidate list; the first candidate holding the
// marker file is entered with chdir, and it must then hold the start level too. The log choice
// tests whether "." is writable, so it has to come after the campaign has become the working
// folder.
std::string kovaExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return exe.parent_path().string();
}

std::string kovaInstalledDataDir() { return KOVA_INSTALLED_DATA_DIR; }

std::vector<std::string> kovaDataCandidates(const std::string& exeDir, const std::string& installedDataDir) {
  std::vector<std::string> candidates = {"."};
  // An exeDir of /opt/kova/bin adds /opt/kova/bin/data, /opt/kova/bin/../data and
  // /opt/kova/bin/../share/kova. An empty one is skipped because "/data" would then name a folder
  // at the filesystem root.
  if (!exeDir.empty()) {
    candidates.push_back(exeDir + "/data");
    candidates.push_back(exeDir + "/../data");
    candidates.push_back(exeDir + "/../share/kova");
  }
  if (!installedDataDir.empty()) candidates.push_back(installedDataDir);
  return candidates;
}

bool kovaFolderHolds(const std::string& folder, const std::string& file) {
  // An absolute file ignores folder, and an empty one stays empty instead of turning into the
  // folder's own path.
  const std::string path = file.empty() || file[0] == '/' ? file : folder + "/" + file;
  const std::string resolved = kovaResolvePath(path.c_str());
  struct stat info;
  return !resolved.empty() && stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

static int enterFolder(const std::string& folder, const std::string& startLevel) {
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "kova: cannot enter the campaign folder '%s': %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  // Looks in "." because a relative folder would no longer resolve after the chdir. On failure the
  // process stays in the new folder.
  if (!kovaFolderHolds(".", startLevel)) {
    std::fprintf(stderr, "kova: the campaign folder '%s' holds no level file '%s'\n", folder.c_str(),
                 startLevel.c_str());
    return 1;
  }
  return 0;
}

int kovaEnterCampaign(const std::string& dataDir, const std::vector<std::string>& candidates,
                      const std::string& startLevel) {
  if (!dataDir.empty()) return enterFolder(dataDir, startLevel);
  // The first marked folder settles the search: if it lacks startLevel the call fails, and later
  // candidates are not tried.
  for (const std::string& folder : candidates)
    if (kovaFolderHolds(folder, KOVA_CAMPAIGN_MARKER)) return enterFolder(folder, startLevel);
  std::fprintf(stderr, "kova: no campaign found (a folder holding %s); looked in:\n", KOVA_CAMPAIGN_MARKER);
  for (const std::string& folder : candidates) {
    std::error_code ec;
    std::string shown = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec) shown = folder;
    // Normalizing the "." candidate leaves a trailing slash, which is dropped here; the size test
    // keeps a bare "/" intact.
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    std::fprintf(stderr, "  %s\n", shown.c_str());
  }
  std::fprintf(stderr, "Name one with --data DIR.\n");
  return 1;
}

std::string kovaLogFolderFor(bool workingFolderWritable, const char* xdgStateHome, const char* home) {
  if (workingFolderWritable) return std::string();
  // XDG base directories must be absolute: a relative XDG_STATE_HOME is ignored.
  if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/kova";
  if (home && home[0] == '/') return std::string(home) + "/.local/state/kova";
  return std::string();
}

void kovaSetUpLogFolder() {
  const std::string folder = kovaLogFolderFor(access(".", W_OK) == 0, std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  if (!folder.empty()) {
    // A folder made here is the user's alone; one that exists keeps its owner's choice.
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  kovaLogSetFolder(folder.c_str());
}
