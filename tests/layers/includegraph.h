// includegraph.h -- reads the declared layer order and finds the includes of a source tree that break it.
#pragma once

#include <map>
#include <string>
#include <vector>

// Folder name -> rank; folders on the same line of the layer file share a rank.
using LayerRanks = std::map<std::string, int>;

// Reads a layer file: one line per layer, lowest first, folders separated by blanks, '#' starts
// a comment. Empty when the file cannot be read.
LayerRanks readLayers(const std::string& path);

struct IncludeBreach {
  std::string file;  // relative to the source root
  int line;
  std::string text;  // the include line as written
};

// Every #include in the .h/.cpp files under root that names a header of another layer folder
// at the same or a higher rank, or a folder the layer file does not know.
std::vector<IncludeBreach> findBreaches(const std::string& root, const LayerRanks& ranks);
