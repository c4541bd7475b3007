// benchsupport.h -- what the game benchmarks share: a scratch folder of their own and the
// game window set up as the game sets it up.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/kovaframe.h"
#include "app/kovagame.h"
#include "extern/glbuffers.h"
#include "extern/multitexture.h"
#include "extern/platform.h"

// A fresh folder under the system's temporary folder, removed with what it holds on destruction, so two checkouts or two runs never share one.
struct BenchScratch {
  std::filesystem::path root;
  BenchScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kova-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    root = pattern;
  }
  ~BenchScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  BenchScratch(const BenchScratch&) = delete;
  BenchScratch& operator=(const BenchScratch&) = delete;
};

// Copies every entry of from into to (made if missing), folders whole, except the names
// listed. Copies, not links: the game refuses links that lead out of its data folder.
inline void benchCopyEntries(const std::filesystem::path& from, const std::filesystem::path& to,
                             const std::vector<std::string>& except = {}) {
  std::filesystem::create_directories(to);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (std::find(except.begin(), except.end(), name) != except.end()) continue;
    std::filesystem::copy(entry.path(), to / name, std::filesystem::copy_options::recursive);
  }
}

// Opens the w x h game window without vertical sync and sets the screen size and letterbox
// bounds the frame draws with, as the game's start-up does. False when no window opens.
inline bool benchOpenWindow(int w, int h) {
  kovaRun.screen_width = kovaRun.width = w;
  kovaRun.screen_height = kovaRun.height = h;
  kovaRun.CinemascopeLo = static_cast<int>(5.0 * h / 100.0);
  kovaRun.CinemascopeHi = h - 2 * kovaRun.CinemascopeLo;
  if (!platformInit() || !platformOpenWindow(w, h, 0)) return false;
  platformSwapInterval(0);
  kovaLoadMultitexture();
  kovaLoadBufferObjects();
  return true;
}
