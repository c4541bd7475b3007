// kovaalloc.h -- the one way game records and their arrays are allocated: zeroed, never throwing.
#pragma once

#include <cstddef>
#include <new>

#include "core/kovafatal.h"

// A value-initialised record, or nullptr when memory ran out.
template <typename T>
T* kovaNewRecord() {
  return new (std::nothrow) T();
}

// count value-initialised records, released with delete[]; nullptr only when memory ran out
// (a count of 0 gives an empty array of its own).
template <typename T>
T* kovaNewArray(size_t count) {
  return new (std::nothrow) T[count]();
}

// The same for records the game cannot play on without: running out of memory ends it with
// trace on standard output (kovaOutOfMemory).
template <typename T>
T* kovaNewRecordOrDie(const char* trace) {
  T* record = kovaNewRecord<T>();
  if (!record) kovaOutOfMemory(trace);
  return record;
}

template <typename T>
T* kovaNewArrayOrDie(size_t count, const char* trace) {
  T* array = kovaNewArray<T>(count);
  if (!array) kovaOutOfMemory(trace);
  return array;
}
