// gltexfonttga.cpp -- reads the font picture (uncompressed TGA) and uploads it as a GL texture.
#include "font/gltexfonttga.h"

#include <GL/gl.h>

#include <new>

#include "core/kovafile.h"
#include "font/gltexfont.h"

unsigned int texFormat = GL_RGBA;

constexpr int TGA_HEADER_SIZE = 18;
constexpr int TGA_TOP_LEFT = 0x20;  // descriptor bit: first row in the file is the top one

int fontCheckSize(int x) {
  for (int side = 2; side <= 512; side *= 2)
    if (x == side) return 1;
  return 0;
}

// Copies exactly pixels * depth bytes from the file image; empty on a short file or when memory is short.
static std::vector<unsigned char> readPixels(const unsigned char* data, size_t size, int pixels, int depth) {
  std::vector<unsigned char> out;
  if (pixels <= 0) return out;
  size_t bytes = static_cast<size_t>(pixels) * depth;
  if (bytes > size) return out;
  try {
    out.assign(data, data + bytes);
  } catch (const std::bad_alloc&) {
    return std::vector<unsigned char>();
  }
  return out;
}

// The file stores B, G, R: exchange the first and third byte of every pixel.
static void swapRedBlue(std::vector<unsigned char>& data, int depth) {
  for (size_t i = 0; i + 2 < data.size(); i += depth) {
    unsigned char blue = data[i];
    data[i] = data[i + 2];
    data[i + 2] = blue;
  }
}

static std::vector<unsigned char> fontGetRGBA(const unsigned char* data, size_t size, int pixels) {
  std::vector<unsigned char> out = readPixels(data, size, pixels, 4);
  if (out.empty()) return out;
  swapRedBlue(out, 4);
  texFormat = GL_RGBA;
  return out;
}

static std::vector<unsigned char> fontGetRGB(const unsigned char* data, size_t size, int pixels) {
  std::vector<unsigned char> out = readPixels(data, size, pixels, 3);
  if (out.empty()) return out;
  swapRedBlue(out, 3);
  texFormat = GL_RGB;
  return out;
}

// Grey values serve as coverage: the glyphs take the drawing colour.
static std::vector<unsigned char> fontGetGray(const unsigned char* data, size_t size, int pixels) {
  std::vector<unsigned char> out = readPixels(data, size, pixels, 1);
  if (out.empty()) return out;
  texFormat = GL_ALPHA;
  return out;
}

std::vector<unsigned char> fontGetData(const unsigned char* data, size_t size, int pixels, int bits) {
  switch (bits) {
    case 32: return fontGetRGBA(data, size, pixels);
    case 24: return fontGetRGB(data, size, pixels);
    case 8: return fontGetGray(data, size, pixels);
    default: return std::vector<unsigned char>();
  }
}

// Pictures saved with the top-left origin are turned so the first texture row is the bottom one.
static void flipRows(std::vector<unsigned char>& data, int width, int height, int depth) {
  size_t row = static_cast<size_t>(width) * depth;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    for (size_t i = 0; i < row; ++i) {
      unsigned char keep = data[top * row + i];
      data[top * row + i] = data[bottom * row + i];
      data[bottom * row + i] = keep;
    }
}

static void uploadFont(unsigned int id, int width, int height, const std::vector<unsigned char>& data) {
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texFormat), width, height, 0, texFormat,
               GL_UNSIGNED_BYTE, data.data());
}

// Checks the header in the order of the result codes; 1 when the picture can be read.
static int checkHeader(const unsigned char* header) {
  int colorMapType = header[1];
  int imageType = header[2];
  int width = header[12] | header[13] << 8;
  int height = header[14] | header[15] << 8;
  int bits = header[16];
  if (colorMapType != 0 || (imageType != 2 && imageType != 3)) return FONT_BAD_IMAGE_TYPE;
  if (!fontCheckSize(width) || !fontCheckSize(height)) return FONT_BAD_DIMENSION;
  if (bits != 32 && bits != 24 && bits != 8) return FONT_BAD_BITS;
  return 1;
}

int fontLoadTGA(const char* name, unsigned int id) {
  std::vector<unsigned char> file;
  if (kovaReadDataFile(name, KovaFileKind::Picture, &file) != KOVA_READ_OK) return FONT_FILE_NOT_FOUND;
  if (file.size() < static_cast<size_t>(TGA_HEADER_SIZE)) return FONT_BAD_DATA;
  const unsigned char* header = file.data();
  int result = checkHeader(header);
  if (result != 1) return result;
  int width = header[12] | header[13] << 8;
  int height = header[14] | header[15] << 8;
  int bits = header[16];
  // An image ID, when present, sits between the header and the pixels.
  size_t start = TGA_HEADER_SIZE + header[0];
  if (start > file.size()) return FONT_BAD_DATA;
  std::vector<unsigned char> data = fontGetData(file.data() + start, file.size() - start, width * height, bits);
  if (data.empty()) return FONT_BAD_DATA;
  if (header[17] & TGA_TOP_LEFT) flipRows(data, width, height, bits / 8);
  uploadFont(id, width, height, data);
  return 1;
}
