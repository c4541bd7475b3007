// kovaxml.h -- what every definition-file reader shares: opening and parsing a file, and
// reading element text as numbers and texture references.
#pragma once

#include <pugixml.hpp>
#include <string>

// Opens filename (text mode) and parses all of it into doc. False when the file did not
// open; a file that opened is always a success, whatever the parser made of it.
bool kovaXmlParseFile(const char* filename, pugi::xml_document& doc);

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
