// kovaparticledraw.h -- advances and draws particle streams once per frame.
#pragma once

#include "effects/kovaparticles2.h"

// Moves, ages, rebirths and draws every stream of the static list from PStm by the frame
// time; the emit position is ignored (each stream emits at its own position). 0.
int kova_particleDrawStatic(particleStm* PStm, float emitx, float emity, float emitz, float time);
// The same for the dynamic list, which also advances each stream's running time. 0.
int kova_particleDrawDyn(particleStm* PStm, float emitx, float emity, float emitz, float time);
