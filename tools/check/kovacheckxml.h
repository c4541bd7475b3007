// kovacheckxml.h -- the checker's reading of definition files: parsed with line numbers, and
// their numbers held against what the game's readers take for one.
#pragma once

#include <initializer_list>
#include <string>

#include <pugixml.hpp>

#include "kovareport.h"

struct XmlFile {
  std::string name;
  std::string bytes;
  pugi::xml_document doc;
  bool present = false;

  pugi::xml_node root() const { return doc.document_element(); }
  int lineOf(const pugi::xml_node& node) const;  // 0 when unknown
};

// Reads and parses file. A missing file is reported with severity ifMissing and what the
// game then does; a badly formed one is reported as a warning at the line of the fault.
bool loadXml(const std::string& file, XmlFile* out, Severity ifMissing, const std::string& consequence);

// What the game's number reader makes of text, in words, when it is not a plain number:
// "" for a number, else the complaint ("is not a number (the game reads 0)").
std::string numberComplaint(const char* text, bool integer);

// Reports each listed child of element whose text is not a number; subject names the element
// ("enemy 3"). False when any was reported; the names of those go to bad (when given).
bool checkNumbers(const XmlFile& file, const pugi::xml_node& element, std::initializer_list<const char*> reals,
                  std::initializer_list<const char*> integers, const std::string& subject, std::string* bad = nullptr);
