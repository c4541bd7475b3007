// kovalog.cpp -- the log file, opened and closed for every line so nothing is lost on a crash.
#include "core/kovalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

static int kovaLogCreated = 0;
static int kovaLogMuted = 0;
static int kovaLogWarned = 0;
static std::string kovaLogPath = "kova.log";

void kovaLogSetFolder(const char* folder) {
  kovaLogPath = folder && folder[0] ? std::string(folder) + "/kova.log" : "kova.log";
}

// The log is written where a campaign folder may hold anything under its name: a link is never
// followed (it could point at any file of the player's), and only a regular file with no other
// name is written; it is emptied only once that is known.
static int openLog(bool append) {
  int fd = open(kovaLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  if (!append && ftruncate(fd, 0) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// Said once a run, so a folder the log cannot live in does not go unnoticed.
static void warnUnwritable(int error) {
  if (kovaLogWarned) return;
  kovaLogWarned = 1;
  std::fprintf(stderr, "kova: cannot write %s (%s); no log is kept\n", kovaLogPath.c_str(),
               error == ELOOP ? "it is a symbolic link" : error == EINVAL ? "it is not a plain file of its own" : std::strerror(error));
}

void kovaLogMute(int muted) { kovaLogMuted = muted; }

void kovalog(const char* message) {
  if (kovaLogMuted) return;
  int fd = openLog(kovaLogCreated);
  if (fd < 0) {
    warnUnwritable(errno);
    kovaLogCreated = 0;
    return;
  }
  kovaLogCreated = 1;
  size_t left = std::strlen(message);
  while (left > 0) {
    ssize_t wrote = write(fd, message, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    message += wrote;
    left -= static_cast<size_t>(wrote);
  }
  close(fd);
}

void kovalogf(const char* format, ...) {
  char line[KOVA_LOG_LINE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  kovalog(line);
}

int kovaLogIsCreated() { return kovaLogCreated; }
