// kovaenemykind.h -- the table of enemy kinds: everything the game, the checker and the campaign
// generator know about a kind, keyed by the <type> of an entity file's <enemy>.
#pragma once

// The clips a character model plays, each a range of frames of its keyframe track.
enum KOVACLIP { CLIP_WALK, CLIP_ATTACK, CLIP_HIT, CLIP_IDLE, CLIP_COUNT };

struct CLIPRANGE {
  float first, last;
};

// One model's clips, indexed by KOVACLIP. A record of its own so that a campaign can one day
// give a kind other ranges without touching the code that plays them.
struct CLIPSET {
  CLIPRANGE clip[CLIP_COUNT];
};

// Walk 5-20, attack 25-35, hit 40-45, idle 50-60: the clips of every model the game ships,
// the player's among them.
extern const CLIPSET kovaStandardClips;

struct ENEMYKIND {
  int enmType;              // the entity file's <type>
  const char* name;         // for messages
  const char* modelFile;    // loaded by the level setup for every enemy of the kind
  bool countsForWin;        // the level is won when every counted enemy is dead
  CLIPSET clips;
  // What the campaign generator writes for the kind, scaled by each level (these are the last
  // level's values); the game itself takes the entity file's values.
  float forwardSpeed, turnSpeed, colRadius, life, damage;
};

// The row for an entity file's type; nullptr for a type no row has (such an enemy gets no
// model and does not count).
const ENEMYKIND* kovaEnemyKind(int enmType);

// The clips of the kind, or the standard ones for a type no row has.
const CLIPSET& kovaEnemyClips(int enmType);

// Every row, in type order, for tools and tests that go through all kinds.
struct ENEMYKINDLIST {
  const ENEMYKIND* rows;
  int count;
  const ENEMYKIND* begin() const { return rows; }
  const ENEMYKIND* end() const { return rows + count; }
};
ENEMYKINDLIST kovaEnemyKinds();
