// kovafont.h -- full-screen messages in the font: a centred white line and the loading screen.
#pragma once

// Draws string (as it is, not as a format) in white at cell size scale, centred in
// screenwidth pixels, cell bottoms at y. set is not used.
void kovaGlPrintCenter(float screenwidth, int y, const char* string, int set, float scale);
// The same in the colour the caller set (the level title stands in red over the veil).
void kovaGlPrintCenterInColor(float screenwidth, int y, const char* string, float scale);

// Clears the screen, draws string as kovaGlPrintCenter does and shows it at once.
// font and set are not used.
void kovaGlPrintLoading(float screenwidth, int y, const char* string, int font, int set, float scale);

// The font's teardown hook: its texture goes with its texture slot, so there is nothing to free.
void kovaFontKill(int texture);
