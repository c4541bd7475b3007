// kovafatal.h -- the one way the game ends itself: over an error it cannot go on from, or out of memory.
#pragma once

// Writes logLine to the log and message to standard error (either may be null), then ends
// the process with status. Standard output is flushed on the way, so traces are not lost.
[[noreturn]] void kovaFatal(int status, const char* logLine, const char* message);

// An allocation failed: trace goes to standard output, as the game has always printed it,
// and the process ends with status 1.
[[noreturn]] void kovaOutOfMemory(const char* trace);
