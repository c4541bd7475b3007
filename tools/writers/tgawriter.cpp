// tgawriter.cpp -- the 18-byte TGA header and the pixels as given.
#include "tgawriter.h"

// Fills a zeroed header by offset, then appends pixels unconverted, so the caller must supply
// width * height * bytesPerPixel bytes.
std::string makeTga(int width, int height, int bytesPerPixel, const std::vector<unsigned char>& pixels,
                    bool topLeft) {
  std::string out(18, '\0');
  out[2] = static_cast<char>(bytesPerPixel == 1 ? 3 : 2);
  // Low byte first, 65535 at most: 300 becomes 0x2c, 0x01.
  out[12] = static_cast<char>(width & 0xff);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xff);
  out[15] = static_cast<char>(height >> 8);
  out[16] = static_cast<char>(bytesPerPixel * 8);
  // Low bits hold the alpha depth; 0x20 means top row first.
  out[17] = static_cast<char>((bytesPerPixel == 4 ? 8 : 0) | (topLeft ? 0x20 : 0));
  out.append(pixels.begin(), pixels.end());
  return out;
}
