// kovacheck.cpp -- kova-check [DATA_DIR]: reads a campaign the way the game would, with the game's
// own readers, and lists everything that would stop or spoil it, errors first, one line per
// distinct problem.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cli/kovacli.h"
#include "core/kovafile.h"
#include "core/kovalog.h"
#include "core/kovapicture.h"
#include "core/kovatexman.h"
#include "core/kovaxml.h"
#include "effects/kovaparticles2.h"
#include "extern/audio.h"
#include "font/gltexfont.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaenemykind.h"
#include "gameplay/kovaplayer.h"
#include "gameplay/kovasound.h"
#include "kovacheckmap.h"
#include "kovacheckmodel.h"
#include "kovacheckxml.h"
#include "kovareport.h"
#include "model/milkshapemodel.h"

namespace {

// Runs the readers over a whole campaign and turns what they refuse, drop or cannot find into
// report entries, which are printed after standard output has been restored. The shared files come
// first, then the level chain is walked in playing order. Within a level, the map is read before
// anything is tested for a floor, and the resource lists fill the texture slots before bonuses,
// streams and characters look textures up by name. Slots start afresh with each level, while
// sounds and bonus types accumulate, so checking levels out of order would change the findings.
constexpr Severity ERROR = Severity::Error, WARNING = Severity::Warning;

// The readers print their traces on standard output; the report owns it alone.
int savedStdout = -1;
// Works on descriptor 1 rather than on the stdio stream, so output that bypasses stdio is silenced
// too. The flush comes first so that text already buffered still reaches the real output.
void muteStdout() {
  fflush(stdout);
  savedStdout = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    dup2(devnull, 1);
    close(devnull);
  }
}
// The flush must happen while descriptor 1 still points at /dev/null. Otherwise traces left in the
// buffer would come out at the head of the report.
void restoreStdout() {
  fflush(stdout);
  if (savedStdout >= 0) dup2(savedStdout, 1), close(savedStdout);
}

bool exists(const std::string& path) { return !kovaResolvePath(path.c_str()).empty(); }

// Reads a campaign file as the game does; false with the reason ("missing" or the refusal).
bool readFile(const std::string& path, KovaFileKind kind, std::vector<unsigned char>* bytes, std::string* why) {
  // The reader's own text stays in why for a refusal. Only a missing file gets the exact word
  // "missing", which readable() and decodeFailure() compare against, so the word must stay the
  // same in all three.
  KovaReadResult read = kovaReadDataFile(path.c_str(), kind, bytes, why);
  if (read == KOVA_READ_MISSING) *why = "missing";
  return read == KOVA_READ_OK;
}

// A file that is there but that the game refuses to read (see kovaReadDataFile): reported
// with the reason, and false.
bool readable(const std::string& path, KovaFileKind kind, Severity severity, const std::string& consequence) {
  std::vector<unsigned char> bytes;
  std::string why;
  // A missing file counts as readable here. The callers test exists() first and report absence in
  // their own words, so a false from this function means that a refusal has already been reported.
  // The bytes are dropped, and the audio loader opens the path again.
  if (readFile(path, kind, &bytes, &why) || why == "missing") return true;
  report(severity, path, 0, "refused: it " + why + ": " + consequence,
         "keep a regular file of a sensible size inside the campaign folder, named without \"..\" or a leading \"/\"");
  return false;
}

// Decodes a picture with the same checks and decoder the texture slots use; "" or why it
// failed. Each file is decoded once, however many materials name it.
std::string decodeFailure(const std::string& path) {
  // Keyed by path and kept for the whole run. Failures are remembered as well as successes, so a
  // bad picture named by ten materials is decoded once and its reason returned ten times.
  static std::map<std::string, std::string> known;
  auto it = known.find(path);
  if (it != known.end()) return it->second;
  std::string why;
  std::vector<unsigned char> bytes;
  if (!readFile(path, KovaFileKind::Picture, &bytes, &why)) {
    if (why != "missing") why = "refused: it " + why;
  } else {
    int w, h, c;
    // Success is judged by why staying empty, not by the pixels, which are released at once
    // because only the verdict is wanted.
    unsigned char* pixels = kovaPictureDecode(bytes.data(), bytes.size(), &w, &h, &c, &why);
    kovaPictureFree(pixels);
  }
  return known[path] = why;
}

}  // namespace

