// gltexfontcolor.h -- the font's text, shadow and gradient colours and its colour escapes.
#pragma once

// --- Colours of the next string (0 to 1) ---
void fontColor(float r, float g, float b);
void fontColorA(float r, float g, float b, float a);
void fontShadowColor(float r, float g, float b);

// --- Back to the defaults: white text, grey shadow and gradient ---
void fontForeColorReset();
void fontShadowColorReset();
void fontGradientColorReset();

// Reads a colour escape at text, which points at its letter: "c(R G B)" or "a(R G B A)",
// values 0 to 255. On a match sets the text colour and returns the characters taken from
// the letter up to and including the first ")"; returns 0 when the text does not match.
int fontSetColorFromToken(const char* text);
