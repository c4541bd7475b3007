// kovaxml.cpp -- file parsing, its log lines and number reading for the definition-file readers.
#include "core/kovaxml.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/kovafile.h"
#include "core/kovalog.h"
#include "core/kovanumber.h"
#include "core/kovatexman.h"

// Turns a definition file into a parsed document and its element text into numbers or texture
// slots. The reading functions all go through this one, which keeps "could not open" apart from
// "opened but did not parse", so callers can go on with a partial document. The text converters
// hold no state and can be called in any order.
KOVAXMLREAD kovaXmlReadFile(const char* filename, pugi::xml_document& doc) {
  KOVAXMLREAD read = {false, {}, 1, {}};
  std::vector<unsigned char> bytes;
  if (!filename || kovaReadDataFile(filename, KovaFileKind::Definition, &bytes, &read.refusal) != KOVA_READ_OK)
    return read;
  read.opened = true;
  // load_buffer parses a copy of its own, so doc stays valid after bytes is destroyed on return.
  read.parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!read.parsed)
    for (ptrdiff_t i = 0; i < read.parsed.offset && i < static_cast<ptrdiff_t>(bytes.size()); ++i)
      read.stopLine += bytes[i] == '\n';
  return read;
}

bool kovaXmlParseFile(const char* filename, pugi::xml_document& doc) { return kovaXmlReadFile(filename, doc).opened; }

bool kovaXmlLoadDefinition(const char* filename, const char* what, pugi::xml_document& doc, bool nameOnError) {
  const char* name = filename ? filename : "";
  KOVAXMLREAD read = kovaXmlReadFile(filename, doc);
  if (!read.opened) {
    if (nameOnError)
      kovalogf("! kova \tlog : Xml Definition parsing Error ! [ loading %s in %s ]!\n", what, name);
    else
      kovalog("! kova \tlog : Xml Definition parsing Error !\n");
    return false;
  }
  // A parse fault changes the log line but not the result, which is still true.
  if (!read.parsed)
    kovalogf("! kova \tlog : Xml Definition parsing Error ! [ %s: %s at byte %lld ]!\n", name, read.parsed.description(),
             static_cast<long long>(read.parsed.offset));
  else
    kovalogf("- kova \tlog : Xml Definition parsing Success ! [ loading %s in %s ]!\n", what, name);
  return true;
}

const char* kovaXmlText(const pugi::xml_node& parent, const char* name) {
  return parent.child(name).child_value();
}

int kovaXmlToInt(const char* text) {
  int value = 0;
  kovaParseInt(text, &value);
  return value;
}

double kovaXmlToReal(const char* text) {
  double value = 0.0;
  kovaParseReal(text, &value);
  return value;
}

int kovaXmlToTruncated(const char* text) {
  double value = std::trunc(kovaXmlToReal(text));
  // The range is checked before the cast, because converting an out-of-range double to int is
  // undefined. "-3.7" gives -3 and "3e9" gives INT_MAX.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int kovaXmlTexRef(const char* text, std::string* lowered) {
  // The look-up lower-cases its argument in place, so it gets a private copy; null text counts as
  // empty and yields -1.
  std::string name = text ? text : "";
  int id = -1;
  // An empty name would match a free slot's empty name, so it never names a texture.
  if (!name.empty()) id = kovaTexManGetTextureId(&name[0]);
  if (lowered) *lowered = name.c_str();
  return id;
}
