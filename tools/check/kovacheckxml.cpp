// kovacheckxml.cpp -- definition files for the checker: line numbers and number checks.
#include "kovacheckxml.h"

#include <cctype>
#include <cstdio>

#include "core/kovafile.h"
#include "core/kovaxml.h"

int XmlFile::lineOf(const pugi::xml_node& node) const {
  ptrdiff_t offset = node.offset_debug();
  if (offset < 0) return 0;
  int line = 1;
  for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(bytes.size()); ++i) line += bytes[i] == '\n';
  return line;
}

bool loadXml(const std::string& file, XmlFile* out, Severity ifMissing, const std::string& consequence) {
  out->name = file;
  FILE* f = kovaOpenFile(file.c_str(), "r");
  if (!f) {
    report(ifMissing, file, 0, "missing: " + consequence, "create it, or fix the name that leads to it");
    return false;
  }
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->bytes.append(chunk, got);
  std::fclose(f);
  out->present = true;
  pugi::xml_parse_result result = out->doc.load_buffer(out->bytes.data(), out->bytes.size());
  if (!result) {
    int line = 1;
    for (ptrdiff_t i = 0; i < result.offset && i < static_cast<ptrdiff_t>(out->bytes.size()); ++i)
      line += out->bytes[i] == '\n';
    report(Severity::Warning, file, line,
           std::string("is not well-formed XML (") + result.description() + "): the game reads only the elements before the fault",
           "correct the XML at this line");
  }
  return true;
}

namespace {

const char* skipBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the number the readers take from the start of text (after blanks), or nullptr
// when there is none; the grammar of kovaXmlToInt and kovaXmlToReal.
const char* numberEnd(const char* text, bool integer) {
  const char* p = skipBlanks(text);
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (isDigit(*p)) ++p, ++digits;
  if (integer) return digits ? p : nullptr;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, ++digits;
  }
  if (!digits) return nullptr;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      p = e;
    }
  }
  return p;
}

std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string numberComplaint(const char* text, bool integer) {
  const char* end = numberEnd(text, integer);
  if (!end) return "is not a number (the game reads 0)";
  if (*skipBlanks(end) == '\0') return "";
  const std::string read = integer ? std::to_string(kovaXmlToInt(text)) : shown(kovaXmlToReal(text));
  return std::string("has more than a") + (integer ? " whole" : "") + " number in it (the game reads " + read + ")";
}

bool checkNumbers(const XmlFile& file, const pugi::xml_node& element, std::initializer_list<const char*> reals,
                  std::initializer_list<const char*> integers, const std::string& subject, std::string* bad) {
  bool fine = true;
  for (bool integer : {false, true})
    for (const char* name : integer ? integers : reals) {
      pugi::xml_node child = element.child(name);
      if (!child) continue;
      std::string complaint = numberComplaint(child.child_value(), integer);
      if (complaint.empty()) continue;
      fine = false;
      if (bad) *bad += std::string(bad->empty() ? "" : ", ") + "<" + name + ">";
      report(Severity::Warning, file.name, file.lineOf(child),
             subject + ": <" + name + "> \"" + child.child_value() + "\" " + complaint,
             integer ? "write a whole number, such as 3" : "write a decimal number, such as 120.5");
    }
  return fine;
}
