// kovacharmodel.h -- how a level shows its characters: for the player and for each enemy kind,
// the model file, its scale, lift and turn, and its clips with their frame rate. The entity
// file's <model> elements set them; whatever no element sets stays as the game ships it.
#pragma once

#include <string>
#include <vector>

#include "gameplay/kovaenemykind.h"

constexpr int KOVA_PLAYER_KIND = 0;  // <kind>player</kind>; enemy kinds are 1 and up
constexpr float KOVA_SCALE_MAX = 1000.0f;
constexpr float KOVA_FPS_MAX = 1000.0f;

struct CHARMODEL {
  int kind;                 // KOVA_PLAYER_KIND or an enemy kind's type
  std::string file;         // the MS3D file, from the working folder
  // Model units to world units, for the model as drawn, its lift and its collision radius:
  // a character is measured in its own model's units.
  float scale = 1.0f;
  float offsetY = 0.0f;     // model units the model is drawn above where the game puts its origin
  float colRadius = 2.5f;   // the player's collision radius, model units (enemies have their own)
  float yaw = 0.0f;         // degrees the model is turned about the vertical, on top of the heading
  // Frames of the clips played per second, counted in the file's own frames. 0: the game's
  // fixed 24 frames a second, whatever rate the file was made at (the shipped models).
  float fps = 0.0f;
  CLIPSET clips;
  CLIPRANGE death = {0.0f, 0.0f};  // played once when an enemy dies; first == last for none
  bool fromFile = false;           // a <model> element set something
};

struct CHARMODELSET {
  std::vector<CHARMODEL> models;  // the player first, then every kind of the kind table
};

// The shipped settings: brigand.ms3d for the player, the kind table's models, standard clips.
void kovaCharModelDefaults(CHARMODELSET* set);

// Reads the <model> elements of an entity file over set's current settings. An element names
// its <kind> (a type of the kind table, or "player") and any of <file>, <scale>, <offsety>,
// <yaw>, <fps>, <colradius> (the player's only) and the clips <walk>, <attack>, <hit>, <idle>, <death> ("FIRST LAST"); a value
// missing or unusable (not a number, out of range, a file outside the campaign) keeps the
// setting it would have replaced. Returns the number of elements used.
int kovaLoadCharModelXmlCfg(const char* filename, CHARMODELSET* set);

// The kind a <kind> text names: KOVA_PLAYER_KIND for "player", an enemy type, -1 for neither.
int kovaCharModelKind(const char* text);
// The settings of kind (KOVA_PLAYER_KIND for the player); nullptr for a type without a row.
const CHARMODEL* kovaCharModel(const CHARMODELSET& set, int kind);

// A model file name a campaign may use: relative, inside the campaign, of a sane length.
bool kovaCharModelFileAllowed(const std::string& file);
