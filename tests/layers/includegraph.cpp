// includegraph.cpp -- scans source files line by line for includes that go up or sideways.
#include "includegraph.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

// Turns a layer file into folder ranks, then walks a source tree and compares the rank of each
// including folder with that of the folder it includes. Only lines that name a folder raise the
// rank, so comments and blank lines leave no gap. findBreaches passes scanFile each header or
// source file with its top folder and its path from the root, and scanFile appends to the one
// result list.
LayerRanks readLayers(const std::string& path) {
  LayerRanks ranks;
  std::ifstream in(path);
  std::string line;
  int rank = 0;
  while (std::getline(in, line)) {
    // Without a '#' find returns npos, and substr then keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string folder;
    bool any = false;
    while (words >> folder) {
      ranks[folder] = rank;
      any = true;
    }
    if (any) ++rank;
  }
  return ranks;
}

// The folder an include names ("core" for "core/kovalog.h"); empty for a header beside the file.
static std::string includedFolder(const std::string& target) {
  size_t slash = target.find('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

static void scanFile(const fs::path& file, const std::string& folder, const std::string& relative,
                     const LayerRanks& ranks, std::vector<IncludeBreach>& out) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  auto own = ranks.find(folder);
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string target = includedFolder(m[1]);
    if (target.empty() || target == folder) continue;
    auto other = ranks.find(target);
    // Angle-bracket system headers with a folder (GL/gl.h, stb/...) are not layers.
    if (other == ranks.end() && line.find('"') == std::string::npos) continue;
    // The two end checks must come first, since they guard the reads of second. Equal ranks count
    // as a breach too, so folders on one line of the layer file may not include each other.
    if (own == ranks.end() || other == ranks.end() || other->second >= own->second)
      out.push_back({relative, number, line});
  }
}

std::vector<IncludeBreach> findBreaches(const std::string& root, const LayerRanks& ranks) {
  std::vector<IncludeBreach> out;
  // The iteration order is unspecified, so the breaches come out grouped by file but in no fixed
  // order of files.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    fs::path relative = fs::relative(p, root);
    // A path of one component is a file directly under root, which has no folder to rank.
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
    scanFile(p, relative.begin()->string(), relative.generic_string(), ranks, out);
  }
  return out;
}
