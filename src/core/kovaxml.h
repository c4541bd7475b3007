// kovaxml.h -- what every definition-file reader shares: opening, parsing and logging a file, and
// reading element text as numbers and texture references.
#pragma once

#include <pugixml.hpp>
#include <string>

// What reading a definition file gave.
struct KOVAXMLREAD {
  bool opened;                    // false when the file is missing or refused
  pugi::xml_parse_result parsed;  // the parser's verdict and where it stopped
  int stopLine;                   // the line of that stop, from 1
  std::string refusal;            // why a file that is there may not be read (see kovaReadDataFile)
};

// Reads filename as a definition file (kovaReadDataFile's rules) and parses all of it into
// doc. What the parser read before a fault stays in doc: the game plays on with it.
KOVAXMLREAD kovaXmlReadFile(const char* filename, pugi::xml_document& doc);

// kovaXmlReadFile for the game's readers: false when the file did not open; a file that
// opened is always a success, whatever the parser made of it.
bool kovaXmlParseFile(const char* filename, pugi::xml_document& doc);

// The definition readers' preamble: reads filename into doc and logs the outcome, "- kova
// \tlog : Xml Definition parsing Success ! [ loading <what> in <filename> ]!" or the same
// "! ... parsing Error !" line when it did not open (without the bracket when nameOnError is
// false). A file that does not parse logs "! ... parsing Error ! [ <filename>: <the parser's
// reason> at byte <offset> ]!" instead of the success. The result is kovaXmlParseFile's.
bool kovaXmlLoadDefinition(const char* filename, const char* what, pugi::xml_document& doc, bool nameOnError = true);

// The root element's text of child name, exactly as delivered; "" when there is none.
const char* kovaXmlText(const pugi::xml_node& parent, const char* name);

// Leading blanks, an optional sign and decimal digits; reading stops at the first other
// character and text without a number gives 0. Values beyond int are clamped.
int kovaXmlToInt(const char* text);
// Leading blanks, then a decimal number with optional fraction and exponent; 0 without one.
double kovaXmlToReal(const char* text);
// A real value stored in an integer field: truncated toward zero, clamped to int.
int kovaXmlToTruncated(const char* text);

// Slot id of the texture named text (lower-cased by the look-up); -1 when no slot holds it
// or the name is empty. lowered (when given) receives the lower-cased name.
int kovaXmlTexRef(const char* text, std::string* lowered);
