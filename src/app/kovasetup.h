// kovasetup.h -- building a level of the chain and taking it down again.
#pragma once

// The state a level of the chain starts from: running, in play, no enemies yet, and an
// outcome of "abandoned" until a win or a loss says otherwise.
void kovaLevelBegin();
// Loads the level named by fileNextLevel (replacing that name by the level's "levelnext"),
// with its map, music, resources, enemies, particle streams, models and bodies, showing
// progress lines. Missing level data ends the process, as a level cannot be played without it.
void kovaLevelSetup();
// Releases everything the setup built, in order; texture slots end all free.
void kovaLevelTeardown();
// Loads textures/font.tga into a free texture slot, fontTex. Without it no text can be drawn,
// so a missing or broken font ends the process: a message box, a line on standard error and
// in the log, exit status 1.
void kovaLoadFontOrExit();
// Loads the six sky box faces from kovaResDir into free texture slots.
void kovaSkyboxLoad();
