// kovapicture.cpp -- picture header checks and stb_image decoding from memory.
#include "core/kovapicture.h"

#include <cstdint>

// Only TGA, the one format campaigns use: every other decoder of this stb_image is attack
// surface with nothing to gain (its JPEG Huffman reader writes out of bounds on bad tables).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS KOVA_PICTURE_MAX_SIDE
#include <stb/stb_image.h>

static constexpr size_t TGA_HEADER = 18;
static constexpr uint64_t RLE_RUN = 128;  // pixels one packet can give at most

static int le16(const unsigned char* p) { return p[0] | p[1] << 8; }

static std::string tooLarge(int width, int height) {
  return "a " + std::to_string(width) + " x " + std::to_string(height) + " picture is over the " +
         std::to_string(KOVA_PICTURE_MAX_SIDE) + "-pixel side limit";
}

// What the pixel data of a TGA the decoder would accept needs from the file.
static std::string checkTga(const unsigned char* h, size_t size) {
  const int colorMapType = h[1], imageType = h[2], width = le16(h + 12), height = le16(h + 14), bits = h[16];
  const bool mapped = colorMapType == 1;
  const bool rle = imageType >= 9;
  if (colorMapType > 1 || width < 1 || height < 1 || bits == 0) return std::string();  // the decoder refuses it
  if (width > KOVA_PICTURE_MAX_SIDE || height > KOVA_PICTURE_MAX_SIDE) return tooLarge(width, height);
  uint64_t offset = TGA_HEADER + h[0];
  if (mapped) offset += static_cast<uint64_t>(le16(h + 5)) * ((h[7] + 7) / 8);
  if (offset > size) return "cut short: the file ends inside its header, name or colour map";
  const uint64_t held = size - offset;
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  const uint64_t depth = (bits + 7) / 8;
  if (!rle && pixels * depth > held)
    return "cut short: its " + std::to_string(width) + " x " + std::to_string(height) + " pixels need " +
           std::to_string(pixels * depth) + " bytes, the file holds " + std::to_string(held);
  if (rle && pixels > held / (1 + depth) * RLE_RUN + RLE_RUN)
    return "its run-length data (" + std::to_string(held) + " bytes) cannot hold " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels";
  return std::string();
}

std::string kovaPictureCheck(const unsigned char* data, size_t size) {
  if (!data || size == 0) return "empty";
  // The decoder reads a missing header byte as 0 and would go on to decode the sides it found.
  if (size < TGA_HEADER) return "cut short: the file ends inside its header";
  return checkTga(data, size);
}

unsigned char* kovaPictureDecode(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                                 std::string* why) {
  *why = kovaPictureCheck(data, size);
  if (!why->empty()) return nullptr;
  if (size > static_cast<size_t>(INT32_MAX)) {
    *why = "too large to decode";
    return nullptr;
  }
  stbi_set_flip_vertically_on_load(1);
  unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), width, height, channels, 0);
  if (!pixels) *why = std::string("does not decode as a picture (") + stbi_failure_reason() + ")";
  return pixels;
}

void kovaPictureFree(unsigned char* pixels) { stbi_image_free(pixels); }
