// kovafatal.cpp -- ending the process after saying why, in the log and on the terminal.
#include "core/kovafatal.h"

#include <cstdio>
#include <cstdlib>

#include "core/kovalog.h"

void kovaFatal(int status, const char* logLine, const char* message) {
  if (logLine) kovalog(logLine);
  if (message) std::fputs(message, stderr);
  std::exit(status);
}

void kovaOutOfMemory(const char* trace) {
  std::fputs(trace, stdout);
  kovaFatal(1, nullptr, nullptr);
}
