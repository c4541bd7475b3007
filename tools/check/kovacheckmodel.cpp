// kovacheckmodel.cpp -- characters for the checker: model files, <model> settings, clip frames,
// key frames and the stance of each model on its collision sphere.
#include "kovacheckmodel.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "core/kovafile.h"
#include "core/kovanumber.h"
#include "core/kovatexman.h"
#include "core/kovaxml.h"
#include "kovacheckmap.h"
#include "kovareport.h"
#include "model/milkshapemodel.h"

namespace {

// Judges the characters of a level: their <model> elements, the model files behind them, and how
// clips and stance fit those files. checkCharacters drives the work: it checks the raw elements,
// lets the game's own loader fill looks, then takes the player and the enemies through
// checkModelFile, checkClipFrames and checkStance. checkModelFile reads a model, copies a few
// facts into known and frees the model again; the two later checks work from those facts alone, so
// they must follow a call that returned true. Problems go out through report, and the known table
// stays filled from one call to the next.
constexpr Severity ERROR = Severity::Error, WARNING = Severity::Warning;

// A model stands on its sphere when its lowest point is this close to the sphere's bottom.
constexpr float STANCE_TOLERANCE = 1.0f;

// What outlives a model after it is freed. The defaults double as the record of a failed load:
// loaded stays false and the numbers stay 0.
struct ModelFacts {
  bool loaded = false;
  float lowest = 0.0f;  // bind pose, model units
  int totalFrames = 0;
  float fileFps = 0.0f;
};
// Keyed by the path as it is spelled, so two spellings of one file count as two models and are
// read twice.
std::map<std::string, ModelFacts> known;

// %g drops trailing zeros and keeps six significant digits: 24.0 becomes "24" and 0.5 stays "0.5".
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A count of 0 gives true without touching keys, so a joint without key frames passes.
bool finiteKeys(const Keyframe* keys, int count) {
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(keys[k].time) || !std::isfinite(keys[k].parameter[0]) || !std::isfinite(keys[k].parameter[1]) ||
        !std::isfinite(keys[k].parameter[2]))
      return false;
  return true;
}

}  // namespace

// The first call for a path does the work; a later one returns the stored result, reports nothing
// and leaves textures as it is. The namedBy of that first call is therefore the one that appears
// in the messages.
bool checkModelFile(const std::string& path, const std::string& namedBy, std::set<std::string>* textures) {
  auto it = known.find(path);
  if (it != known.end()) return it->second.loaded;
  // The entry is made before the file is read, so that a failure is remembered too and not
  // reported again. The reference holds while other models are added, because a std::map does not
  // move its elements.
  ModelFacts& facts = known[path];
  const std::string by = namedBy.empty() ? "" : " (named by " + namedBy + ")";
  std::vector<unsigned char> bytes;
  std::string why;
  KovaReadResult read = kovaReadDataFile(path.c_str(), KovaFileKind::Model, &bytes, &why);
  // A missing file and a refused one get different words; for a refusal, why completes the
  // sentence that begins with "it".
  if (read != KOVA_READ_OK) {
    report(ERROR, path, 0,
           (read == KOVA_READ_MISSING ? "missing" : "refused: it " + why) + by +
               ": the game stops with \"Couldn't load the model data\"",
           "add the MilkShape 3D model of this name as a regular file inside the campaign, or correct the name "
           "that leads to it");
    return false;
  }
  MODEL m;
  Model_New(&m);
  kovaSetResDir("./models/");  // as the level setup has it: texture names are seen from there
  if (!Model_LoadModelMemory(&m, bytes.data(), bytes.size(), path.c_str(), "check", 0)) {
    report(ERROR, path, 0, "refused by the model reader (not MS3D version 3 or 4, cut short, or out-of-range indices)" + by,
           "export it again from MilkShape 3D");
    // The model was set up by Model_New, so it is released on this path as well as after a good
    // load.
    Model_Delete(&m);
    return false;
  }
  // The facts are copied here because m is deleted before the return.
  facts.loaded = true;
  facts.totalFrames = m.totalFrames;
  facts.fileFps = m.fileFps;
  float low[3], high[3];
  // Index 1 is the height axis. When no bounds can be had, lowest keeps its 0.
  if (Model_Bounds(&m, 0, low, high)) facts.lowest = low[1];
  for (int i = 0; i < m.numMaterials; i++) {
    const char* tex = m.pMaterials[i].pTextureFilename;
    // A material without a texture name is legal and skipped. The result of checkPicture is not
    // used: it has reported a bad picture itself, and the name goes into textures either way.
    if (tex && *tex) {
      checkPicture("models", tex, path);
      textures->insert(kovaPortablePath((std::string("models/") + tex).c_str()));
    }
  }
  // Counts joints, not keys, so a model gets one warning however many keys are bad. A joint with
  // faults in both its rotation and its translation keys counts once.
  int badJoints = 0;
  for (int j = 0; j < m.numJoints; ++j) {
    const Joint& joint = m.pJoints[j];
    if (!finiteKeys(joint.pRotationKeyframes, joint.numRotationKeyframes) ||
        !finiteKeys(joint.pTranslationKeyframes, joint.numTranslationKeyframes))
      ++badJoints;
  }
  if (badJoints)
    report(WARNING, path, 0,
           std::to_string(badJoints) + " joint" + (badJoints == 1 ? " has" : "s have") +
               " key frames that are not finite numbers (NaN or infinite): the model is drawn torn or not at all",
           "fix or delete those key frames in MilkShape 3D and export again");
  Model_Delete(&m);
  return true;
}

