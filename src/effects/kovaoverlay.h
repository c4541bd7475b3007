// kovaoverlay.h -- the sky box, the plain box primitive, the letterbox bars and the fade veil.
#pragma once

// --- scene pieces
// Six textured faces around (x, y, z); texid holds the slot ids front, back, up, down, left, right.
void kovaSkyBoxDraw(float x, float y, float z, float width, float height, float length, const int* texid);
// A box centred on (offX, offY, offZ) with half-extents length (X), width (Y), height (Z),
// with normals and texture coordinates; no state is changed.
void kovaBoxDraw(float length, float width, float height, float offX, float offY, float offZ);

// --- screen overlays, in the pixel pass (origin bottom-left)
// Two black bars: 0 to cinemascopeLo, and cinemascopeLo + cinemascopeHi to resY.
void kovaCinemascope(int resX, int resY, int cinemascopeLo, int cinemascopeHi);

// A red tint of the given opacity (0 to 1) over the whole screen: the player was hurt.
void kovaHitFlash(float alpha, int resX, int resY);

// --- the fade veil: 0 idle, -1 lifting (from black), 1 falling (to black)
void kovaFadeSetState(int state);
int kovaFadeGetState();
// Lifts the veil by elapsed while lifting; back to idle once it is gone.
void kovaFadeOut(float elapsed, float resX, float resY);
// Lowers the veil by elapsed while falling; 1 once the screen is fully black (then idle), else 0.
int kovaFadeIn(float elapsed, float resX, float resY);
