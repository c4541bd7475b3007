// kovaxml.cpp -- file parsing and number reading for the definition-file readers.
#include "core/kovaxml.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kovafile.h"
#include "core/kovatexman.h"

bool kovaXmlParseFile(const char* filename, pugi::xml_document& doc) {
  FILE* file = filename ? kovaOpenFile(filename, "r") : nullptr;
  if (!file) return false;
  std::string bytes;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  doc.load_buffer(bytes.data(), bytes.size());
  return true;
}

const char* kovaXmlText(const pugi::xml_node& parent, const char* name) {
  return parent.child(name).child_value();
}

static const char* skipBlanks(const char* text) {
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

int kovaXmlToInt(const char* text) {
  if (!text) return 0;
  const char* p = skipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

double kovaXmlToReal(const char* text) {
  if (!text) return 0.0;
  const char* start = skipBlanks(text);
  const char* p = start;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (isDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      p = e;
    }
  }
  // Only the decimal part just checked goes to strtod, so no hex, inf or nan slips in.
  std::string number(start, p);
  return std::strtod(number.c_str(), nullptr);
}

int kovaXmlToTruncated(const char* text) {
  double value = std::trunc(kovaXmlToReal(text));
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int kovaXmlTexRef(const char* text, std::string* lowered) {
  std::string name = text ? text : "";
  int id = -1;
  // An empty name would match a free slot's empty name, so it never names a texture.
  if (!name.empty()) id = kovaTexManGetTextureId(&name[0]);
  if (lowered) *lowered = name.c_str();
  return id;
}
