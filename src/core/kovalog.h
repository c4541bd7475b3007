// kovalog.h -- the run's log of milestones and failures, "kova.log" in the working directory
// or in the folder chosen for it.
#pragma once

// Longest composed log line, with its terminator.
constexpr int KOVA_LOG_LINE = 200;

// Writes the string unchanged: no newline added, nothing formatted. The first call of a
// run (or the first after a failed open) starts the file afresh. A kova.log that is a symbolic
// link, a hard link or not a regular file is never written; the first line that cannot be
// written says so once on standard error.
void kovalog(const char* message);

// Composes a printf-style line into a 200-character buffer (longer lines are cut at 199
// characters) and logs it.
void kovalogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1: nothing reaches the file from now on (the tools that read a campaign without
// playing it leave the player's log alone); 0 logs again.
void kovaLogMute(int muted);
// The folder "kova.log" goes in from now on; "" (the default) is the working directory.
void kovaLogSetFolder(const char* folder);
// 1 once this run has created the log file.
int kovaLogIsCreated();
