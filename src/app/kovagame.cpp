// kovagame.cpp -- the game's state records, at their starting values.
#include "app/kovagame.h"

KOVARUN kovaRun;
KOVALEVEL kovaLevel;
KOVAPLAYERCTL kovaPlayerCtl;
KOVAFRAMESTATE kovaFrameState;