// Returns true only when the picture decodes; each false has been reported here, so callers need
// not add a line. An empty namedBy marks a picture that no campaign file names: the "named by"
// part is dropped, and a name that is too long is reported under the picture itself.
bool checkPicture(const std::string& folder, const std::string& name, const std::string& namedBy) {
  const std::string by = namedBy.empty() ? "" : ", named by " + namedBy;
  if (folder.size() + 2 + name.size() > size_t(KOVA_NAME_SIZE - 1)) {
    report(WARNING, namedBy.empty() ? folder + "/" + name : namedBy, 0,
           "texture \"" + name + "\" is too long for the game's 49-character path \"./" + folder + "/...\"",
           "the game draws a checker in its place; shorten the file's name (or its folder)");
    return false;
  }
  const std::string path = kovaPortablePath((folder + "/" + name).c_str());
  std::string why = decodeFailure(path);
  if (why.empty()) return true;
  if (why == "missing")
    report(WARNING, path, 0, "missing" + by,
           "the game draws a checker in its place; add a TGA picture of this name (lower case), or correct the name "
           "that leads to it");
  else
    report(WARNING, path, 0, why + by, "the game draws a checker in its place; save it again as a TGA picture");
  return false;
}

namespace {

// Texture slots are emptied at every level start; this mirrors them by name, and counts the
// distinct files the level's loaders take slots for.
struct Slots {
  std::set<std::string> files;
  // Both halves must be emptied together: the texture manager's list decides which names are
  // found, and the set decides how many files are counted. Clearing only one would let a texture
  // of the previous level hide a missing one or inflate the total.
  void reset() {
    kovaTexManFreeList();
    files.clear();
  }
  void take(const std::string& slotName, const std::string& file) {
    // Registering the name is what lets later lookups in this level succeed. When no slot is free
    // the name is not registered, but the file is still counted below, so the total can rise above
    // the limit and be reported.
    int slot = kovaTexManGetFreeId();
    if (slot >= 0) kovaTexManSetTexture(slot, slotName.c_str(), unsigned(slot));
    files.insert(kovaPortablePath(("textures/" + file).c_str()));
  }
};
Slots slots;
std::set<int> soundsLoaded;  // sound slots keep their samples from level to level
std::set<int> bonusTypes;    // so do the bonus presets

// Indexed by the KOVA_LVL_ constants, so the order here must follow theirs. A swapped pair would
// make checkChain() complain about the wrong element.
const char* ELEMENT_NAMES[KOVA_LVL_NODES] = {"leveldef", "levelpresets", "leveldmf",
                                             "levelmusic", "levelnext", "leveltitle"};

// The "texture" and "sound" elements of an entity or preset file.
void checkResources(const XmlFile& file) {
  for (pugi::xml_node t = file.root().child("texture"); t; t = t.next_sibling("texture")) {
    std::string lowered;
    // A result of 0 or more means an earlier element of this level already registered the texture.
    // Skipping it keeps a repeated entry from taking a second slot or being checked twice.
    if (kovaXmlTexRef(t.child_value(), &lowered) >= 0) continue;  // already loaded this level
    if (lowered.empty()) continue;
    // A texture that does not load still takes its slot, with the checker: what names it
    // finds it.
    char lookup[KOVA_NAME_SIZE];
    if (!kovaTexManLookupName(t.child_value(), lookup))
      report(WARNING, file.name, file.lineOf(t),
             "texture \"" + std::string(t.child_value()) + "\" has a base name longer than the game's " +
                 std::to_string(KOVA_BASE_NAME_MAX) + " characters",
             "the game draws a checker in its place; rename the file to at most " +
                 std::to_string(KOVA_BASE_NAME_MAX) + " characters before \".tga\"");
    else
      checkPicture("textures", lowered, file.name);
    // The slot is registered under the lookup form of the name when there is one, and under the
    // lowered name when the base name is too long. Either way it is taken even though the picture
    // failed, so one bad file does not also set off "names no texture" warnings further on.
    slots.take(kovaTexManLookupName(t.child_value(), lookup) ? lookup : lowered, lowered);
  }
  for (pugi::xml_node s = file.root().child("sound"); s; s = s.next_sibling("sound")) {
    std::string name = s.child_value();
    const int line = file.lineOf(s);
    if (!s.attribute("id")) {
      report(WARNING, file.name, line, "sound \"" + name + "\" has no id attribute: the game skips it",
             "give it the sound slot it fills, such as id=\"13\" for the shot");
      continue;
    }
    // A malformed number is only a warning, and the id is then converted with kovaXmlToInt all the
    // same. The range test below therefore judges the slot that conversion gives, and one element
    // can earn both complaints.
    std::string complaint = numberComplaint(s.attribute("id").value(), true);
    if (!complaint.empty())
      report(WARNING, file.name, line, "sound \"" + name + "\": id \"" + s.attribute("id").value() + "\" " + complaint,
             "write the slot as a whole number from 0 to 19");
    int id = kovaXmlToInt(s.attribute("id").value());
    if (id < 0 || id >= MAX_SOUND_SLOTS) {
      report(WARNING, file.name, line,
             "sound \"" + name + "\" has id " + std::to_string(id) + ", outside the slots 0 to 19: the game skips it",
             "use a slot from 0 to 19");
      continue;
    }
    std::string path = "audio/" + name;
    if (!exists(path)) {
      report(WARNING, path, 0, "missing (sound " + std::to_string(id) + " of " + file.name + "): the game plays without it",
             "add the WAV file, or correct the name in " + file.name);
      continue;
    }
    if (!readable(path, KovaFileKind::Tune, WARNING, "the game plays without sound " + std::to_string(id))) continue;
    // The sample is decoded only to learn whether it loads, then freed. This relies on main()
    // having called audioInit() beforehand.
    AudioSample* sample = audioSampleLoad(path.c_str());
    if (!sample)
      report(WARNING, path, 0, "does not load as a sound sample (sound " + std::to_string(id) + " of " + file.name + ")",
             "save it again as a WAV file");
    else
      soundsLoaded.insert(id);
    audioSampleFree(sample);
  }
}

// The numbers of every "particle" element, and the texture each stream names.
void checkStreams(const XmlFile& file, particleStm* list, const char* what) {
  // Streams are numbered from 0 in document order, so the third <particle> is number 2. That
  // matches the preset advice in checkLevel(), where a missing preset 2 calls for a third element.
  int n = 0;
  for (pugi::xml_node e = file.root().child("particle"); e; e = e.next_sibling("particle"))
    checkNumbers(file, e,
                 {"posx", "posy", "posz", "duration", "alpha", "time", "size", "slowdown", "cx", "cy", "cz", "gx",
                  "gy", "gz"},
                 {"nbpart", "type", "color"}, std::string(what) + " " + std::to_string(n++));
  // The list must have been read after checkResources() filled the slots, or its texture ids would
  // be negative for names that are in fact listed. A null list simply skips the loop; the caller
  // reports that case.
  for (particleStm* p = list; p; p = p->partSysNext)
    if (p->texid < 0)
      report(WARNING, file.name, 0,
             std::string(what) + " " + std::to_string(p->id) + ": its texname names no texture the level's lists load",
             "list that texture in a <texture> element of the entity or preset file");
}

// One step of the chain: def is the path of the level's definition file, and files holds the text
// of each of its elements, indexed by the KOVA_LVL_ constants. An absent element is an empty
// string.
struct Level {
  std::string def, files[KOVA_LVL_NODES];
};

// "1, 2, 3": the types of the kinds that count for the win.
std::string kindList() {
  // Built from the kinds table instead of being written out, so the advice in the messages follows
  // the table when a kind is added or stops counting.
  std::string out;
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    if (!kind.countsForWin) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(kind.enmType);
  }
  return out;
}

