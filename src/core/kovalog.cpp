// kovalog.cpp -- the log file, opened and closed for every line so nothing is lost on a crash.
#include "core/kovalog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static int kovaLogCreated = 0;
static int kovaLogMuted = 0;
static std::string kovaLogPath = "kova.log";

void kovaLogSetFolder(const char* folder) {
  kovaLogPath = folder && folder[0] ? std::string(folder) + "/kova.log" : "kova.log";
}

void kovaLogMute(int muted) { kovaLogMuted = muted; }

void kovalog(const char* message) {
  if (kovaLogMuted) return;
  const char* mode = kovaLogCreated ? "a" : "w";
  kovaLogCreated = 1;
  FILE* file = std::fopen(kovaLogPath.c_str(), mode);
  if (!file) {
    kovaLogCreated = 0;
    return;
  }
  std::fputs(message, file);
  std::fclose(file);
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