namespace {

// In the order of the clip indices, since checkClipFrames pairs entry c with look.clips.clip[c].
// The death clip has a range of its own in CHARMODEL and is not listed here.
const char* const CLIP_NAMES[CLIP_COUNT] = {"walk", "attack", "hit", "idle"};

// Gives "kind 3 (name)" for a kind in the enemy table and plain "kind 3" for one without a row.
std::string kindName(int kind) {
  if (kind == KOVA_PLAYER_KIND) return "the player";
  const ENEMYKIND* row = kovaEnemyKind(kind);
  return "kind " + std::to_string(kind) + (row ? std::string(" (") + row->name + ")" : "");
}

// A clip element must hold two numbers, the first below the second, neither negative.
void checkClipText(const XmlFile& file, const pugi::xml_node& clip, const std::string& who) {
  const std::string text = clip.child_value();
  double first = 0, last = 0;
  // taken is the number of characters the first number used, so the second is read from there. In
  // "5 20" the rest is " 20", which passes; in "5 20 7" it is " 20 7", where numberComplaint
  // objects to the 7; in "5" nothing is left and the second read takes 0 characters.
  const int taken = kovaParseReal(text.c_str(), &first);
  const bool two = taken > 0 && kovaParseReal(text.c_str() + taken, &last) > 0 &&
                   numberComplaint(text.c_str() + taken, false).empty();
  // Written as !(last > first) so that equal frames fail as well: "5 5" is reported.
  if (!two || !std::isfinite(first) || !std::isfinite(last) || first < 0 || !(last > first))
    report(WARNING, file.name, file.lineOf(clip),
           who + ": <" + clip.name() + "> \"" + text + "\" is not two frame numbers FIRST LAST with FIRST below LAST",
           "write the clip's first and last frame, such as <" + std::string(clip.name()) + ">5 20</" + clip.name() +
               ">; the game keeps the standard frames");
}

// The numbers and names of one <model> element.
void checkElement(const XmlFile& file, const pugi::xml_node& element) {
  const int line = file.lineOf(element);
  const int kind = kovaCharModelKind(kovaXmlText(element, "kind"));
  // The player is let through by name because the enemy table is not where that kind is looked up.
  // For an unknown kind the remaining settings go unchecked, since the game skips the element.
  if (kind < 0 || (kind != KOVA_PLAYER_KIND && !kovaEnemyKind(kind))) {
    std::string kinds = "player";
    for (const ENEMYKIND& k : kovaEnemyKinds()) kinds += ", " + std::to_string(k.enmType);
    report(WARNING, file.name, line,
           "<model> names <kind> \"" + std::string(kovaXmlText(element, "kind")) + "\", which is no kind: the game skips it",
           "write one of " + kinds);
    return;
  }
  const std::string who = "<model> of " + kindName(kind);
  // Reports text that is not a number; the range loop below then deals with the values of proper
  // numbers.
  checkNumbers(file, element, {"scale", "offsety", "yaw", "fps", "colradius"}, {}, who);
  // lowIncluded tells whether the lower limit itself may be used; the upper limit always may. It
  // also picks "from" or "above" in the advice.
  struct Range {
    const char* name;
    float low, high;
    bool lowIncluded;
    const char* consequence;
  } ranges[] = {{"scale", 0, KOVA_SCALE_MAX, false, "the game keeps 1"},
                {"fps", 0, KOVA_FPS_MAX, false, "the game plays the clips at its fixed 24 frames a second"},
                {"colradius", 0, KOVA_SCALE_MAX, false, "the game keeps 2.5"},
                {"yaw", -360, 360, true, "the game keeps 0"},
                {"offsety", -KOVA_SCALE_MAX, KOVA_SCALE_MAX, true, "the game keeps 0"}};
  for (const Range& r : ranges) {
    pugi::xml_node child = element.child(r.name);
    // An absent child is no fault, and one that is not a plain number has been reported by
    // checkNumbers, so each child gets at most one of the two warnings.
    if (!child || !numberComplaint(child.child_value(), false).empty()) continue;
    const double value = kovaXmlToReal(child.child_value());
    // A scale of 0 equals its excluded low and is reported, while a yaw of -360 equals an included
    // low and passes.
    if (value > r.high || value < r.low || (!r.lowIncluded && value == r.low))
      report(WARNING, file.name, file.lineOf(child),
             who + ": <" + r.name + "> " + shown(value) + " is out of range: " + r.consequence,
             std::string("give a value ") + (r.lowIncluded ? "from " : "above ") + shown(r.low) + " up to " + shown(r.high));
  }
  if (element.child("colradius") && kind != KOVA_PLAYER_KIND)
    report(WARNING, file.name, file.lineOf(element.child("colradius")),
           who + ": <colradius> is the player's only; the game takes each enemy's own",
           "set <colradius> in the <enemy> elements");
  if (pugi::xml_node f = element.child("file"))
    if (!kovaCharModelFileAllowed(f.child_value()))
      report(WARNING, file.name, file.lineOf(f),
             who + ": <file> \"" + f.child_value() + "\" leaves the campaign's folder: the game keeps its own model",
             "name a file inside the campaign, such as models/hero.ms3d");
  // Includes death, which CLIP_NAMES lacks. A player's <death> is read here too, and reported once
  // more below for being there at all.
  for (const char* clip : {"walk", "attack", "hit", "idle", "death"})
    if (pugi::xml_node c = element.child(clip)) checkClipText(file, c, who);
  if (kind == KOVA_PLAYER_KIND && element.child("death"))
    report(WARNING, file.name, file.lineOf(element.child("death")), who + ": the player has no death clip",
           "remove <death> from the player's <model>");
}

// Clip frames against the frames the file holds.
void checkClipFrames(const CHARMODEL& look, const ModelFacts& facts) {
  // Looks that do not come from the entity file are passed over, as they are in checkStance.
  if (!look.fromFile) return;
  const std::string who = kindName(look.kind);
  // The negated test catches a rate of 0, a negative one, NaN and infinity together. It is made
  // just when the look asks for a speed of its own.
  if (look.fps > 0 && !(facts.fileFps > 0 && std::isfinite(facts.fileFps)))
    report(WARNING, look.file, 0,
           "its frame rate is " + shown(facts.fileFps) + ", so its frames cannot be timed: the game plays " + who +
               " at its fixed 24 frames a second",
           "set the animation's frame rate in MilkShape 3D and export again");
  struct Clip {
    const char* name;
    CLIPRANGE range;
  };
  std::vector<Clip> clips;
  for (int c = 0; c < CLIP_COUNT; ++c) clips.push_back({CLIP_NAMES[c], look.clips.clip[c]});
  // A death range whose last frame is not above its first holds no clip to check.
  if (look.death.last > look.death.first) clips.push_back({"death", look.death});
  // A clip may end on the total itself: with 40 frames, 20 to 40 passes and 20 to 41 is reported.
  for (const Clip& c : clips)
    if (c.range.last > static_cast<float>(facts.totalFrames))
      report(WARNING, look.file, 0,
             who + "'s " + c.name + " clip runs to frame " + shown(c.range.last) + ", but the model has " +
                 std::to_string(facts.totalFrames) + " frames: past its end the pose stays on the last key",
             "give <" + std::string(c.name) + "> frames within 0 to " + std::to_string(facts.totalFrames));
}

// Where the model's feet are against the bottom of the sphere the game gives the body.
void checkStance(const CHARMODEL& look, const ModelFacts& facts, float radius, const std::string& who,
                 const std::string& file) {
  if (!look.fromFile) return;
  // Enemies are drawn with their origin at the sphere's centre, the player with it at the
  // sphere's bottom; in model units, the feet belong at -2 * radius and 0.
  const float wanted = look.kind == KOVA_PLAYER_KIND ? 0.0f : -2.0f * radius;
  // Worked through for an enemy of radius 10, lowest point -15, offset 0 and scale 2: wanted is
  // -20, feet is -15, and the gap is (-15 + 20) * 2 = 10, so it floats. The advice is an offset of
  // -20 + 15 = -5, which brings the feet to -20 and the gap to 0.
  const float feet = facts.lowest + look.offsetY;
  // Scaled before the comparison, so the tolerance is measured at the drawn size, whereas the
  // advised offset stays in model units. Positive means above the sphere's bottom.
  const float gap = (feet - wanted) * look.scale;
  if (std::fabs(gap) <= STANCE_TOLERANCE) return;
  report(WARNING, file, 0,
         who + "'s model has its lowest point " + shown(std::fabs(gap)) + " units " + (gap > 0 ? "above" : "below") +
             " the bottom of its collision sphere: it " + (gap > 0 ? "floats" : "sinks into the floor"),
         "set <offsety> of " + kindName(look.kind) + " to " + shown(wanted - facts.lowest) +
             " (model units: the sphere's bottom is at " + shown(wanted) + ", the model's lowest point at " +
             shown(facts.lowest) + ")");
}

}  // namespace

