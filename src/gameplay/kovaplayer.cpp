// kovaplayer.cpp -- the process-wide bonus tables, zero at program start.
#include "gameplay/kovaplayer.h"

BONUS bonusSlotPreset[BONUSMAXNUM];
BONUS bonusSlotList[BONUSMAXNUM];
