// testfiles.h -- temporary working folders and the shared real data files.
#pragma once

#include <string>

// Creates a fresh temporary folder and makes it the working directory; restores the old one
// and removes the folder when it goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes bytes to a file, creating its folders. True on success.
bool writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Copies the folder from into to (inside the working folder): the readers take only files
// inside the data folder, so tests read shared data from a copy. True on success.
bool copyFolder(const std::string& from, const std::string& to);

// The folder of real data files made with the editors, "" when it is absent: the tests that
// need it skip with realDataMissing(), which names the folder looked for.
std::string realDataDir();
std::string realDataMissing();
#define KOVA_SKIP_WITHOUT_REAL_DATA() \
  if (realDataDir().empty()) GTEST_SKIP() << realDataMissing()
// The generated demo campaign's folder, "" when it has not been built.
std::string campaignDataDir();
// The game's program and the project's source folder.
std::string gamePath();
std::string sourceDir();

// What the game logged since the last take (the whole of kova.log at the first).
class LogTail {
 public:
  std::string take();

 private:
  size_t seen_ = 0;
};
