// kovagame.h -- the game's process-wide state: the screen, the title/level cycle, the player
// control and what the current level owns. The input and physics callbacks reach it, so it
// lives outside any one function.
#pragma once

#include <string>

#include "core/kovamatrix.h"
#include "core/kovavector.h"
#include "gameplay/kovaenemy.h"
#include "gameplay/kovaplayer.h"
#include "level/dmf.h"
#include "model/model.h"

struct AudioMusic;
struct PhysicsBody;
struct PhysicsWorld;
struct particleStm;

// --- Screen and the title/level cycle ---
extern int screen_width;   // 800 until the window says otherwise
extern int screen_height;  // 600
extern int CinemascopeLo;  // letterbox bar height during play
extern int CinemascopeHi;
extern int menuing;   // the title/level cycle goes on while nonzero
extern int exiting;   // the level chain goes on while nonzero
extern int running;   // the current level's frame loop goes on while nonzero
extern int gamemode;  // 2 on the title screen, 1 in a level
extern int gameStat;  // outcome of the level: -1 abandoned, 0 lost, 1 won, 2 chain finished

// --- Player control ---
extern double rot_y;  // the player's heading, degrees
extern float xpos, ypos;  // mouse reference point
extern float level;       // camera distance factor
extern int is_jumping;
extern int is_firing;
extern float is_dashing;
extern int volumeSfx;    // 0..255
extern int volumeMusic;  // 0..255
extern VECTOR VplayerMove;
extern VECTOR VplayerStrafe;
extern VECTOR VplyrMoveNorm;
extern VECTOR Veye;
extern MATRIX MtxPlayer;
extern MATRIX MtxTmp;
extern int chanWalking, chanJumping;
extern double distToStatic;  // 500 x the aiming ray's hit fraction
extern float distToFloor;
extern int animCurr;  // the player's clip: 0 none yet, 1 moving, 2 idle

// --- What the current level owns ---
constexpr int LEVEL_BODY_SLOTS = 50;
constexpr int LEVEL_ENEMY_MODELS = 20;

extern PLAYER player;
extern PhysicsWorld* nWorld;
extern int MtlDefault, MtlLvl, MtlPlyr, MtlEnm;
extern PhysicsBody* playerBody;
extern PhysicsBody* newtonTmpCol[LEVEL_BODY_SLOTS];
extern MODEL Model;  // the player's
extern MODEL Bonus;  // drawn for every bonus
extern MODEL Enm[LEVEL_ENEMY_MODELS];
extern ENEMY* enemyList;
extern int enmNum;  // living enemies that count for the win
extern particleStm* StaticPStm;
extern particleStm* PresetPStm;
extern particleStm* DynPStm;      // the last dynamic stream added
extern particleStm* DynPStmList;  // the first one
extern dmf_file_t dmf;
extern AudioMusic* music;
extern int skybox[6];
extern std::string fileEntity, filePreset, fileDMF, fileMusic, fileLevelTitle, fileNextLevel;
extern int fontTex;

// The window size taken at start-up; the frame loop, the screens and the HUD use it.
extern int width, height;
