// fuzzfolder.h -- a scratch data folder for fuzzers that feed the readers through real files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The readers take only files inside the working directory, so each fuzzer works in a scratch
// folder of its own (its log lands there too). Call from LLVMFuzzerInitialize; corpus folders
// and the artifact prefix must then be absolute (scripts/run-fuzzers.sh passes them so).
inline void fuzzEnterScratchFolder(const char* name) {
  std::string pattern = std::string("/tmp/kova-fuzz-") + name + "-XXXXXX";
  if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) std::abort();
}

// Writes one input as the file path (relative, its folder created once); false on failure.
inline bool fuzzWriteInput(const char* path, const unsigned char* data, size_t size) {
  std::string folder(path);
  size_t slash = folder.rfind('/');
  if (slash != std::string::npos) mkdir(folder.substr(0, slash).c_str(), 0755);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}
