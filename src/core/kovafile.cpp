// kovafile.cpp -- finding campaign files by the editors' names and reading them under the folder's rules.
#include "core/kovafile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kovalog.h"

static constexpr uint64_t MB = 1024 * 1024;

// Per kind: the cap and the name messages use. Indexed by KovaFileKind.
static const struct {
  uint64_t cap;
  const char* name;
} kindTable[] = {
    {256 * MB, "map"}, {16 * MB, "definition file"}, {64 * MB, "model"}, {64 * MB, "picture"}, {64 * MB, "tune"},
};

uint64_t kovaFileCap(KovaFileKind kind) { return kindTable[static_cast<int>(kind)].cap; }
const char* kovaFileKindName(KovaFileKind kind) { return kindTable[static_cast<int>(kind)].name; }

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

// Non-blocking, so a FIFO cannot stall the open; the regular-file check comes after.
static constexpr int OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// True when resolved (an absolute, symlink-free path) is root or lies under it.
static bool isUnder(const std::string& resolved, const std::string& root) {
  if (root == "/") return true;
  return resolved.compare(0, root.size(), root) == 0 &&
         (resolved.size() == root.size() || resolved[root.size()] == '/');
}

int kovaOpenBeneathByPath(const char* path) {
  if (!path || path[0] == '/') {
    errno = EXDEV;
    return -1;
  }
  int fd = open(path, OPEN_FLAGS);
  if (fd < 0) return -1;
  char link[64], where[PATH_MAX], root[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  if (!realpath(link, where) || !realpath(".", root)) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  if (!isUnder(where, root)) {
    close(fd);
    errno = EXDEV;
    return -1;
  }
  return fd;
}

// The kernel resolves the whole path and refuses every step out of the working directory.
static int openBeneath(const char* path) {
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = OPEN_FLAGS;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  return kovaOpenBeneathByPath(path);  // an old kernel, or a sandbox that filters openat2
}

void kovaReportBadFile(const char* path, const std::string& reason) {
  std::fprintf(stderr, "kova: %s: %s\n", path, reason.c_str());
  kovalogf("! kova \terror : %s: %s !\n", path, reason.c_str());
}

static std::string capText(KovaFileKind kind) {
  return "is larger than the " + std::to_string(kovaFileCap(kind) / MB) + " MB a " + kovaFileKindName(kind) +
         " may take";
}

// Reads fd to its end, never past the kind's cap; why receives the reason of a failure.
static void readAll(int fd, uint64_t expected, KovaFileKind kind, std::vector<unsigned char>* bytes,
                    std::string* why) {
  bytes->reserve(static_cast<size_t>(expected));
  unsigned char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = std::string("cannot be read (") + std::strerror(errno) + ")";
      return;
    }
    if (got == 0) return;
    if (bytes->size() + static_cast<uint64_t>(got) > kovaFileCap(kind)) {  // grew while being read
      *why = capText(kind);
      return;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
}

KovaReadResult kovaReadDataFile(const char* path, KovaFileKind kind, std::vector<unsigned char>* bytes,
                                std::string* why) {
  bytes->clear();
  std::string reason;
  if (why) why->clear();
  std::string resolved = kovaResolvePath(path);
  if (resolved.empty()) {
    // A name that leads out is refused even when nothing is there, so the message says why.
    std::string portable = kovaPortablePath(path);
    if (portable.empty() || (portable[0] != '/' && portable.find("..") == std::string::npos))
      return KOVA_READ_MISSING;
    resolved = portable;
  }
  int fd = openBeneath(resolved.c_str());
  if (fd < 0) {
    if (errno == ENOENT) return KOVA_READ_MISSING;
    reason = errno == EXDEV ? "is outside the data folder"
                            : std::string("cannot be opened (") + std::strerror(errno) + ")";
  } else {
    struct stat info;
    if (fstat(fd, &info) != 0)
      reason = std::string("cannot be examined (") + std::strerror(errno) + ")";
    else if (!S_ISREG(info.st_mode))
      reason = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file";
    else if (static_cast<uint64_t>(info.st_size) > kovaFileCap(kind))
      reason = capText(kind);
    else
      readAll(fd, static_cast<uint64_t>(info.st_size), kind, bytes, &reason);
    close(fd);
  }
  if (reason.empty()) return KOVA_READ_OK;
  bytes->clear();
  bytes->shrink_to_fit();
  kovaReportBadFile(path ? path : "", reason);
  if (why) *why = reason;
  return KOVA_READ_REFUSED;
}
