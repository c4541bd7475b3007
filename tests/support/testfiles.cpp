// testfiles.cpp -- temporary working folders and the shared data folders.
#include "testfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/kova-test-XXXXXX";
  if (mkdtemp(pattern)) path_ = pattern;
  // An empty path_ marks a failed setup, and the destructor then removes nothing.
  if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
}

TempDir::~TempDir() {
  // Leaves the folder before deleting it; if the old one cannot be entered again, nothing is
  // removed.
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  std::error_code ignored;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also reports a folder that could not be created, since opening the file then fails.
  return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened gives "", the same as an empty one.
  content << in.rdbuf();
  return content.str();
}

bool copyFolder(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::create_directories(to, error);
  // Overwriting lets a test copy the same folder twice, as realModels does when called from SetUp
  // and again from the test.
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

static std::string existingDir(const char* dir) {
  struct stat info;
  if (!dir || stat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
  return dir;
}

std::string realDataDir() { return existingDir(KOVA_REALDATA_DIR); }
std::string realDataMissing() {
  return std::string("no real editor files at ") + KOVA_REALDATA_DIR +
         " (configure with -DKOVA_REALDATA_DIR=FOLDER to test against them)";
}
std::string campaignDataDir() { return existingDir(KOVA_DATA_DIR); }
std::string gamePath() { return KOVA_GAME_PATH; }
std::string sourceDir() { return KOVA_SOURCE_DIR; }

std::string LogTail::take() {
  std::string all = readFile("kova.log");
  // A log shorter than last time was started anew, so all of it counts: with seen_ at 500 and 120
  // bytes now, the 120 are returned.
  std::string tail = all.size() >= seen_ ? all.substr(seen_) : all;
  seen_ = all.size();
  return tail;
}
