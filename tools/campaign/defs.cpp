// defs.cpp -- the level definition, entity and preset files of the three levels.
#include <cstdio>
#include <cstdlib>

#include "gameplay/kovaenemykind.h"
#include "levels.h"
#include "makedata.h"

namespace {

// Builds the XML files of each level as strings and hands them to mdWriteFile. writeLevel makes
// three per level: the definition, which names the other files and the next level; the entities,
// from the level's enemies and emitters; and the presets, which are the same for each level. The
// small helpers above it each return one element or path, and el closes the tags it opens.
std::string num(float v) {
  char buf[32];
  // %g drops trailing zeros and keeps six significant digits, so 60 is written as "60" and 0.5 as
  // "0.5".
  snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// The text goes in unescaped, so it must hold no "<" or "&".
std::string el(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }
std::string el(const std::string& name, float v) { return el(name, num(v)); }

// The constants below fill this by position, so the order of the fields matters.
struct Stream {
  int nbpart;
  float duration, alpha, time, size, slowdown, gx, gy, gz;
  const char* texture;
  int color;
};

// The three streams that levels place have a time of -1, where the presets have positive times.
const Stream TORCH = {24, 0.5f, 1.0f, -1, 1.2f, 12, 0, 60, 0, "particle.tga", 1};
const Stream SPARKS = {20, 0.3f, 1.0f, -1, 0.5f, 4, 0, -40, 0, "spark.tga", 2};
const Stream SMOKE = {16, 0.7f, 0.35f, -1, 3.0f, 20, 0, 20, 0, "smoke.tga", 12};
// Presets, in the order play names them: 2 follows the Insert key, 3 is an enemy's death.
const Stream PRESETS[5] = {
    {16, 0.5f, 1.0f, 0.4f, 1.2f, 8, 0, 40, 0, "particle.tga", 1},  // 0 flame puff
    {16, 0.3f, 1.0f, 0.3f, 0.6f, 4, 0, -40, 0, "spark.tga", 2},    // 1 spark shower
    {6, 0.4f, 1.0f, 0.25f, 1.0f, 6, 0, 30, 0, "spark.tga", -1},    // 2 the Insert stream
    {40, 0.5f, 1.0f, 0.35f, 2.0f, 3, 0, -20, 0, "particle.tga", 0}, // 3 death burst
    {12, 0.6f, 0.4f, 0.5f, 3.0f, 15, 0, 20, 0, "smoke.tga", 12},   // 4 smoke puff
};

// Emitters in the entity file carry a type element and a position; presets are written without the
// type and at the origin.
std::string particle(const Stream& s, float x, float y, float z, bool withType) {
  std::string out = "<particle>" + el("nbpart", std::to_string(s.nbpart));
  if (withType) out += el("type", "0");
  out += el("posx", x) + el("posy", y) + el("posz", z) + el("duration", s.duration) + el("alpha", s.alpha) +
         el("time", s.time) + el("size", s.size) + el("slowdown", s.slowdown) + el("cx", 0.0f) + el("cy", 0.0f) +
         el("cz", 0.0f) + el("gx", s.gx) + el("gy", s.gy) + el("gz", s.gz) + el("texname", s.texture) +
         el("color", std::to_string(s.color)) + "</particle>\n";
  return out;
}

std::string sound(int id, const char* file) { return "<sound id=\"" + std::to_string(id) + "\">" + file + "</sound>\n"; }

// Levels count from 0 in the code and from 1 in file names: level 0 with "ent" gives
// def/lvl1ent.xml.
std::string defPath(int level, const char* suffix) { return "def/lvl" + std::to_string(level + 1) + suffix + ".xml"; }

void writeLevel(int i) {
  const MdLevel& l = mdLevel(i);
  // Links the levels into a chain: level 0 names def/lvl2.xml, and the last one names "end" in
  // place of a file.
  std::string next = i + 1 < MD_LEVELS ? defPath(i + 1, "") : "end";
  std::string def = "<?xml version=\"1.0\"?>\n<level>\n" + el("leveldef", defPath(i, "ent")) + "\n" +
                    el("levelpresets", defPath(i, "pre")) + "\n" + el("leveldmf", "maps/" + l.name + ".dmf") + "\n" +
                    el("levelmusic", "music/" + l.name + ".mod") + "\n" + el("levelnext", next) + "\n" +
                    el("leveltitle", l.title) + "\n</level>\n";
  mdWriteFile(defPath(i, ""), def);

  // The line breaks matter to the checker's tests, which expect certain line numbers: two header
  // lines, textures on 3 to 7, sounds on 8 to 13 and the first enemy on 14.
  std::string ent = "<?xml version=\"1.0\"?>\n<entities>\n";
  for (const char* t : {"impact.tga", "ring_blue.tga", "particle.tga", "spark.tga", "smoke.tga"})
    ent += el("texture", t) + "\n";
  ent += sound(10, "step.wav") + sound(11, "dash.wav") + sound(12, "jump.wav") + sound(13, "fire.wav") +
         sound(16, "kill.wav") + sound(18, "impact.wav");
  for (const MdEnemy& e : l.enemies) {
    // The kind table's values are the last level's; each level scales speed, life and damage.
    const ENEMYKIND* kind = kovaEnemyKind(e.type);
    // Stops the generator with status 1 rather than write an enemy without values; this level's
    // definition file is already on disk by then.
    if (!kind) {
      fprintf(stderr, "kova-makedata: level %d places an enemy of type %d, which the kind table lacks\n", i + 1,
              e.type);
      exit(1);
    }
    const ENEMYKIND& k = *kind;
    // The height follows from the collision radius: a radius of 2 gives 5. Life and damage are cut
    // to whole numbers after scaling, so 37.5 is written as 37.
    ent += "<enemy>" + el("type", std::to_string(e.type)) + el("posx", e.x) + el("posy", 2 * k.colRadius + 1) +
           el("posz", e.z) + el("angle", e.angle) + el("forwardspeed", k.forwardSpeed * l.speedScale) +
           el("turnspeed", k.turnSpeed * l.speedScale) + el("colradius", k.colRadius) +
           el("life", float(int(k.life * l.lifeScale))) + el("damage", float(int(k.damage * l.damageScale))) +
           "</enemy>\n";
  }
  // A kind that is neither torch nor sparks is written as smoke.
  for (const MdEmitter& m : l.emitters)
    ent += particle(m.kind == MD_TORCH ? TORCH : (m.kind == MD_SPARKS ? SPARKS : SMOKE), m.x, m.y, m.z, true);
  ent += "</entities>\n";
  mdWriteFile(defPath(i, "ent"), ent);

  std::string pre = "<?xml version=\"1.0\"?>\n<presets>\n";
  for (const char* t : {"bonus_life.tga", "bonus_dash.tga", "spawn_flash.tga", "particle.tga", "spark.tga", "smoke.tga"})
    pre += el("texture", t) + "\n";
  pre += sound(17, "pickup.wav");
  // Bonus 0 gives life and bonus 1 dash power; both add 100 to the score.
  pre += "<bonus>" + el("type", "0") + el("bontexname", "bonus_life.tga") + el("spawntexname", "spawn_flash.tga") +
         el("bonDashPower", "0") + el("bonLifePower", "25") + el("bonWeaponPower", "0") + el("bonScorePower", "100") +
         "</bonus>\n";
  pre += "<bonus>" + el("type", "1") + el("bontexname", "bonus_dash.tga") + el("spawntexname", "spawn_flash.tga") +
         el("bonDashPower", "30") + el("bonLifePower", "0") + el("bonWeaponPower", "0") + el("bonScorePower", "100") +
         "</bonus>\n";
  // A preset is known by its place in the file, since no number is written with it, so the array's
  // order must be kept.
  for (const Stream& s : PRESETS) pre += particle(s, 0, 0, 0, false);
  pre += "</presets>\n";
  mdWriteFile(defPath(i, "pre"), pre);
}

}  // namespace

// mdOutDir has to be set before this call, because the files are written as each level is built.
void mdMakeDefinitions() {
  for (int i = 0; i < MD_LEVELS; i++) writeLevel(i);
}