void checkCharacters(const XmlFile& entity, const ENEMY* enemies, CHARMODELSET* looks, std::set<std::string>* textures) {
  // The raw elements are checked first, because the loader puts its own values in place of bad
  // ones and the mistakes could no longer be seen in looks.
  for (pugi::xml_node e = entity.root().child("model"); e; e = e.next_sibling("model")) checkElement(entity, e);
  // Defaults go in before the file is loaded, so that its settings can lie over them.
  kovaCharModelDefaults(looks);
  kovaLoadCharModelXmlCfg(entity.name.c_str(), looks);

  const CHARMODEL& player = *kovaCharModel(*looks, KOVA_PLAYER_KIND);
  if (checkModelFile(player.file, player.fromFile ? entity.name : "", textures)) {
    // Indexing known is right only after checkModelFile has made the entry. For a new path it
    // would create an empty one, and a later checkModelFile would take that for a failed load.
    checkClipFrames(player, known[player.file]);
    checkStance(player, known[player.file], player.colRadius, "the player", entity.name);
  }
  // Clips depend on the kind alone, stance on the kind and the body's radius. Three enemies of one
  // kind with radii 10, 10 and 12 get one clip check and two stance checks, named enemy 1 and
  // enemy 3.
  std::set<int> kindsSeen;
  std::set<std::pair<int, float>> stances;
  int n = 0;
  for (const ENEMY* e = enemies; e; e = e->next) {
    // Counted from 1 before any enemy is skipped, so the number in a message is the enemy's place
    // in the list.
    ++n;
    const CHARMODEL* look = kovaCharModel(*looks, e->enmType);
    if (!look) continue;
    const bool loaded = checkModelFile(look->file, look->fromFile ? entity.name : "", textures);
    if (loaded && kindsSeen.insert(e->enmType).second) checkClipFrames(*look, known[look->file]);
    if (loaded && stances.insert({e->enmType, e->enmRadiusCol}).second)
      checkStance(*look, known[look->file], e->enmRadiusCol, "enemy " + std::to_string(n), entity.name);
  }
}
