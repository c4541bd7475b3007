// png.cpp -- PNG output for the desktop icon, through stb_image_write.
#include "makedata.h"

#include <algorithm>
#include <cstdint>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Rounds each float channel to a byte after clamping it to 0..1, so 0.5 gives 128, then writes
// tightly packed rows; false means the write failed.
bool mdWritePng(const std::string& path, const MdImage& img) {
  std::vector<uint8_t> bytes(img.px.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(std::clamp(img.px[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  return stbi_write_png(path.c_str(), img.width, img.height, img.channels, bytes.data(), img.width * img.channels) != 0;
}
