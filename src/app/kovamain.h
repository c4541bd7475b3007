// kovamain.h -- the game's spine: start-up, the title screen, the level chain, shutdown.
#pragma once

// Runs the whole program with its command line; returns the process's exit status.
int kovaMain(int argc, char** argv);
