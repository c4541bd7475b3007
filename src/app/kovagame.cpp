// kovagame.cpp -- the game's process-wide state and its starting values.
#include "app/kovagame.h"

#include "app/kovaplayerctl.h"

int screen_width = 800;
int screen_height = 600;
int CinemascopeLo = 0;
int CinemascopeHi = 0;
int menuing = 1;
int exiting = 1;
int running = 1;
int gamemode = 1;
int gameStat = -1;

double rot_y = 0.0;
float xpos = 400.0f, ypos = 300.0f;
float level = KOVA_CAMERA_LEVEL_DEFAULT;
int is_jumping = 0;
int is_firing = 0;
float is_dashing = 0.0f;
int volumeSfx = 200;
int volumeMusic = 150;
VECTOR VplayerMove = {};
VECTOR VplayerStrafe = {};
VECTOR VplyrMoveNorm = {};
VECTOR Veye = {};
MATRIX MtxPlayer = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
MATRIX MtxTmp = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
int chanWalking = 0, chanJumping = 0;
double distToStatic = 0.0;
float distToFloor = 0.0f;
int animCurr = 0;

PLAYER player;
PhysicsWorld* nWorld = nullptr;
int MtlDefault = 0, MtlLvl = 0, MtlPlyr = 0, MtlEnm = 0;
PhysicsBody* playerBody = nullptr;
PhysicsBody* newtonTmpCol[LEVEL_BODY_SLOTS] = {};
MODEL Model;
MODEL Bonus;
MODEL Enm[LEVEL_ENEMY_MODELS];
ENEMY* enemyList = nullptr;
int enmNum = 0;
particleStm* StaticPStm = nullptr;
particleStm* PresetPStm = nullptr;
particleStm* DynPStm = nullptr;
particleStm* DynPStmList = nullptr;
dmf_file_t dmf;
AudioMusic* music = nullptr;
int skybox[6] = {};
std::string fileEntity, filePreset, fileDMF, fileMusic, fileLevelTitle, fileNextLevel;
int fontTex = 0;

int width = 800, height = 600;
