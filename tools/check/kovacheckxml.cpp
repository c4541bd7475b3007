// kovacheckxml.cpp -- definition files for the checker: line numbers and number checks.
#include "kovacheckxml.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "core/kovafile.h"
#include "core/kovanumber.h"
#include "core/kovaxml.h"

// Loads definition files and tests whether their numbers are ones the game would read whole.
// loadXml puts the parsed tree and a second copy of the text into an XmlFile; lineOf needs both,
// as it turns a node's offset into a line by counting the newlines before it. checkNumbers runs
// numberComplaint over the listed children of an element and reports each complaint at the line
// lineOf gives.
int XmlFile::lineOf(const pugi::xml_node& node) const {
  ptrdiff_t offset = node.offset_debug();
  if (offset < 0) return 0;
  int line = 1;
  for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(bytes.size()); ++i) line += bytes[i] == '\n';
  return line;
}

// False means there is no tree to work on, and present stays false. Malformed XML still gives
// true, because the elements before the fault are usable and the game uses them.
bool loadXml(const std::string& file, XmlFile* out, Severity ifMissing, const std::string& consequence) {
  out->name = file;
  // Asked before reading, so that a missing file gets its own words and not those of one that
  // cannot be opened.
  if (kovaResolvePath(file.c_str()).empty()) {
    report(ifMissing, file, 0, "missing: " + consequence, "create it, or correct the name that leads to it");
    return false;
  }
  KOVAXMLREAD read = kovaXmlReadFile(file.c_str(), out->doc);
  if (!read.opened) {
    if (read.refusal.empty())
      report(ifMissing, file, 0, "cannot be opened: " + consequence, "make it readable");
    else
      report(ifMissing, file, 0, "refused: it " + read.refusal + ": " + consequence,
             "keep a regular file of at most 16 MB inside the campaign folder");
    return false;
  }
  out->present = true;
  std::vector<unsigned char> text;  // the text again, for the lines of elements
  if (kovaReadDataFile(file.c_str(), KovaFileKind::Definition, &text) == KOVA_READ_OK)
    out->bytes.assign(text.begin(), text.end());
  if (!read.parsed)
    report(Severity::Warning, file, read.stopLine,
           std::string("is not well-formed XML (") + read.parsed.description() +
               "): the game reads only the elements before the fault",
           "correct the XML at this line");
  return true;
}

namespace {

std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The empty string counts as blank. The cast matters because isspace is undefined for negative
// char values.
bool onlyBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

}  // namespace

// The parser returns how many characters it used. For "12px" that is 2, and the leftover "px"
// brings the complaint that the game reads 12; "12 " leaves only a blank and passes.
std::string numberComplaint(const char* text, bool integer) {
  int intValue = 0;
  double realValue = 0.0;
  const int taken = integer ? kovaParseInt(text, &intValue) : kovaParseReal(text, &realValue);
  if (taken == 0) return "is not a number (the game reads 0)";
  if (onlyBlanks(text + taken)) return "";
  const std::string read = integer ? std::to_string(intValue) : shown(realValue);
  return std::string("has more than a") + (integer ? " whole" : "") + " number in it (the game reads " + read + ")";
}

bool checkNumbers(const XmlFile& file, const pugi::xml_node& element, std::initializer_list<const char*> reals,
                  std::initializer_list<const char*> integers, const std::string& subject, std::string* bad) {
  bool fine = true;
  for (bool integer : {false, true})
    for (const char* name : integer ? integers : reals) {
      pugi::xml_node child = element.child(name);
      // An absent child is left to its default and is not a complaint.
      if (!child) continue;
      std::string complaint = numberComplaint(child.child_value(), integer);
      if (complaint.empty()) continue;
      fine = false;
      // Appends to what the caller already has in bad, giving a list such as "<scale>, <fps>".
      if (bad) *bad += std::string(bad->empty() ? "" : ", ") + "<" + name + ">";
      report(Severity::Warning, file.name, file.lineOf(child),
             subject + ": <" + name + "> \"" + child.child_value() + "\" " + complaint,
             integer ? "write a whole number, such as 3" : "write a decimal number, such as 120.5");
    }
  return fine;
}
