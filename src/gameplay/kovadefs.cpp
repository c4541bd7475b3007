// kovadefs.cpp -- readers of the level definition file, the bonus presets and the enemies.
#include "gameplay/kovadefs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/kovalog.h"
#include "core/kovanumber.h"
#include "core/kovatexman.h"
#include "core/kovaxml.h"
#include "gameplay/kovaplayer.h"

static const char* const lvlNodeNames[KOVA_LVL_NODES] = {"leveldef",   "levelpresets", "leveldmf",
                                                         "levelmusic", "levelnext",    "leveltitle"};

// Each node keeps its own copy, so the caller may hold all six and may pass the "levelnext"
// text straight back in as the next file name.
static std::string lvlNodeText[KOVA_LVL_NODES];

const char* kovaLoadLvlXmlCfg(const char* filename, int node) {
  pugi::xml_document doc;
  if (!kovaXmlLoadDefinition(filename, "lvl", doc)) return nullptr;
  if (node < 0 || node >= KOVA_LVL_NODES) return nullptr;
  pugi::xml_node element = doc.document_element().child(lvlNodeNames[node]);
  if (!element) return nullptr;
  lvlNodeText[node] = element.child_value();
  return lvlNodeText[node].c_str();
}

// A start coordinate beyond this is no place in any map.
static constexpr float START_LIMIT = 1.0e6f;

int kovaLoadLvlStart(const char* filename, float pos[3], float* heading) {
  pugi::xml_document doc;
  if (!kovaXmlParseFile(filename, doc)) return 0;
  pugi::xml_node start = doc.document_element().child("playerstart");
  if (!start) return 0;
  static const char* const names[4] = {"posx", "posy", "posz", "angle"};
  float* values[4] = {&pos[0], &pos[1], &pos[2], heading};
  for (int i = 0; i < 4; ++i) {
    pugi::xml_node child = start.child(names[i]);
    float value = 0.0f;
    if (!child || !kovaParseReal(child.child_value(), &value)) continue;
    if (std::isfinite(value) && std::fabs(value) <= START_LIMIT) *values[i] = value;
  }
  return 1;
}

int kovaLoadTexResource(const char* filename) { return kovaTexManAcquire(filename, GL_CLAMP_TO_EDGE); }

// One "bonus" element into its preset entry. A bonus without a usable "type" is skipped:
// the type picks the entry, and guessing one would overwrite a real preset.
static void loadBonus(const pugi::xml_node& bonus) {
  pugi::xml_node typeNode = bonus.child("type");
  int type = kovaXmlToInt(typeNode.child_value());
  if (!typeNode || type < 0 || type >= BONUSMAXNUM) {
    std::printf(" bonus skipped : type %s\n", typeNode.child_value());
    return;
  }
  BONUS& entry = bonusSlotPreset[type];
  entry.bonType = type;
  entry.bonTexId = kovaXmlTexRef(kovaXmlText(bonus, "bontexname"), nullptr);
  entry.spawnTexId = kovaXmlTexRef(kovaXmlText(bonus, "spawntexname"), nullptr);
  entry.bonDashPower = kovaXmlToTruncated(kovaXmlText(bonus, "bonDashPower"));
  entry.bonLifePower = kovaXmlToTruncated(kovaXmlText(bonus, "bonLifePower"));
  entry.bonWeaponPower = kovaXmlToTruncated(kovaXmlText(bonus, "bonWeaponPower"));
  entry.bonScorePower = kovaXmlToTruncated(kovaXmlText(bonus, "bonScorePower"));
  std::printf(" bonus name : %i\n", type);
  kovalogf("- kova \tlog : Loading Bonus preset ( %i )!\n", type);
}

int kovaLoadBonusPresetXmlCfg(const char* filename) {
  pugi::xml_document doc;
  if (!kovaXmlLoadDefinition(filename, "bonus preset", doc)) return 0;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node bonus = root.child("bonus"); bonus; bonus = bonus.next_sibling("bonus")) loadBonus(bonus);
  return 0;
}

// The fields of one "enemy" element; a missing child reads as 0, like text without digits.
static void readEnemy(const pugi::xml_node& element, ENEMY* enemy) {
  enemy->enmType = kovaXmlToInt(kovaXmlText(element, "type"));
  enemy->id = static_cast<int>(iEnm);
  enemy->enmMtx.m[12] = kovaXmlToReal(kovaXmlText(element, "posx"));
  enemy->enmMtx.m[13] = kovaXmlToReal(kovaXmlText(element, "posy"));
  enemy->enmMtx.m[14] = kovaXmlToReal(kovaXmlText(element, "posz"));
  enemy->enmAngle = static_cast<float>(kovaXmlToReal(kovaXmlText(element, "angle")));
  enemy->enmForwardSpeed = static_cast<float>(kovaXmlToReal(kovaXmlText(element, "forwardspeed")));
  enemy->enmTurnSpeed = static_cast<float>(kovaXmlToReal(kovaXmlText(element, "turnspeed")));
  enemy->enmRadiusCol = static_cast<float>(kovaXmlToReal(kovaXmlText(element, "colradius")));
  enemy->enmTotalLife = kovaXmlToTruncated(kovaXmlText(element, "life"));
  enemy->enmDamage = kovaXmlToTruncated(kovaXmlText(element, "damage"));
  enemy->enmState = 0;
  enemy->enmDistToPlayer = 0;
  enemy->enmAngleToPlayer = 0;
  enemy->enmRandomTimer = 0;
  enemy->enmRandomAngle = 0;
}

ENEMY* kovaLoadEnmXmlCfg(const char* filename) {
  ENEMY* first = nullptr;
  ENEMY* last = nullptr;
  pugi::xml_document doc;
  if (!kovaXmlLoadDefinition(filename, "entities", doc)) return nullptr;
  kovalog("- kova \tlog : Creating Enemy List!\n");
  int count = 0, skipped = 0;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node element = root.child("enemy"); element; element = element.next_sibling("enemy")) {
    // The level has one enemy model per enemy in a table of ENEMYMAXNUM.
    if (count == ENEMYMAXNUM) {
      ++skipped;
      continue;
    }
    ++count;
    ++iEnm;
    last = kovaAddEnmSlot(last);
    readEnemy(element, last);
    std::printf("Adding enm : %d\n", last->id);
    if (!first) first = last;
  }
  if (skipped) std::printf("Skipping enm : %d beyond the first %d\n", skipped, ENEMYMAXNUM);
  return first;
}
