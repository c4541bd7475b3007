// kovatexman.cpp -- texture slots: TGA pictures decoded into GL textures.
#include "core/kovatexman.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/kovafile.h"
#include "core/kovapicture.h"

TEXTURE textureSlot[MAX_TEX_SLOTS];
char kovaResDir[KOVA_NAME_SIZE];

static bool validSlot(int slot) { return slot >= 0 && slot < MAX_TEX_SLOTS; }

static void copyBounded(char* dst, const char* src) {
  std::snprintf(dst, KOVA_NAME_SIZE, "%s", src ? src : "");
}

static void lowerInPlace(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void kovaSetResDir(const char* dir) { copyBounded(kovaResDir, dir); }

int kovaTexManLookupName(const char* filename, char* out) {
  out[0] = '\0';
  const char* base = filename;
  for (const char* p = filename; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  size_t length = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
  if (length > static_cast<size_t>(KOVA_BASE_NAME_MAX)) return 0;
  std::snprintf(out, KOVA_NAME_SIZE, "%.*s.tga", static_cast<int>(length), base);
  lowerInPlace(out);
  return 1;
}

static int nextPowerOfTwo(int value) {
  int power = 1;
  while (power < value) power <<= 1;
  return power;
}

// Uploads decoded pixels, bottom row first, scaling sides that are not powers of two.
static void upload(const unsigned char* pixels, int width, int height, int channels, int mipmap) {
  static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
  GLenum format = formats[channels];
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (mipmap == 1) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, format, GL_UNSIGNED_BYTE, pixels);
    return;
  }
  int potWidth = nextPowerOfTwo(width), potHeight = nextPowerOfTwo(height);
  if (potWidth == width && potHeight == height) {
    glTexImage2D(GL_TEXTURE_2D, 0, channels, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    return;
  }
  std::vector<unsigned char> scaled(static_cast<size_t>(potWidth) * potHeight * channels);
  // GLU writes the scaled rows with the pack alignment: at the default of 4, rows of one or
  // two grey or RGB pixels would be padded past the end of the buffer.
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, potWidth, potHeight, GL_UNSIGNED_BYTE,
                scaled.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glTexImage2D(GL_TEXTURE_2D, 0, channels, potWidth, potHeight, 0, format, GL_UNSIGNED_BYTE, scaled.data());
}

int kovaTexManLoad(const char* filename, int tex_id, int mipmap, int flag) {
  if (!validSlot(tex_id) || !filename) return 0;
  glBindTexture(GL_TEXTURE_2D, tex_id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, flag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, flag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  char path[KOVA_NAME_SIZE];
  if (std::snprintf(path, sizeof path, "%s%s", kovaResDir, filename) >= static_cast<int>(sizeof path)) return 0;
  char lookup[KOVA_NAME_SIZE];
  if (!kovaTexManLookupName(filename, lookup)) return 0;

  std::vector<unsigned char> bytes;
  if (kovaReadDataFile(path, KovaFileKind::Picture, &bytes) != KOVA_READ_OK) return 0;
  int width = 0, height = 0, channels = 0;
  std::string why;
  unsigned char* pixels = kovaPictureDecode(bytes.data(), bytes.size(), &width, &height, &channels, &why);
  if (!pixels) {
    kovaReportBadFile(path, why);
    return 0;
  }
  upload(pixels, width, height, channels, mipmap);
  kovaPictureFree(pixels);

  TEXTURE& slot = textureSlot[tex_id];
  slot.texLoaded = 1;
  copyBounded(slot.texName, lookup);
  slot.texId = static_cast<unsigned int>(tex_id);
  return 1;
}

int kovaTexManGetFreeId() {
  for (int i = 0; i < MAX_TEX_SLOTS; ++i)
    if (!textureSlot[i].texLoaded) return i;
  return -1;
}

void kovaTexManSetTexture(int slot, const char* name, unsigned int texId) {
  if (!validSlot(slot)) return;
  textureSlot[slot].texLoaded = 1;
  copyBounded(textureSlot[slot].texName, name);
  lowerInPlace(textureSlot[slot].texName);
  textureSlot[slot].texId = texId;
}

int kovaTexManGetTextureId(char* name) {
  lowerInPlace(name);
  for (int i = 0; i < MAX_TEX_SLOTS; ++i)
    if (strcasecmp(textureSlot[i].texName, name) == 0) return i;
  return -1;
}

void kovaTexManFreeTexture(int slot) {
  if (!validSlot(slot)) return;
  GLuint name = textureSlot[slot].texId;
  glDeleteTextures(1, &name);
  textureSlot[slot].texLoaded = 0;
  textureSlot[slot].texName[0] = '\0';
  textureSlot[slot].texId = 0;
}

void kovaTexManFreeList() {
  for (int i = 0; i < MAX_TEX_SLOTS; ++i)
    if (textureSlot[i].texLoaded) kovaTexManFreeTexture(i);
}
