// kovadefs.h -- the level definition, entity and preset files: their readers.
#pragma once

#include "gameplay/kovaenemy.h"

// Elements of the level definition file, by the node number that selects them.
enum {
  KOVA_LVL_DEF = 0,      // "leveldef": the entity file
  KOVA_LVL_PRESETS = 1,  // "levelpresets": the preset file
  KOVA_LVL_DMF = 2,      // "leveldmf": the map
  KOVA_LVL_MUSIC = 3,    // "levelmusic": the music module
  KOVA_LVL_NEXT = 4,     // "levelnext": the next definition file, or "end"
  KOVA_LVL_TITLE = 5,    // "leveltitle"
  KOVA_LVL_NODES = 6
};

// The text of element node of the level definition file, or nullptr when the file does not
// open, the element is missing or node is not 0 to 5. The text stays valid until the next
// call with the same node, so a level can keep all six for its lifetime.
const char* kovaLoadLvlXmlCfg(const char* filename, int node);

// Where the player starts, from the level definition file's optional "playerstart" element
// (children "posx", "posy", "posz": a world position; "angle": the heading in degrees, 0
// facing +z). What the element does not give, or gives as no usable number, keeps the value
// pos and heading hold. 1 when the element is there, 0 otherwise. Logs nothing.
int kovaLoadLvlStart(const char* filename, float pos[3], float* heading);

// Loads the "texture" elements (into free texture slots, unless already loaded), then the
// "sound" elements (into their sound slots). 0.
int kovaLoadResXmlCfg(const char* filename);

// Fills the bonus presets of the "bonus" elements. 0.
int kovaLoadBonusPresetXmlCfg(const char* filename);

// A new enemy list from the "enemy" elements (at most ENEMYMAXNUM), or nullptr when the file
// does not open or holds none. The caller releases it with kovaFreeEnmList.
ENEMY* kovaLoadEnmXmlCfg(const char* filename);

// Loads kovaResDir + filename, mipmapped and edge-clamped, into the first free texture slot,
// or shares the slot that already holds that file. The slot id (a file that failed to load
// holds its slot with the checker), or -1 when every slot is taken.
int kovaLoadTexResource(const char* filename);