void checkEnemies(const Level& l, const XmlFile& file) {
  int elements = 0;
  // Counted in the XML because the loaded list cannot show the excess: the reader leaves out
  // enemies beyond ENEMYMAXNUM.
  for (pugi::xml_node e = file.root().child("enemy"); e; e = e.next_sibling("enemy")) elements++;
  if (elements > ENEMYMAXNUM)
    report(WARNING, file.name, 0,
           std::to_string(elements) + " enemies: a level holds at most " + std::to_string(ENEMYMAXNUM) +
               ", and the game leaves out the rest",
           "move some to another level");
  ENEMY* list = kovaLoadEnmXmlCfg(file.name.c_str());
  if (!list) {
    report(ERROR, file.name, 0, "has no enemy element: the game stops (\"No enemy list loaded\")",
           "add at least one <enemy> element");
    return;
  }
  int counted = 0, n = 0;
  pugi::xml_node element = file.root().child("enemy");
  // The loaded list and the XML elements advance in step, which pairs each enemy with the line it
  // was written on. This holds only while the reader keeps document order and makes one entry per
  // element.
  for (ENEMY* e = list; e; e = e->next, element = element.next_sibling("enemy")) {
    n++;
    const std::string who = "enemy " + std::to_string(n);
    const int line = file.lineOf(element);
    std::string bad;
    checkNumbers(file, element, {"posx", "posy", "posz", "angle", "forwardspeed", "turnspeed", "colradius", "life", "damage"},
                 {"type"}, who, &bad);
    const ENEMYKIND* kind = kovaEnemyKind(e->enmType);
    // An unknown type gives a null kind and takes the same warning as a kind that does not count
    // for the win. The null test has to come first.
    if (kind && kind->countsForWin)
      counted++;
    else
      report(WARNING, file.name, line,
             who + " is of kind " + std::to_string(e->enmType) + ": only kinds " + kindList() +
                 " have a model and count for the win",
             "set its <type> to one of " + kindList());
    if (e->enmRadiusCol <= 0)
      report(WARNING, file.name, line, who + " has no collision radius", "give it a <colradius> above 0, such as 4");
    // Elements 12 to 14 of the matrix hold the translation, so the floor is looked for under the
    // position the reader produced, not under the text of the file. If a coordinate was malformed,
    // its name is added to the message, because the bad number may be the real cause of the fall.
    checkMapSpot(l.files[KOVA_LVL_DMF], e->enmMtx.m[12], e->enmMtx.m[13], e->enmMtx.m[14],
                 who + " of " + file.name + (bad.empty() ? "" : " (whose " + bad + " is not a number)"));
  }
  // Reached only with a non-empty list. Three enemies of kinds that do not count leave counted at
  // 0, and the level would be over as soon as it starts.
  if (counted == 0)
    report(WARNING, file.name, 0, "no enemy counts for the win: the level is won in its first frame",
           "give at least one enemy a <type> of " + kindList());
  kovaFreeEnmList(list);
}

