// tgawriter.h -- uncompressed TGA files built in memory, for the campaign and the test fixtures.
#pragma once

#include <string>
#include <vector>

// An uncompressed true-colour (type 2) or grey (type 3) TGA. pixels: rows from the bottom
// up unless topLeft, each pixel in file order (BGR / BGRA / grey), bytesPerPixel of them.
std::string makeTga(int width, int height, int bytesPerPixel, const std::vector<unsigned char>& pixels,
                    bool topLeft = false);
