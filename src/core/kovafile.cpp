// kovafile.cpp -- path mapping and case-insensitive opening of data files.
#include "core/kovafile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

std::string kovaPortablePath(const char* path) {
  std::string portable(path ? path : "");
  for (char& c : portable)
    if (c == '\\') c = '/';
  return portable;
}

static bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Finds the entry of folder whose name equals part without regard to case.
static bool matchEntry(const std::string& folder, const std::string& part, std::string* found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool matched = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
      *found = entry->d_name;
      matched = true;
      break;
    }
  }
  closedir(dir);
  return matched;
}

std::string kovaResolvePath(const char* path) {
  std::string portable = kovaPortablePath(path);
  if (portable.empty()) return std::string();
  if (exists(portable)) return portable;
  std::string resolved;
  if (portable[0] == '/') resolved = "/";
  size_t start = portable[0] == '/' ? 1 : 0;
  while (start <= portable.size()) {
    size_t end = portable.find('/', start);
    if (end == std::string::npos) end = portable.size();
    std::string part = portable.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") {
      if (part == ".") resolved += "./";
      continue;
    }
    std::string folder = resolved;
    std::string candidate = folder + part;
    if (!exists(candidate)) {
      std::string actual;
      if (!matchEntry(folder, part, &actual)) return std::string();
      candidate = folder + actual;
    }
    resolved = candidate;
    if (end < portable.size()) resolved += "/";
  }
  return exists(resolved) ? resolved : std::string();
}

FILE* kovaOpenFile(const char* path, const char* mode) {
  std::string resolved = kovaResolvePath(path);
  if (resolved.empty()) return nullptr;
  return std::fopen(resolved.c_str(), mode);
}
