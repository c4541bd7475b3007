// kovatexman.h -- the 60 texture slots; a slot's index is also the GL texture name of its image.
#pragma once

constexpr int MAX_TEX_SLOTS = 60;
constexpr int KOVA_NAME_SIZE = 50;      // slot names, paths and kovaResDir, with the terminator
constexpr int KOVA_BASE_NAME_MAX = 20;  // longest base of a look-up name, before ".tga"

struct TEXTURE {
  unsigned int texId;
  char texName[KOVA_NAME_SIZE];
  int texLoaded;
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
