// kovatexman.cpp -- texture slots: TGA (and other stb_image formats) decoded into GL textures.
#include "core/kovatexman.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "core/kovafile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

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

// The power of two a side grows to, within what the GL can hold (a larger side is then
// scaled down to that, as it must be).
static int powerOfTwoSide(int value) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  int power = 1;
  while (power < value && (largest <= 0 || power < largest)) power <<= 1;
  return power;
}

// Uploads decoded pixels, bottom row first. Sides that are not powers of two grow to the
// next one before the upload (and before the mipmap chain, whose own scaling would pick the
// nearest power and halve an 80-pixel side to 64).
static void upload(const unsigned char* pixels, int width, int height, int channels, int mipmap) {
  static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
  GLenum format = formats[channels];
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int potWidth = powerOfTwoSide(width), potHeight = powerOfTwoSide(height);
  std::vector<unsigned char> scaled;
  if (potWidth != width || potHeight != height) {
    scaled.resize(static_cast<size_t>(potWidth) * potHeight * channels);
    gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, potWidth, potHeight, GL_UNSIGNED_BYTE,
                  scaled.data());
    pixels = scaled.data();
  }
  if (mipmap == 1)
    gluBuild2DMipmaps(GL_TEXTURE_2D, channels, potWidth, potHeight, format, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, channels, potWidth, potHeight, 0, format, GL_UNSIGNED_BYTE, pixels);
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

  FILE* file = kovaOpenFile(path, "rb");
  if (!file) return 0;
  stbi_set_flip_vertically_on_load(1);
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
  std::fclose(file);
  if (!pixels) return 0;
  upload(pixels, width, height, channels, mipmap);
  stbi_image_free(pixels);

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
