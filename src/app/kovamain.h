// kovamain.h -- the game's spine: start-up, the title screen, the level chain, shutdown.
#pragma once

// Runs the whole program; returns the process's exit status.
int kovaMain();