void checkBonuses(const XmlFile& file) {
  const pugi::xml_node root = file.root();
  for (pugi::xml_node b = root.child("bonus"); b; b = b.next_sibling("bonus")) {
    checkNumbers(file, b, {"bonDashPower", "bonLifePower", "bonWeaponPower", "bonScorePower"}, {"type"}, "bonus");
    int type = kovaXmlToInt(kovaXmlText(b, "type"));
    if (type < 0 || type >= BONUSMAXNUM) {
      report(WARNING, file.name, file.lineOf(b), "bonus of type " + std::to_string(type) + ": the game skips it",
             "use a type from 0 to 9");
      continue;
    }
    bonusTypes.insert(type);
    // Presets outlive a level, so a texture id from an earlier one could pass for a good answer. A
    // negative value is planted before the reader runs; if it is still negative afterwards, the
    // texture was not found.
    bonusSlotPreset[type].bonTexId = -2;
  }
  kovaLoadBonusPresetXmlCfg(file.name.c_str());
  for (pugi::xml_node b = root.child("bonus"); b; b = b.next_sibling("bonus")) {
    int type = kovaXmlToInt(kovaXmlText(b, "type"));
    // The range test is repeated because the first loop only skipped bad types, it did not remove
    // them. Without it a type such as 12 would index past the presets.
    if (type >= 0 && type < BONUSMAXNUM && bonusSlotPreset[type].bonTexId < 0)
      report(WARNING, file.name, file.lineOf(b),
             "bonus " + std::to_string(type) + ": bontexname \"" + kovaXmlText(b, "bontexname") +
                 "\" names no texture the level's lists load",
             "list that texture in a <texture> element of the entity or preset file");
  }
  // bonusTypes gathers over the levels checked so far, so a type defined in the first level also
  // satisfies later ones whose preset file leaves it out.
  for (int type : {0, 1})
    if (!bonusTypes.count(type))
      report(WARNING, file.name, 0,
             "bonus type " + std::to_string(type) + " is not defined: killed enemies drop types 0 and 1, which then give nothing",
             "add a <bonus> element of type " + std::to_string(type));
}

