#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kovapicture.h"
#include "tgawriter.h"

namespace {

// An 18-byte TGA header: image type, sides, bits per pixel, and an optional colour map.
std::string tgaHeader(int type, int width, int height, int bits, int mapLength = 0, int mapBits = 0) {
  std::string h(18, '\0');
  h[1] = static_cast<char>(mapLength ? 1 : 0);
  h[2] = static_cast<char>(type);
  h[5] = static_cast<char>(mapLength & 0xff);
  h[6] = static_cast<char>(mapLength >> 8);
  h[7] = static_cast<char>(mapBits);
  h[12] = static_cast<char>(width & 0xff);
  h[13] = static_cast<char>(width >> 8);
  h[14] = static_cast<char>(height & 0xff);
  h[15] = static_cast<char>(height >> 8);
  h[16] = static_cast<char>(bits);
  return h;
}

// Run-length packets of 128 grey pixels each, two bytes a packet.
std::string greyRuns(size_t packets) {
  std::string runs;
  for (size_t i = 0; i < packets; ++i) runs += std::string("\xff\x80", 2);
  return runs;
}

struct Decoded {
  unsigned char* pixels;
  int width, height, channels;
  std::string why;
};

Decoded decode(const std::string& file) {
  Decoded d{nullptr, 0, 0, 0, ""};
  d.pixels = kovaPictureDecode(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &d.width, &d.height,
                               &d.channels, &d.why);
  return d;
}

}  // namespace

TEST(Pictures, HeadersThatPromiseMorePixelsThanTheFileHoldsAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"header-only bomb", tgaHeader(2, 8192, 8192, 32), "cut short"},
      // The decoder would read the missing last header byte as 0 and decode 3339 x 3597 pixels.
      {"header cut short", std::string("\0\0\x0a\0\0\0\0\0\0\0\0\x07\x0b\x0d\x0d\x0e\x0f", 17), "cut short"},
      {"over the side limit", tgaHeader(2, 8193, 2, 8) + std::string(8193 * 2, '\0'), "side limit"},
      {"run-length bomb", tgaHeader(11, 8000, 8000, 8) + greyRuns(69), "cannot hold"},
      {"cut short by a byte", makeTga(4, 4, 3, std::vector<unsigned char>(47, 9)), "cut short"},
      {"colour map past the end", tgaHeader(1, 2, 2, 8, 300, 24) + std::string(100, '\0'), "colour map"},
      // Only TGA is decoded: the other decoders of this stb_image are not safe on hostile input.
      {"a JPEG", std::string("\xff\xd8\xff\xc4\0\x13\0", 7) + std::string(16, '\xff') + std::string(40, '\0'), "does not decode"},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.file);
    EXPECT_EQ(d.pixels, nullptr) << c.name;
    EXPECT_NE(d.why.find(c.reason), std::string::npos) << c.name << ": " << d.why;
    kovaPictureFree(d.pixels);
  }
}

TEST(Pictures, PicturesTheFileCanHoldStillDecode) {
  struct Case {
    const char* name;
    std::string file;
    int width, height, channels;
  } cases[] = {
      {"uncompressed", makeTga(4, 4, 3, std::vector<unsigned char>(48, 9)), 4, 4, 3},
      // Every run as long as a packet allows: the densest the check lets through.
      {"full runs", tgaHeader(11, 128, 64, 8) + greyRuns(64), 128, 64, 1},
      {"colour-mapped", tgaHeader(1, 2, 2, 8, 2, 24) + std::string(6, '\x7f') + std::string(4, '\x01'), 2, 2, 3},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.file);
    ASSERT_NE(d.pixels, nullptr) << c.name << ": " << d.why;
    EXPECT_EQ(d.width, c.width) << c.name;
    EXPECT_EQ(d.height, c.height) << c.name;
    EXPECT_EQ(d.channels, c.channels) << c.name;
    kovaPictureFree(d.pixels);
  }
}
