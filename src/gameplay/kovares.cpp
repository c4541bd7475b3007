// kovares.cpp -- the texture and sound lists of the entity and preset files.
#include <cstdio>
#include <string>

#include "core/kovalog.h"
#include "core/kovatexman.h"
#include "core/kovaxml.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovasound.h"

// A texture element: loaded unless a slot already holds its (lower-cased) name.
static void loadTexture(const pugi::xml_node& element) {
  std::string name;
  if (kovaXmlTexRef(element.child_value(), &name) >= 0) return;
  if (name.empty()) return;  // nothing to load
  kovaSetResDir("./textures/");
  kovaLoadTexResource(name.c_str());
  std::printf(" res value : %s\n", name.c_str());
  kovalogf("- kova \tlog : Loading Res file ( %s )!\n", name.c_str());
}

// A sound element: loaded into the slot its "id" names. Without an id, or with one outside
// the sound table, the element is skipped rather than filling some other slot.
static void loadSound(const pugi::xml_node& element) {
  const char* name = element.child_value();
  pugi::xml_attribute idAttr = element.attribute("id");
  int id = kovaXmlToInt(idAttr.value());
  if (!idAttr || id < 0 || id >= MAX_SOUND_SLOTS) {
    std::printf(" res skipped : %s #id %s\n", name, idAttr.value());
    return;
  }
  kovaSetResDir("./audio/");
  kovaSoundLoad(name, id);
  std::printf(" res value : %s\n", name);
  kovalogf("- kova \tlog : Loading Res file ( %s ) #id->%i!\n", name, id);
}

int kovaLoadResXmlCfg(const char* filename) {
  pugi::xml_document doc;
  if (!kovaXmlLoadDefinition(filename, "res", doc)) return 0;
  pugi::xml_node root = doc.document_element();
  // Every texture before any sound, whatever the document's order.
  for (pugi::xml_node e = root.child("texture"); e; e = e.next_sibling("texture")) loadTexture(e);
  for (pugi::xml_node e = root.child("sound"); e; e = e.next_sibling("sound")) loadSound(e);
  return 0;
}