std::set<std::string> bonusTextures;  // the bonus model's, in every level's slots

void checkLevel(const Level& l) {
  const std::string& entityName = l.files[KOVA_LVL_DEF];
  const std::string& presetName = l.files[KOVA_LVL_PRESETS];
  slots.reset();
  // Set before the call, so whatever kovaLoadLvlStart() leaves untouched keeps these values, and
  // the floor check below always has a defined point to test.
  float start[3] = {100.0f, 10.0f, 0.0f}, heading = 0.0f;
  kovaLoadLvlStart(l.def.c_str(), start, &heading);
  // Has to precede checkEnemies(), which looks for floors among the triangles stored by this call.
  // The returned count of texture files goes into the slot total at the end.
  int mapFiles = checkMap(l.files[KOVA_LVL_DMF], start);
  std::string music = l.files[KOVA_LVL_MUSIC];
  if (!exists(music))
    report(WARNING, music, 0, "missing (named by " + l.def + "): the level plays without music",
           "add the module, or correct <levelmusic> in " + l.def);
  else if (readable(music, KovaFileKind::Tune, WARNING, "the level plays without music (named by " + l.def + ")")) {
    AudioMusic* tune = audioMusicLoad(music.c_str());
    if (!tune)
      report(WARNING, music, 0, "does not load as a music module (named by " + l.def + ")",
             "save it as a MOD, XM, S3M or IT module");
    audioMusicFree(tune);
  }
  XmlFile ent, pre;
  bool haveEnt = loadXml(entityName, &ent, ERROR, "the game stops (\"No enemy list loaded\")");
  bool havePre = loadXml(presetName, &pre, ERROR, "the game stops (\"No PStm Preset list loaded\")");
  // Both lists are entered before anything else in the level is examined, since an entity may use
  // a texture that only the preset file lists, and the other way round.
  if (haveEnt) checkResources(ent);
  if (havePre) checkResources(pre);
  for (const char* code : {"impact.tga", "ring_blue.tga"}) {
    std::string lowered;
    if (kovaXmlTexRef(code, &lowered) < 0)
      report(WARNING, entityName, 0,
             std::string("\"") + code + "\" is not loaded by the level's lists, and the game draws it (bullet impacts, rings)",
             std::string("add <texture>") + code + "</texture>");
  }
  if (havePre) checkBonuses(pre);
  if (haveEnt) {
    checkEnemies(l, ent);
    // Read a second time because checkEnemies() frees its own list. The set of slot files is
    // handed over by pointer so that the character models' textures join the same total, where a
    // file shared with the lists counts once.
    ENEMY* enemies = kovaLoadEnmXmlCfg(entityName.c_str());
    CHARMODELSET looks;
    checkCharacters(ent, enemies, &looks, &slots.files);
    kovaFreeEnmList(enemies);
    particleStm* statics = kovaLoadPStmXmlCfg(entityName.c_str());
    if (!statics)
      report(ERROR, entityName, 0, "has no particle element: the game stops (\"No PStm list loaded\")",
             "add at least one <particle> stream");
    checkStreams(ent, statics, "particle stream");
    kovaFreePStmList(statics);
  }
  if (havePre) {
    particleStm* list = kovaLoadPStmPresetXmlCfg(presetName.c_str());
    if (!list)
      report(ERROR, presetName, 0, "has no particle element: the game stops (\"No PStm Preset list loaded\")",
             "add the particle presets, 2 and 3 at least");
    std::set<int> ids;
    for (particleStm* p = list; p; p = p->partSysNext) ids.insert(p->id);
    // The test on list keeps an empty preset file to the single error above instead of adding a
    // warning for each missing preset.
    if (list && !ids.count(2))
      report(WARNING, presetName, 0, "particle preset 2 is missing: the Insert key spawns nothing",
             "add a third <particle> element");
    if (list && !ids.count(3))
      report(WARNING, presetName, 0, "particle preset 3 is missing: enemies die without a burst",
             "add a fourth <particle> element");
    checkStreams(pre, list, "particle preset");
    kovaFreePStmList(list);
  }
  static const struct {
    int id;
    const char* use;
  } sounds[] = {{10, "footsteps"}, {11, "dash"},      {12, "jump"},        {13, "shot"},
                {16, "enemy death"}, {17, "bonus pick-up"}, {18, "bullet impact"}};
  // Sounds stay loaded from level to level, so one loaded by the first level satisfies all later
  // ones. A gap is reported for each level until some list fills it.
  for (const auto& s : sounds)
    if (!soundsLoaded.count(s.id))
      report(WARNING, entityName, 0,
             "sound " + std::to_string(s.id) + " (" + s.use + ") is loaded by no resource list so far: it stays silent",
             "add <sound id=\"" + std::to_string(s.id) + "\"> to the entity or preset file");
  // The font, the six sky box faces, the map's files, the lists' and the models' textures.
  const size_t needed = 1 + 6 + mapFiles + slots.files.size() + bonusTextures.size();
  if (needed > size_t(MAX_TEX_SLOTS))
    report(WARNING, l.def, 0,
           "the level needs " + std::to_string(needed) + " textures; the game has " + std::to_string(MAX_TEX_SLOTS) +
               " slots, and the textures beyond them are drawn untextured",
           "use fewer distinct texture files");
}

