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
#include "core/kovalog.h"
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

// The key by which a file's slot is shared: the path a load opens, lower case, with the
// editors' backslashes as slashes (the opener matches each part without regard to case).
static void fileKey(const char* filename, char* out) {
  std::snprintf(out, KOVA_TEX_FILE_SIZE, "%s%s", kovaResDir, filename);
  for (char* p = out; *p; ++p) *p = *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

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
    // GLU writes the scaled rows with the pack alignment: at the default of 4, rows of one or
    // two grey or RGB pixels would be padded past the end of the buffer.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, pixels, potWidth, potHeight, GL_UNSIGNED_BYTE,
                  scaled.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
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
  fileKey(filename, slot.texFile);
  slot.texUsers = 1;
  slot.texMissing = 0;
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
  if (textureSlot[slot].texUsers < 1) textureSlot[slot].texUsers = 1;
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
  textureSlot[slot].texFile[0] = '\0';
  textureSlot[slot].texUsers = 0;
  textureSlot[slot].texMissing = 0;
}

void kovaTexManFreeList() {
  for (int i = 0; i < MAX_TEX_SLOTS; ++i)
    if (textureSlot[i].texLoaded) kovaTexManFreeTexture(i);
}

/*
==============================================================================

SHARED TEXTURES

==============================================================================
*/

int kovaTexManFindFile(const char* filename) {
  if (!filename) return -1;
  char key[KOVA_TEX_FILE_SIZE];
  fileKey(filename, key);
  for (int i = 0; i < MAX_TEX_SLOTS; ++i)
    if (textureSlot[i].texLoaded && std::strcmp(textureSlot[i].texFile, key) == 0) return i;
  return -1;
}

int kovaTexManAcquire(const char* filename, int flag) {
  if (!filename) return -1;
  int held = kovaTexManFindFile(filename);
  if (held >= 0) {
    ++textureSlot[held].texUsers;
    return held;
  }
  int slot = kovaTexManGetFreeId();
  if (slot < 0) return -1;
  if (kovaTexManLoad(filename, slot, 1, flag)) return slot;

  // The slot stays taken under the name it would have had, so look-ups by name and later
  // requests for the file find the checker rather than a white, imageless texture.
  TEXTURE& entry = textureSlot[slot];
  char lookup[KOVA_NAME_SIZE];
  if (!kovaTexManLookupName(filename, lookup)) copyBounded(lookup, filename);
  kovaTexManSetTexture(slot, lookup, static_cast<unsigned int>(slot));
  fileKey(filename, entry.texFile);
  entry.texUsers = 1;
  entry.texMissing = 1;
  kovaTexManPlaceholder(slot);
  return slot;
}

void kovaTexManRelease(int slot) {
  if (!validSlot(slot) || !textureSlot[slot].texLoaded) return;
  if (--textureSlot[slot].texUsers <= 0) kovaTexManFreeTexture(slot);
}

void kovaTexManPlaceholder(int slot) {
  if (!validSlot(slot)) return;
  // Magenta and black squares of 8 texels: nothing a real picture is likely to look like.
  // Each mipmap level is the one above averaged in 2 x 2 blocks; plain GL calls, so a
  // reader run without a context (the fuzzers) does nothing here rather than crash.
  constexpr int SIDE = 64, CELL = 8;
  std::vector<unsigned char> level(SIDE * SIDE * 3);
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const unsigned char lit = ((x / CELL) + (y / CELL)) % 2 == 0 ? 255 : 0;
      unsigned char* texel = &level[(y * SIDE + x) * 3];
      texel[0] = lit;
      texel[1] = 0;
      texel[2] = lit;
    }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(slot));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int side = SIDE, mip = 0; side >= 1; side /= 2, ++mip) {
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
    const int half = side / 2;
    std::vector<unsigned char> next(static_cast<size_t>(half) * half * 3);
    for (int y = 0; y < half; ++y)
      for (int x = 0; x < half; ++x)
        for (int c = 0; c < 3; ++c) {
          auto at = [&](int dx, int dy) { return level[((2 * y + dy) * side + 2 * x + dx) * 3 + c]; };
          next[(y * half + x) * 3 + c] = static_cast<unsigned char>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) / 4);
        }
    level.swap(next);
  }
}

void kovaTexManLogMissing() {
  for (const TEXTURE& slot : textureSlot)
    if (slot.texLoaded && slot.texMissing)
      kovalogf("- kova \terror : Texture not loaded, drawn as a checker ( %s ) #named->%i!\n", slot.texFile,
               slot.texUsers);
}
