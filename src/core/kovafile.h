// kovafile.h -- opening data files named the way the editors write them.
#pragma once

#include <cstdio>
#include <string>

// Maps the editors' backslash folder separators to '/'.
std::string kovaPortablePath(const char* path);

// Opens a data file: backslashes become '/', and when no file has the exact name, each part
// of the path is matched without regard to case (the editors' names and the files on disk
// often differ in case). nullptr when nothing matches.
FILE* kovaOpenFile(const char* path, const char* mode);

// The path kovaOpenFile would open, or an empty string when there is none.
std::string kovaResolvePath(const char* path);