// Follows the chain from def/lvl1.xml and checks every level on the way.
void checkChain() {
  std::set<std::string> seen;
  std::string current = "def/lvl1.xml";
  while (true) {
    if (!exists(current)) {
      // An empty set means no level has been visited yet, so the missing file is the campaign's
      // first level. Otherwise an earlier <levelnext> led here, and the advice changes to match.
      report(ERROR, current, 0,
             seen.empty() ? "missing: the first level cannot load" : "missing: the level chain breaks here (the game stops on its map)",
             seen.empty() ? "create def/lvl1.xml, the first level of every campaign"
                          : "create it, or correct the <levelnext> that leads here");
      return;
    }
    // Entered before the next name is examined, so a level that names itself is caught as well.
    // Each round adds a new path or returns, which is what ends the loop.
    seen.insert(current);
    XmlFile def;
    // The result is ignored on purpose of the flow below: after a parse error the walk continues
    // with an empty document, and the elements it lacks are reported one by one.
    loadXml(current, &def, ERROR, "");
    Level l;
    l.def = current;
    for (int n = 0; n < KOVA_LVL_NODES; n++) {
      const char* text = kovaLoadLvlXmlCfg(current.c_str(), n);
      if (!text || !def.root().child(ELEMENT_NAMES[n])) {
        // Music and title are the two elements a level can do without, so their absence is a
        // warning. The other four are errors.
        const bool needed = n != KOVA_LVL_MUSIC && n != KOVA_LVL_TITLE;
        report(needed ? ERROR : WARNING, current, 0,
               std::string("has no <") + ELEMENT_NAMES[n] + "> element" +
                   (needed ? ": the level cannot load" : ": the level plays without it"),
               std::string("add <") + ELEMENT_NAMES[n] + ">");
      }
      // A null text becomes an empty string, so the checks that follow never build a std::string
      // from a null pointer.
      l.files[n] = text ? text : "";
    }
    if (pugi::xml_node start = def.root().child("playerstart"))
      checkNumbers(def, start, {"posx", "posy", "posz", "angle"}, {}, "<playerstart>");
    checkLevel(l);
    std::string next = l.files[KOVA_LVL_NEXT];
    if (next == "end") return;
    if (next.empty()) {
      report(ERROR, current, 0, "names no next level: the chain never reaches \"end\"",
             "write <levelnext>end</levelnext> after the last level");
      return;
    }
    // If level 1 names level 2 and level 2 names level 1, both paths are in the set when level 2
    // is finished, and the walk stops here instead of circling.
    if (seen.count(next)) {
      report(ERROR, current, 0,
             "levelnext \"" + next + "\" leads back to a level already played: the chain never reaches \"end\"",
             "end the chain with <levelnext>end</levelnext>");
      return;
    }
    current = next;
  }
}

