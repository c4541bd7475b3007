// kovacharmodel.cpp -- the <model> elements of an entity file: which model each character
// wears, how it is placed and which frames its clips play.
#include "gameplay/kovacharmodel.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/kovanumber.h"
#include "core/kovaxml.h"

// Builds the list of model settings for the player and each enemy kind, then lets an entity file
// change single values in it. kovaCharModelDefaults has to fill the set first, because
// kovaLoadCharModelXmlCfg only edits records that are already there and skips an element whose
// kind has none. Each value is parsed and range-checked on its own, so a bad one keeps the earlier
// setting while the rest of the element still applies. Lookups return pointers into the set's
// vector, which hold only until that vector is refilled.
static const char PLAYER_MODEL[] = "models/brigand.ms3d";
static constexpr size_t MODEL_PATH_MAX = 255;

// Clears the list first, so a second call gives the same list and drops whatever an entity file
// had changed. Members not assigned here keep the initial values of CHARMODEL.
void kovaCharModelDefaults(CHARMODELSET* set) {
  set->models.clear();
  CHARMODEL player;
  player.kind = KOVA_PLAYER_KIND;
  player.file = PLAYER_MODEL;
  player.clips = kovaStandardClips;
  set->models.push_back(player);
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    CHARMODEL m;
    m.kind = kind.enmType;
    m.file = kind.modelFile;
    m.clips = kind.clips;
    set->models.push_back(m);
  }
}

const CHARMODEL* kovaCharModel(const CHARMODELSET& set, int kind) {
  for (const CHARMODEL& m : set.models)
    if (m.kind == kind) return &m;
  return nullptr;
}

bool kovaCharModelFileAllowed(const std::string& file) {
  if (file.empty() || file.size() > MODEL_PATH_MAX || file[0] == '/' || file[0] == '\\') return false;
  // Checks the path piece by piece between slashes of either kind, so "a/../b" is refused while
  // "a..b" passes. After a trailing slash start equals the size, which compare still accepts as an
  // empty piece.
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  // The cast matters where char is signed: bytes from 128 up would count as negative and be
  // refused as control characters.
  for (char c : file)
    if (static_cast<unsigned char>(c) < 32) return false;
  return true;
}

/*
==============================================================================

READING

==============================================================================
*/

// The whole text is one number, blanks around it aside.
static bool wholeReal(const char* text, float* value) {
  float read = 0.0f;
  const int taken = kovaParseReal(text, &read);
  // The parser may stop early, so taken marks where the number ended; "12 " passes, "12x" does
  // not.
  if (taken == 0 || !std::isfinite(read)) return false;
  for (const char* p = text + taken; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  *value = read;
  return true;
}

// "FIRST LAST": two frame numbers, 0 <= FIRST < LAST.
static bool readClip(const char* text, CLIPRANGE* clip) {
  float first = 0.0f, last = 0.0f;
  const int taken = kovaParseReal(text, &first);
  if (taken == 0 || !wholeReal(text + taken, &last)) return false;
  // Written as !(last > first) so that equal frames are refused too. clip is assigned only after
  // both numbers pass, so it never holds half a new range.
  if (!std::isfinite(first) || first < 0.0f || !(last > first)) return false;
  clip->first = first;
  clip->last = last;
  return true;
}

// A setting's element, when it is there and its value passes test.
static void readReal(const pugi::xml_node& element, const char* name, float* setting, float low, float high,
                     bool lowIncluded) {
  pugi::xml_node child = element.child(name);
  float value = 0.0f;
  if (!child || !wholeReal(child.child_value(), &value)) return;
  // With lowIncluded false the low end itself is refused: a scale of 0 keeps the old scale, while
  // an offsety of -1000 is accepted.
  if (value > high || value < low || (!lowIncluded && value == low)) return;
  *setting = value;
}

// The kind an element is for: "player", or an enemy kind's type; -1 for none.
int kovaCharModelKind(const char* text) {
  std::string word = text ? text : "";
  const size_t first = word.find_first_not_of(" \t\r\n"), last = word.find_last_not_of(" \t\r\n");
  word = first == std::string::npos ? "" : word.substr(first, last - first + 1);
  if (word == "player") return KOVA_PLAYER_KIND;
  int kind = 0;
  // The number must use up the whole word, so "2x" gives -1. An empty word needs its own test, as
  // 0 characters taken would equal its size. "0" is refused because 0 is the player's kind,
  // reached only by the word "player".
  if (kovaParseInt(word.c_str(), &kind) != static_cast<int>(word.size()) || word.empty() || kind <= 0) return -1;
  return kind;
}

static const struct {
  const char* element;
  KOVACLIP clip;
} clipElements[] = {{"walk", CLIP_WALK}, {"attack", CLIP_ATTACK}, {"hit", CLIP_HIT}, {"idle", CLIP_IDLE}};

static void readModel(const pugi::xml_node& element, CHARMODEL* m) {
  std::string file = kovaXmlText(element, "file");
  if (element.child("file")) {
    if (kovaCharModelFileAllowed(file)) {
      m->file = file;
    } else {
      std::printf(" model refused : %s\n", file.c_str());
    }
  }
  readReal(element, "scale", &m->scale, 0.0f, KOVA_SCALE_MAX, false);
  readReal(element, "offsety", &m->offsetY, -KOVA_SCALE_MAX, KOVA_SCALE_MAX, true);
  readReal(element, "yaw", &m->yaw, -360.0f, 360.0f, true);
  readReal(element, "fps", &m->fps, 0.0f, KOVA_FPS_MAX, false);
  if (m->kind == KOVA_PLAYER_KIND) readReal(element, "colradius", &m->colRadius, 0.0f, KOVA_SCALE_MAX, false);
  for (const auto& c : clipElements)
    if (pugi::xml_node clip = element.child(c.element)) readClip(clip.child_value(), &m->clips.clip[c.clip]);
  if (m->kind != KOVA_PLAYER_KIND)
    if (pugi::xml_node clip = element.child("death")) readClip(clip.child_value(), &m->death);
}

int kovaLoadCharModelXmlCfg(const char* filename, CHARMODELSET* set) {
  pugi::xml_document doc;
  if (!kovaXmlParseFile(filename, doc)) return 0;
  int used = 0;
  // Elements apply in document order, so a second one for the same kind changes the result of the
  // first, and both are counted.
  for (pugi::xml_node element = doc.document_element().child("model"); element;
       element = element.next_sibling("model")) {
    const int kind = kovaCharModelKind(kovaXmlText(element, "kind"));
    CHARMODEL* m = nullptr;
    for (CHARMODEL& candidate : set->models)
      if (candidate.kind == kind) m = &candidate;
    // A kind of -1 matches no record and ends up here as well.
    if (!m) {
      std::printf(" model skipped : kind %s\n", kovaXmlText(element, "kind"));
      continue;
    }
    readModel(element, m);
    m->fromFile = true;
    std::printf(" model kind %d : %s #scale %g\n", m->kind, m->file.c_str(), m->scale);
    ++used;
  }
  return used;
}
