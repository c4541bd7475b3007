// gltexfonttga.h -- the font's own reader of uncompressed TGA pictures.
#pragma once

#include <cstddef>
#include <vector>

// GL pixel format of the picture last read: GL_RGBA, GL_RGB or GL_ALPHA.
extern unsigned int texFormat;

// Reads the uncompressed true-colour or grey TGA name (a path from the working directory)
// into GL texture id. 1, or one of the FONT_ codes of gltexfont.h.
int fontLoadTGA(const char* name, unsigned int id);

// 1 for a power of two from 2 to 512, else 0.
int fontCheckSize(int x);

// Takes pixels pixels of bits (32, 24 or 8) per pixel from the size bytes at data, in R, G,
// B (A) or grey order, and sets texFormat. Empty when data holds fewer bytes or memory is short.
std::vector<unsigned char> fontGetData(const unsigned char* data, size_t size, int pixels, int bits);
