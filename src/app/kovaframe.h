// kovaframe.h -- the OpenGL set-up, the screen pass, and one frame of a level in its fixed order.
#pragma once

constexpr float NEWTON_RESOLUTION = 0.01f;  // the fixed physics step, seconds

void kovaGlInit();
// Opens a pixel-coordinate pass over the window (origin bottom-left); kovaGlOrthoEnd closes it.
void kovaGlOrthoBegin();
void kovaGlOrthoEnd();
// Takes width x height as the window's size for everything drawn from now on: the screen
// and frame sizes, and the letterbox bars (5 % of the height each).
void kovaSetScreenSize(int width, int height);
// Window-size callback: the new size (as kovaSetScreenSize), the viewport and the 60-degree
// perspective. The view, bars, fades and HUD follow a resized window.
void resize(int width, int height);

// Starts the frame clock afresh (the level setup calls it last).
void kovaFrameResetClock();
// The frame's effects pass: particle streams and billboards, additive, around the player.
void kovaEffectsPass(float px, float py, float pz, double elapsed);
// Runs one frame of the current level, swap included.
void kovaFrame();

// Frame time the physics has not consumed yet, carried over between frames and levels.
extern double mAccumulativeLoopTime;
// How long the last frame spent in the physics steps, in the game rules, and drawing.
struct FrameCost {
  double physics;
  double rules;
  double total;
  double effects;  // the particles' and billboards' pass
};
extern FrameCost lastFrameCost;
