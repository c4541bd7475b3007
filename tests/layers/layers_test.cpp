// layers_test.cpp -- the source folders include only their own layer and the layers below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "includegraph.h"

namespace fs = std::filesystem;

// Runs the include check on the real source tree and then on a generated one whose breaches are
// known. In the first test an empty rank map stops everything, since each folder would otherwise
// be reported; after that, every unplaced folder and every breach adds its own failure, so one run
// lists them all.
TEST(Layers, EveryIncludeInSrcGoesDown) {
  const std::string src = std::string(KOVA_SOURCE_DIR) + "/src";
  LayerRanks ranks = readLayers(src + "/layers.txt");
  ASSERT_FALSE(ranks.empty()) << "cannot read " << src << "/layers.txt";
  for (const fs::directory_entry& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(ranks.count(entry.path().filename().string()))
        << entry.path().filename() << " is a source folder that layers.txt does not place";
  }
  for (const IncludeBreach& b : findBreaches(src, ranks))
    ADD_FAILURE() << "src/" << b.file << ":" << b.line << ": " << b.text
                  << "  (includes a layer that is not below its own)";
}

// A throw-away tree with one file per case shows the check catches what it must.
TEST(Layers, CatchesUpwardSidewaysAndUnknownIncludes) {
  // The process id keeps runs at the same time apart, and the removal clears what an earlier run
  // with that id may have left.
  fs::path root = fs::temp_directory_path() / ("kova-layers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto write = [&](const std::string& name, const std::string& text) {
    // An ofstream does not create folders, so they are made first.
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("layers.txt", "# comment\nlow\nleft right  # siblings\nhigh\n");
  // None of these is a breach: GL is an unranked folder in angle brackets, low is the file's own
  // folder, and beside.h names no folder.
  write("low/a.h", "#pragma once\n#include <GL/gl.h>\n#include \"low/b.h\"\n#include \"beside.h\"\n");
  write("left/ok.cpp", "#include \"low/a.h\"\n#include <vector>\n");
  write("left/side.cpp", "// x\n#include \"right/r.h\"\n");
  write("low/up.cpp", "\n\n  #  include \"high/h.h\"\n");
  write("high/ok.cpp", "#include \"left/l.h\"\n#include \"right/r.h\"\n#include \"low/a.h\"\n");
  // Only the first include is a breach: the quoted folder has no rank, while low is ranked below
  // high even in angle brackets.
  write("high/odd.cpp", "#include \"nowhere/n.h\"\n#include <low/a.h>\n");
  write("top.cpp", "#include \"high/h.h\"\n");  // files at the root belong to no layer

  LayerRanks ranks = readLayers((root / "layers.txt").string());
  EXPECT_EQ(ranks, (LayerRanks{{"low", 0}, {"left", 1}, {"right", 1}, {"high", 2}}));
  std::vector<IncludeBreach> found = findBreaches(root.string(), ranks);
  std::set<std::string> where;
  for (const IncludeBreach& b : found) where.insert(b.file + ":" + std::to_string(b.line));
  EXPECT_EQ(where, (std::set<std::string>{"left/side.cpp:2", "low/up.cpp:3", "high/odd.cpp:1"}));
  fs::remove_all(root);
}
