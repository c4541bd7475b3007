// kovaparticles2.h -- particle stream records, their definition-file readers, dynamic
// streams copied from presets, and the release of stream lists.
#pragma once

// Most particles one stream may hold; a "particle" element asking for more is skipped.
constexpr int PARTICLEMAXNUM = 65536;
// Most dynamic streams alive at once: a new one beyond it retires the oldest, so holding
// Insert (a stream every frame) cannot grow the list without end.
constexpr int DYNPSTMMAXNUM = 64;
constexpr int COLORMAXNUM = 16;  // rows of colors; particles cycle through the first 12

struct particles {
  int active;  // 0 once dead for good
  float life;  // 1.0 at birth
  float fade;  // life lost per second
  float r, g, b;
  float x, y, z;
  float xi, yi, zi;  // velocity before division by the stream's Cslowdown
  float xg, yg, zg;  // gravity
  float rot;
};

struct particleStm {
  int nbpart;
  int id;
  float time;   // below 0: particles are reborn for ever; else while time > accum
  float accum;  // seconds a dynamic stream has run
  float duration;
  int behaviour;
  int type;
  float size;
  float alpha;  // exactly 1.0: opacity follows life; else constant opacity
  int texid;
  int bindId;
  float x, y, z;
  float gx, gy, gz;
  float Cslowdown;
  float Cxspeed, Cyspeed, Czspeed;
  unsigned int col;    // row of colors given at each rebirth
  unsigned int delay;  // frame counter of the colour cycling
  int rainbow;         // 1: col cycles through the table
  particles* partList;
  particleStm* partSysNext;
};

extern float colors[COLORMAXNUM][3];

extern int iPStm;                    // static streams created
extern unsigned int dynPStmNum;      // dynamic streams created: the id of the latest
extern particleStm* FirstDynPStm;    // head of the dynamic list

//
// loading
//
// The static streams of an entity file; nullptr when it does not open or holds none.
particleStm* kovaLoadPStmXmlCfg(const char* filename);
// The presets of a preset file, numbered 0, 1, 2... in file order; nullptr when none.
particleStm* kovaLoadPStmPresetXmlCfg(const char* filename);

//
// streams
//
// A zeroed stream with a zeroed array of nbpart particles, linked after last when given.
// Out of memory ends the program.
particleStm* kovaAddPStmSlot(particleStm* last, int nbpart);
// Gives every particle of PStm (particle is its partList) its first life, at the stream's
// current position. 1.
int kova_particleInit(particleStm* PStm, particles* particle);
// Copies the preset numbered presetNum from the preset list into a new dynamic stream,
// appends it at the tail of the dynamic list (last, the stream most recently returned, or
// nullptr while the list is empty, names where that is) and starts its particles. With
// DYNPSTMMAXNUM streams already alive, the oldest (the head) is released first, with its
// release trace. nullptr, with nothing created, when no preset has that number: keep the
// previous last then.
particleStm* kovaAddDynPStmSlot(particleStm* last, particleStm* preset, int presetNum);
particleStm* kovaGetDynPStm();
// Releases a list; any non-empty release resets the counters and forgets the dynamic head. 0.
int kovaFreePStmList(particleStm* head);
