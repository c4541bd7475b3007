// kovacheck.cpp -- kova-check [DATA_DIR]: reads a campaign the way the game would, with the game's
// own readers, and lists everything that would stop or spoil it, one problem per line.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <stb/stb_image.h>

#include "core/kovafile.h"
#include "core/kovalog.h"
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
#include "model/milkshapemodel.h"

static std::vector<std::string> problems;

void problem(const std::string& file, const std::string& reason) { problems.push_back(file + ": " + reason); }

namespace {

// The readers print their traces on standard output; the report owns it alone.
int savedStdout = -1;
void muteStdout() {
  fflush(stdout);
  savedStdout = dup(1);
  int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    dup2(devnull, 1);
    close(devnull);
  }
}
void restoreStdout() {
  fflush(stdout);
  if (savedStdout >= 0) dup2(savedStdout, 1), close(savedStdout);
}

bool exists(const std::string& path) { return !kovaResolvePath(path.c_str()).empty(); }

// Decodes a picture with the same decoder the texture slots use; false with the reason.
bool decodes(const std::string& path, std::string* why) {
  FILE* file = kovaOpenFile(path.c_str(), "rb");
  if (!file) {
    *why = "missing";
    return false;
  }
  int w, h, c;
  unsigned char* pixels = stbi_load_from_file(file, &w, &h, &c, 0);
  fclose(file);
  if (!pixels) {
    *why = std::string("does not decode as a picture (") + stbi_failure_reason() + ")";
    return false;
  }
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool checkPicture(const std::string& folder, const std::string& name, const std::string& namedBy) {
  if (folder.size() + 2 + name.size() > size_t(KOVA_NAME_SIZE - 1)) {
    problem(namedBy, "texture \"" + name + "\" is too long: \"./" + folder + "/" + name +
                         "\" must fit the game's 49-character path");
    return false;
  }
  std::string why;
  if (!decodes(folder + "/" + name, &why)) {
    problem(kovaPortablePath((folder + "/" + name).c_str()), why + (namedBy.empty() ? "" : " (named by " + namedBy + ")"));
    return false;
  }
  return true;
}

namespace {

// Texture slots are emptied at every level start; this mirrors them by name only.
struct Slots {
  int used = 0;
  void reset() {
    kovaTexManFreeList();
    used = 0;
  }
  void take(const std::string& lowered) {
    int slot = kovaTexManGetFreeId();
    used++;
    if (slot >= 0) kovaTexManSetTexture(slot, lowered.c_str(), unsigned(slot));
  }
};
Slots slots;
std::set<int> soundsLoaded;  // sound slots keep their samples from level to level
std::set<int> bonusTypes;    // so do the bonus presets

const char* ELEMENT_NAMES[KOVA_LVL_NODES] = {"leveldef", "levelpresets", "leveldmf",
                                             "levelmusic", "levelnext", "leveltitle"};

bool parse(const std::string& file, pugi::xml_document& doc) {
  if (!exists(file)) {
    problem(file, "missing");
    return false;
  }
  FILE* f = kovaOpenFile(file.c_str(), "r");
  std::string bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  fclose(f);
  pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
  if (!result) {
    int line = 1;
    for (ptrdiff_t i = 0; i < result.offset && i < ptrdiff_t(bytes.size()); i++) line += bytes[i] == '\n';
    problem(file, "is not well-formed XML (line " + std::to_string(line) + ": " + result.description() +
                      "); the game reads only the elements before the fault");
  }
  return true;
}

// The "texture" and "sound" elements of an entity or preset file.
void checkResources(const std::string& file, const pugi::xml_node& root) {
  for (pugi::xml_node t = root.child("texture"); t; t = t.next_sibling("texture")) {
    std::string lowered;
    if (kovaXmlTexRef(t.child_value(), &lowered) >= 0) continue;  // already loaded this level
    char lookup[KOVA_NAME_SIZE];
    if (!kovaTexManLookupName(t.child_value(), lookup)) {
      problem(file, "texture \"" + std::string(t.child_value()) + "\" has a base name longer than the game's " +
                        std::to_string(KOVA_BASE_NAME_MAX) + " characters");
      continue;
    }
    if (checkPicture("textures", lowered, file)) slots.take(lowered);
  }
  for (pugi::xml_node s = root.child("sound"); s; s = s.next_sibling("sound")) {
    std::string name = s.child_value();
    if (!s.attribute("id")) {
      problem(file, "sound \"" + name + "\" has no id attribute");
      continue;
    }
    int id = kovaXmlToInt(s.attribute("id").value());
    if (id < 0 || id >= MAX_SOUND_SLOTS) {
      problem(file, "sound \"" + name + "\" has id " + std::to_string(id) + ", outside the slots 0 to 19");
      continue;
    }
    std::string path = "audio/" + name;
    if (!exists(path)) {
      problem(path, "missing (sound " + std::to_string(id) + " of " + file + ")");
      continue;
    }
    AudioSample* sample = audioSampleLoad(path.c_str());
    if (!sample) problem(path, "does not load as a sound sample (sound " + std::to_string(id) + " of " + file + ")");
    else soundsLoaded.insert(id);
    audioSampleFree(sample);
  }
}

void checkStreams(const std::string& file, particleStm* list, const char* what) {
  for (particleStm* p = list; p; p = p->partSysNext)
    if (p->texid < 0)
      problem(file, std::string(what) + " " + std::to_string(p->id) +
                        ": its texname names no texture the level's lists load");
}

struct Level {
  std::string def, files[KOVA_LVL_NODES];
};

// "1, 2, 3": the types of the kinds that count for the win.
std::string kindList() {
  std::string out;
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    if (!kind.countsForWin) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(kind.enmType);
  }
  return out;
}

void checkEnemies(const Level& l, const pugi::xml_node& root) {
  const std::string& file = l.files[KOVA_LVL_DEF];
  int elements = 0;
  for (pugi::xml_node e = root.child("enemy"); e; e = e.next_sibling("enemy")) elements++;
  if (elements > ENEMYMAXNUM)
    problem(file, std::to_string(elements) + " enemies: a level holds at most " + std::to_string(ENEMYMAXNUM));
  ENEMY* list = kovaLoadEnmXmlCfg(file.c_str());
  if (!list) {
    problem(file, "has no enemy element: the game stops (\"No enemy list loaded\")");
    return;
  }
  int counted = 0, n = 0;
  for (ENEMY* e = list; e; e = e->next) {
    n++;
    const ENEMYKIND* kind = kovaEnemyKind(e->enmType);
    if (kind && kind->countsForWin)
      counted++;
    else
      problem(file, "enemy " + std::to_string(n) + " is of kind " + std::to_string(e->enmType) + ": only kinds " +
                        kindList() + " have a model and count for the win");
    if (e->enmRadiusCol <= 0) problem(file, "enemy " + std::to_string(n) + " has no collision radius");
    checkMapSpot(l.files[KOVA_LVL_DMF], e->enmMtx.m[12], e->enmMtx.m[13], e->enmMtx.m[14],
                 "enemy " + std::to_string(n) + " of " + file);
  }
  if (counted == 0) problem(file, "no enemy counts for the win: the level is won in its first frame");
  kovaFreeEnmList(list);
}

void checkBonuses(const std::string& file, const pugi::xml_node& root) {
  for (pugi::xml_node b = root.child("bonus"); b; b = b.next_sibling("bonus")) {
    int type = kovaXmlToInt(kovaXmlText(b, "type"));
    if (type < 0 || type >= BONUSMAXNUM) {
      problem(file, "bonus of type " + std::to_string(type) + ": types run from 0 to 9");
      continue;
    }
    bonusTypes.insert(type);
    bonusSlotPreset[type].bonTexId = -2;
  }
  kovaLoadBonusPresetXmlCfg(file.c_str());
  for (pugi::xml_node b = root.child("bonus"); b; b = b.next_sibling("bonus")) {
    int type = kovaXmlToInt(kovaXmlText(b, "type"));
    if (type >= 0 && type < BONUSMAXNUM && bonusSlotPreset[type].bonTexId < 0)
      problem(file, "bonus " + std::to_string(type) + ": bontexname \"" + kovaXmlText(b, "bontexname") +
                        "\" names no texture the level's lists load");
  }
  for (int type : {0, 1})
    if (!bonusTypes.count(type))
      problem(file, "bonus type " + std::to_string(type) + " is not defined (killed enemies drop types 0 and 1)");
}

// A model the level setup loads, and the texture of each of its materials.
void checkModel(const std::string& path) {
  FILE* f = kovaOpenFile(path.c_str(), "rb");
  if (!f) {
    problem(path, "missing: the game stops with \"Couldn't load the model data\"");
    return;
  }
  std::string bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  fclose(f);
  MODEL m;
  Model_New(&m);
  if (!Model_LoadModelMemory(&m, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path.c_str(),
                             "check", 0)) {
    problem(path, "refused by the model reader (not MS3D version 3 or 4, cut short, or out-of-range indices)");
  } else {
    for (int i = 0; i < m.numMaterials; i++) {
      const char* tex = m.pMaterials[i].pTextureFilename;
      if (tex && *tex) {
        checkPicture("models", tex, path);
        slots.used++;
      }
    }
  }
  Model_Delete(&m);
}

void checkLevel(const Level& l) {
  const std::string& entity = l.files[KOVA_LVL_DEF];
  const std::string& presets = l.files[KOVA_LVL_PRESETS];
  slots.reset();
  slots.used = 1 + 6;  // the font and the sky box faces
  int mapSlots = checkMap(l.files[KOVA_LVL_DMF]);
  slots.used += mapSlots;
  std::string music = l.files[KOVA_LVL_MUSIC];
  if (!exists(music)) problem(music, "missing: the level plays without music (named by " + l.def + ")");
  else {
    AudioMusic* tune = audioMusicLoad(music.c_str());
    if (!tune) problem(music, "does not load as a music module (named by " + l.def + ")");
    audioMusicFree(tune);
  }
  pugi::xml_document ent, pre;
  bool haveEnt = parse(entity, ent), havePre = parse(presets, pre);
  if (haveEnt) checkResources(entity, ent.document_element());
  if (havePre) checkResources(presets, pre.document_element());
  for (const char* code : {"impact.tga", "ring_blue.tga"}) {
    std::string lowered;
    if (kovaXmlTexRef(code, &lowered) < 0)
      problem(entity, std::string("\"") + code + "\" is not loaded by the level's lists (the game looks it up)");
  }
  if (havePre) checkBonuses(presets, pre.document_element());
  if (haveEnt) {
    checkEnemies(l, ent.document_element());
    particleStm* statics = kovaLoadPStmXmlCfg(entity.c_str());
    if (!statics) problem(entity, "has no particle element: the game stops (\"No PStm list loaded\")");
    checkStreams(entity, statics, "particle stream");
    kovaFreePStmList(statics);
  }
  if (havePre) {
    particleStm* list = kovaLoadPStmPresetXmlCfg(presets.c_str());
    if (!list) problem(presets, "has no particle element: the game stops (\"No PStm Preset list loaded\")");
    std::set<int> ids;
    for (particleStm* p = list; p; p = p->partSysNext) ids.insert(p->id);
    if (list && !ids.count(2)) problem(presets, "particle preset 2 is missing (the Insert key spawns it)");
    if (list && !ids.count(3)) problem(presets, "particle preset 3 is missing (an enemy's death burst)");
    checkStreams(presets, list, "particle preset");
    kovaFreePStmList(list);
  }
  static const struct {
    int id;
    const char* use;
  } sounds[] = {{10, "footsteps"}, {11, "dash"},      {12, "jump"},        {13, "shot"},
                {16, "enemy death"}, {17, "bonus pick-up"}, {18, "bullet impact"}};
  for (const auto& s : sounds)
    if (!soundsLoaded.count(s.id))
      problem(entity, "sound " + std::to_string(s.id) + " (" + s.use + ") is loaded by no resource list so far");
  ENEMY* list = kovaLoadEnmXmlCfg(entity.c_str());
  int enemies = 0;
  for (ENEMY* e = list; e; e = e->next) enemies++;
  kovaFreeEnmList(list);
  slots.used += 2 + enemies;  // the player's and the bonus model, then one model per enemy
  if (slots.used > MAX_TEX_SLOTS)
    problem(l.def, "the level needs about " + std::to_string(slots.used) + " textures; the game has " +
                       std::to_string(MAX_TEX_SLOTS) + " slots");
}

// Follows the chain from def/lvl1.xml and checks every level on the way.
void checkChain() {
  std::set<std::string> seen;
  std::string current = "def/lvl1.xml";
  while (true) {
    if (!exists(current)) {
      problem(current, seen.empty() ? "missing: the first level cannot load"
                                    : "missing: the level chain breaks here (the game stops on its map)");
      return;
    }
    seen.insert(current);
    pugi::xml_document doc;
    parse(current, doc);
    Level l;
    l.def = current;
    for (int n = 0; n < KOVA_LVL_NODES; n++) {
      const char* text = kovaLoadLvlXmlCfg(current.c_str(), n);
      if (!text || !doc.document_element().child(ELEMENT_NAMES[n]))
        problem(current, std::string("has no <") + ELEMENT_NAMES[n] + "> element");
      l.files[n] = text ? text : "";
    }
    checkLevel(l);
    std::string next = l.files[KOVA_LVL_NEXT];
    if (next == "end") return;
    if (next.empty()) {
      problem(current, "names no next level: the chain never reaches \"end\"");
      return;
    }
    if (seen.count(next)) {
      problem(current, "levelnext \"" + next + "\" leads back to a level already played: the chain never reaches \"end\"");
      return;
    }
    current = next;
  }
}

void checkShared() {
  int font = fontLoad("textures/font.tga", 0);
  static const std::map<int, const char*> fontErrors = {
      {FONT_FILE_NOT_FOUND, "missing"},
      {FONT_BAD_IMAGE_TYPE, "refused by the font reader: compressed or colour-mapped (save it uncompressed)"},
      {FONT_BAD_DIMENSION, "refused by the font reader: width and height must be powers of two from 2 to 512"},
      {FONT_BAD_BITS, "refused by the font reader: it takes 32, 24 or 8 bits per pixel"},
      {FONT_BAD_DATA, "refused by the font reader: the pixels are cut short"}};
  if (font != 1) problem("textures/font.tga", fontErrors.count(font) ? fontErrors.at(font) : "refused by the font reader");
  checkPicture("textures", "title_tex.tga", "");
  for (const char* face : {"skyfront.tga", "skyback.tga", "skyup.tga", "skydown.tga", "skyleft.tga", "skyright.tga"})
    checkPicture("skybox", face, "");
  checkModel("models/brigand.ms3d");
  checkModel("models/bonus.ms3d");
  for (const ENEMYKIND& kind : kovaEnemyKinds()) checkModel(kind.modelFile);
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = argc > 1 ? argv[1] : ".";
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    fprintf(stderr, "usage: kova-check [DATA_DIR]\n");
    return 2;
  }
  if (chdir(dir) != 0) {
    printf("%s: cannot enter the folder\n", dir);
    return 1;
  }
  kovaLogMute(1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // recognise sounds and music without a sound card
  muteStdout();
  audioInit(22050, 8);
  checkShared();
  checkChain();
  audioShutdown();
  restoreStdout();
  for (const std::string& p : problems) printf("%s\n", p.c_str());
  if (problems.empty()) {
    printf("%s: the campaign is playable\n", dir);
    return 0;
  }
  printf("%s: %zu problem%s\n", dir, problems.size(), problems.size() == 1 ? "" : "s");
  return 1;
}
