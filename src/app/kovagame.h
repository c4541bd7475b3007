// kovagame.h -- the game's state, grouped by how long it lives. The input and physics callbacks
// reach it, so it lives outside any one function.
//
// The lifetime rule:
//   kovaRun    the process: the screen, the title/level cycle, the player record and the
//              settings the keys change. Set before the first title screen, never reset.
//   kovaLevel  one level. kovaLevelBegin and kovaLevelSetup fill it, kovaLevelTeardown
//              releases what it holds; nothing reads it again before the next setup.
//   kovaPlayerCtl  the player's motion between frames of a level; the setup resets it.
//   kovaFrameState what this frame's rays found; written by the probe step, read later in
//              the same frame only.
// State with a single user is `static` in that file, not here.
#pragma once

#include <string>

#include "app/kovaplayerctl.h"
#include "core/kovamatrix.h"
#include "core/kovavector.h"
#include "gameplay/kovacharmodel.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaplayer.h"
#include "level/dmf.h"
#include "model/model.h"

struct AudioMusic;
struct PhysicsBody;
struct PhysicsWorld;
struct particleStm;

struct KOVARUN {
  // The screen.
  int screen_width = 800;  // until the window says otherwise; resize keeps it current
  int screen_height = 600;
  int width = 800, height = 600;  // the frame's, screens' and HUD's size: the window's, resizes too
  int CinemascopeLo = 0;          // letterbox bar height during play
  int CinemascopeHi = 0;
  // The title/level cycle.
  int menuing = 1;            // the title/level cycle goes on while nonzero
  int running = 1;            // the current level's frame loop goes on while nonzero
  int gamemode = 1;           // 2 on the title screen, 1 in a level
  int gameStat = -1;          // outcome of the last level: -1 abandoned, 0 lost, 1 won, 2 chain finished
  std::string fileNextLevel;  // the definition file of the level the chain plays next
  std::string startLevel = "def/lvl1.xml";  // where Space on the title starts the chain (--level)
  // The player record: the score runs on through the chain; each level's setup refills the rest.
  PLAYER player;
  // Settings the keys and the mouse change for the rest of the run.
  int volumeSfx = 200;                 // 0..255
  int volumeMusic = 150;               // 0..255
  float xpos = 400.0f, ypos = 300.0f;  // mouse reference point
  float level = KOVA_CAMERA_LEVEL_DEFAULT;  // camera distance factor
  // The font picture's texture slot: the title screen and every level's setup load it anew,
  // as the texture table is emptied at each level change.
  int fontTex = 0;
};

constexpr int LEVEL_BODY_SLOTS = 50;
constexpr int LEVEL_ENEMY_MODELS = 20;

struct KOVALEVEL {
  PhysicsWorld* nWorld = nullptr;
  PhysicsBody* playerBody = nullptr;
  PhysicsBody* newtonTmpCol[LEVEL_BODY_SLOTS] = {};  // the enemies' bodies, by enemy id
  MODEL Model;                                       // the player's
  MODEL Bonus;                                       // drawn for every bonus
  MODEL Enm[LEVEL_ENEMY_MODELS];                     // one per enemy, by enemy id
  CHARMODELSET charModels;                           // what the player and each kind wear
  ENEMY* enemyList = nullptr;
  int enmNum = 0;  // living enemies that count for the win
  particleStm* StaticPStm = nullptr;
  particleStm* PresetPStm = nullptr;
  particleStm* DynPStm = nullptr;      // the last dynamic stream added
  particleStm* DynPStmList = nullptr;  // the first one
  dmf_file_t dmf;
  AudioMusic* music = nullptr;
  int skybox[6] = {};
  std::string fileLevelTitle;
};

struct KOVAPLAYERCTL {
  double rot_y = 0.0;  // the player's heading, degrees
  int is_jumping = 0;
  VECTOR VplayerMove = {};
  VECTOR VplayerStrafe = {};
  VECTOR VplyrMoveNorm = {};                                              // the heading scaled for the aiming ray
  VECTOR Veye = {};                                                       // the camera
  MATRIX MtxPlayer = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // the body's transform
};

struct KOVAFRAMESTATE {
  double distToStatic = 0.0;  // 500 x the aiming ray's hit fraction
  float distToFloor = 0.0f;
};

extern KOVARUN kovaRun;
extern KOVALEVEL kovaLevel;
extern KOVAPLAYERCTL kovaPlayerCtl;
extern KOVAFRAMESTATE kovaFrameState;
