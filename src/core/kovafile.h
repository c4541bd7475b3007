// kovafile.h -- the one way campaign files are found and read: inside the data folder, regular, capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a file is read as; each kind has its own size cap.
enum class KovaFileKind { Map, Definition, Model, Picture, Tune };

// Largest file of a kind the game reads (bytes): far above any real campaign file.
uint64_t kovaFileCap(KovaFileKind kind);
// "map", "definition file", "model", "picture", "tune".
const char* kovaFileKindName(KovaFileKind kind);

// Maps the editors' backslash folder separators to '/'.
std::string kovaPortablePath(const char* path);

// The path a campaign file is looked for under: backslashes become '/', and when no file has
// the exact name, each part of the path is matched without regard to case (the editors' names
// and the files on disk often differ in case). Empty when nothing matches. Finding a name says
// nothing about whether it may be read: kovaReadDataFile decides that.
std::string kovaResolvePath(const char* path);

enum KovaReadResult {
  KOVA_READ_OK = 0,
  KOVA_READ_MISSING,  // no file of that name
  KOVA_READ_REFUSED,  // outside the data folder, not a regular file, over its cap, or unreadable
};

// Reads the whole campaign file path (named as kovaResolvePath takes it) into bytes. The data
// folder is the working directory: absolute paths, ".." that leaves it and symbolic links
// leading out of it are refused, as is anything but a regular file (checked on the open
// descriptor) and a file over its kind's cap. A refusal is reported on standard error and in
// kova.log with the file's name and the reason; why (when given) receives the reason too, and
// is emptied otherwise. bytes is empty unless the result is KOVA_READ_OK.
KovaReadResult kovaReadDataFile(const char* path, KovaFileKind kind, std::vector<unsigned char>* bytes,
                                std::string* why = nullptr);

// Names a campaign file the game cannot use and says why, on standard error and in kova.log:
// how kovaReadDataFile reports a refusal, and how readers report a file they cannot read.
void kovaReportBadFile(const char* file, const std::string& reason);

// Opens path read-only and non-blocking if it lies inside the working directory, by checking
// where the opened descriptor leads. kovaReadDataFile uses it where the kernel lacks openat2;
// the descriptor, or -1 with errno (EXDEV when the path leads out).
int kovaOpenBeneathByPath(const char* path);