// Checks what belongs to no single level. It must run before checkChain(), because the bonus
// model's textures collected here are part of every level's slot total.
void checkShared() {
  int font = fontLoad("textures/font.tga", 0);
  static const std::map<int, const char*> fontErrors = {
      {FONT_FILE_NOT_FOUND, "missing"},
      {FONT_BAD_IMAGE_TYPE, "refused by the font reader: compressed or colour-mapped"},
      {FONT_BAD_DIMENSION, "refused by the font reader: width and height must be powers of two from 2 to 512"},
      {FONT_BAD_BITS, "refused by the font reader: it takes 32, 24 or 8 bits per pixel"},
      {FONT_BAD_DATA, "refused by the font reader: the pixels are cut short"}};
  // fontLoad() returns 1 on success. A code that is not in the table still produces an error, with
  // the general wording.
  if (font != 1)
    report(ERROR, "textures/font.tga", 0,
           std::string(fontErrors.count(font) ? fontErrors.at(font) : "refused by the font reader") +
               ": no text can be shown",
           "save a 16 x 16 glyph grid as an uncompressed TGA of 256 x 256 or 512 x 512 pixels");
  checkPicture("textures", "title_tex.tga", "");
  for (const char* face : {"skyfront.tga", "skyback.tga", "skyup.tga", "skydown.tga", "skyleft.tga", "skyright.tga"})
    checkPicture("skybox", face, "");
  checkModelFile("models/bonus.ms3d", "", &bonusTextures);
}

// The game writes kova.log here and refuses to write anything but a plain file of its own.
void checkLogFile() {
  struct stat info;
  // lstat() looks at the link itself, where stat() would follow it and hide it. An absent log is
  // normal and ends the check; more than one hard link means the same file is also reachable under
  // another name.
  if (lstat("kova.log", &info) != 0) return;
  if (S_ISLNK(info.st_mode))
    report(WARNING, "kova.log", 0, "is a symbolic link: the game never writes through one and keeps no log",
           "remove the link");
  else if (!S_ISREG(info.st_mode) || info.st_nlink > 1)
    report(WARNING, "kova.log", 0, "is not a plain file of its own: the game keeps no log", "remove it");
}

}  // namespace

// The exit statuses promised in this text are produced by main() and by kovaCliRead(), so a change
// to either must be repeated here.
const KovaCliProgram program = {
    "kova-check", "[DATA_DIR]",
    "Reads the campaign in DATA_DIR (the current folder by default) with the game's own readers,\n"
    "following the level chain from def/lvl1.xml, and prints one line per problem:\n"
    "  error:    the game stops, or a level cannot be won\n"
    "  warning:  the game plays, but something is missing or wrong\n"
    "Errors come first; a problem repeated across files or materials is one line with its count.\n"
    "Each line names the file (and line), then what is wrong, then what to do after \"--\".\n"
    "Exit status: 0 when there is no error (warnings alone included), 1 when there is one,\n"
    "2 for a wrong command line. Nothing is written to the campaign.",
    nullptr, 0, 1,
};

int main(int argc, char** argv) {
  KovaCliParsed parsed;
  const int lineStatus = kovaCliRead(program, argc, argv, &parsed);
  // A negative status means the checks should go on. Zero or more is already the exit status, and
  // is returned before any folder or stream is touched.
  if (lineStatus >= 0) return lineStatus;
  const char* dir = parsed.operands.empty() ? "." : parsed.operands[0].c_str();
  // Every later path, such as def/lvl1.xml or kova.log, is relative, so the folder has to be
  // entered first. Standard output is not muted yet, which is why this error can be printed
  // directly.
  if (chdir(dir) != 0) {
    printf("error: %s: cannot enter the folder -- name the campaign's data folder, the one that holds def/\n", dir);
    return 1;
  }
  kovaLogMute(1);
  // The final 0 keeps a driver the user has already chosen. The variable must be set before
  // audioInit() for the audio library to see it.
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // recognise sounds and music without a sound card
  muteStdout();
  audioInit(22050, 8);
  checkLogFile();
  checkShared();
  checkChain();
  audioShutdown();
  // Comes after audioShutdown(), so traces printed while closing are discarded too, and before
  // printReport(), whose lines would otherwise vanish into /dev/null.
  restoreStdout();
  printReport(stdout);
  const int errors = reportErrors(), warnings = reportWarnings();
  if (errors == 0 && warnings == 0) {
    printf("%s: the campaign is playable\n", dir);
    return 0;
  }
  // Warnings alone still give status 0, so a script that tests the exit status stops only on
  // errors.
  if (errors == 0) {
    printf("%s: the campaign is playable, with %d warning%s\n", dir, warnings, warnings == 1 ? "" : "s");
    return 0;
  }
  printf("%s: %d error%s, %d warning%s\n", dir, errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
  return 1;
}
