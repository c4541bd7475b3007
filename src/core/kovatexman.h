// kovatexman.h -- the texture slots; a slot's index is also the GL texture name of its image.
#pragma once

// Real editor maps name a hundred distinct files and more; the table has room for ten times that.
constexpr int MAX_TEX_SLOTS = 1024;
constexpr int KOVA_NAME_SIZE = 50;      // slot names, paths and kovaResDir, with the terminator
constexpr int KOVA_BASE_NAME_MAX = 20;  // longest base of a look-up name, before ".tga"
constexpr int KOVA_TEX_FILE_SIZE = 256; // a slot's file key, with the terminator

struct TEXTURE {
  unsigned int texId;
  char texName[KOVA_NAME_SIZE];
  int texLoaded;
  // The file a slot was loaded from (kovaResDir + name, lower case, '/' separators), by which
  // kovaTexManAcquire shares it; empty for a slot reserved by name only.
  char texFile[KOVA_TEX_FILE_SIZE];
  int texUsers;    // holders of the slot; kovaTexManRelease frees it with the last
  int texMissing;  // 1 when the file did not load and the slot holds the checker instead
};

extern TEXTURE textureSlot[MAX_TEX_SLOTS];

// The folder prefix for every file load ("./textures/", "./models/", ...), with its slash.
extern char kovaResDir[KOVA_NAME_SIZE];
void kovaSetResDir(const char* dir);

// Loads kovaResDir + filename into GL texture tex_id and records it in that slot under its
// look-up name (base name without folder or extension, + ".tga", lower case). mipmap 1
// builds the chain; flag is the wrap mode. 1 on success; 0 leaves the slot free. A path
// longer than 49 characters or a base name longer than 20 is refused.
int kovaTexManLoad(const char* filename, int tex_id, int mipmap, int flag);

int kovaTexManGetFreeId();  // lowest free slot, or -1
// Reserves slot under name (lower-cased, cut to 49 characters) without uploading anything.
void kovaTexManSetTexture(int slot, const char* name, unsigned int texId);
// Lower-cases name in place, then finds the first slot of that name; -1 when none.
int kovaTexManGetTextureId(char* name);
void kovaTexManFreeTexture(int slot);
void kovaTexManFreeList();

// The look-up name kovaTexManLoad gives filename, in out[KOVA_NAME_SIZE]; 0 when too long.
int kovaTexManLookupName(const char* filename, char* out);

// --- Shared textures ---
// The slot holding kovaResDir + filename, mipmapped with wrap mode flag, shared by every
// caller that names the same file (compared without regard to case or folder separator):
// the first request loads it into the lowest free slot, each later one counts one more user.
// A file that is missing or refused still takes its slot under its look-up name, with a
// checker picture in place of its image. -1 only when every slot is taken.
int kovaTexManAcquire(const char* filename, int flag);
// The slot kovaTexManAcquire would share for kovaResDir + filename, or -1 when none holds it.
int kovaTexManFindFile(const char* filename);
// One user fewer; the slot is freed with its last user.
void kovaTexManRelease(int slot);
// Fills GL texture slot with the checker that stands in for a picture that did not load.
void kovaTexManPlaceholder(int slot);
// Logs every file of the table that did not load, once each, with the number of its users.
void kovaTexManLogMissing();
