// dmf.cpp -- reads DeleD map files into map records, triangulates and scales them, releases them.
#include "level/dmf.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/kovaalloc.h"
#include "core/kovafile.h"
#include "core/kovanumber.h"

/*
==============================================================================

TOKENIZER

The whole file is held in memory; fields end at ',' or ';', line feeds and tabs vanish
(and the carriage return of a CR LF pair with them), everything else belongs to the field.

==============================================================================
*/

struct dmf_stream_t {
  // pos and end point into the file buffer held by ReadDMF, so a stream must not outlive it. pos
  // is the first byte not yet consumed, end is one past the last.
  const char* pos;
  const char* end;
  bool ranIntoEnd;  // the previous field ended at the end of the file: no field is left
  bool tooLong;     // a field ran past the cut limit: the map is refused
  char token[DMF_MAX_TOKEN_SIZE];
};

// CH_TEXT has to stay 0: charClass starts zeroed, and each byte that InitCharClasses does not mark
// counts as text.
enum { CH_TEXT = 0, CH_SEPARATOR, CH_DROPPED, CH_RETURN };
static unsigned char charClass[256];

// The comma's entry doubles as the sign that the table is filled, so later maps return at once.
// ReadDMF calls this before the first field is read; without it separators would be taken for
// text.
static void InitCharClasses() {
  if (charClass[static_cast<unsigned char>(',')] == CH_SEPARATOR) return;
  charClass[static_cast<unsigned char>(',')] = CH_SEPARATOR;
  charClass[static_cast<unsigned char>(';')] = CH_SEPARATOR;
  charClass[static_cast<unsigned char>('\n')] = CH_DROPPED;
  charClass[static_cast<unsigned char>('\t')] = CH_DROPPED;
  charClass[static_cast<unsigned char>('\r')] = CH_RETURN;
}

// Reads the next field into buffer (DMF_MAX_TOKEN_SIZE bytes); 0 with buffer empty when
// the file has no field left or the field is too long (tooLong tells which).
static int GetToken(dmf_stream_t* fp, char* buffer) {
  // An empty field still returns 1: "a,,b" gives "a", "" and "b". The end of the file closes a
  // field just as a separator does, so "a;b" holds two fields and "a;" also holds two, the second
  // one empty.
  buffer[0] = '\0';
  if (fp->ranIntoEnd) return 0;
  const char* p = fp->pos;
  const char* end = fp->end;
  int length = 0;
  for (;;) {
    if (p == end) {
      fp->ranIntoEnd = true;
      break;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    unsigned char kind = charClass[c];
    // A carriage return is text unless a line feed follows it. The p + 1 == end test comes first
    // so that p[1] is not read beyond the buffer.
    if (kind == CH_TEXT || (kind == CH_RETURN && (p + 1 == end || p[1] != '\n'))) {
      // One byte is kept for the terminating zero: a field of exactly DMF_MAX_TOKEN_SIZE - 1
      // characters still passes, and only one more text byte is refused.
      if (length == DMF_MAX_TOKEN_SIZE - 1) {
        // Reading on would shift every later field into the wrong place.
        fp->tooLong = true;
        // Set as well so that later calls return 0 and FieldsLeft gives 0; otherwise reading could
        // resume in the middle of the refused field.
        fp->ranIntoEnd = true;
        buffer[0] = '\0';
        return 0;
      }
      buffer[length++] = static_cast<char>(c);
      ++p;
      continue;
    }
    ++p;
    // A dropped byte does not end the field: "ab", a line feed and "cd" join into "abcd".
    if (kind == CH_SEPARATOR) break;
  }
  fp->pos = p;
  buffer[length] = '\0';
  return 1;
}

// Every field but the one the end of the file yields takes at least one byte, so this bounds
// the fields still to come; no count can make the reader allocate past it.
static size_t FieldsLeft(const dmf_stream_t* fp) {
  if (fp->ranIntoEnd) return 0;
  // The + 1 stands for the field that the end of the file closes. This is an upper bound and not a
  // count: with the 3 bytes "a,b" left it gives 4, though 2 fields follow.
  return static_cast<size_t>(fp->end - fp->pos) + 1;
}

// How many entries of at least fieldsPerEntry fields each may still follow.
static unsigned EntriesLeft(const dmf_stream_t* fp, unsigned count, size_t fieldsPerEntry) {
  // The + 1 keeps a count the file can really hold from being cut. With 20 bytes left and 3 fields
  // per entry the limit is 21 / 3 + 1 = 8, so a claimed 1000000 allocates 8 entries. Callers size
  // their arrays with the result but loop up to the claimed count, and return DMF_TOKEN_ERROR when
  // they reach the limit.
  size_t most = FieldsLeft(fp) / fieldsPerEntry + 1;
  return count < most ? count : static_cast<unsigned>(most);
}

/*
==============================================================================

FIELD CONVERSION

==============================================================================
*/

// A token's number; text without one reads as 0 (kovanumber gives the grammar).
static int TokenToInt(const char* text) {
  int value = 0;
  kovaParseInt(text, &value);
  return value;
}

// A token's number, text without one reading as 0; false for a number too large to be finite.
static bool TokenToFloat(const char* text, float* out) {
  float value = 0.0f;
  kovaParseReal(text, &value);
  *out = std::isfinite(value) ? value : 0.0f;
  return std::isfinite(value);
}

// The error of a field that could not be read: the end of the file, or one too long.
static unsigned MissingField(const dmf_stream_t* fp) { return fp->tooLong ? DMF_FIELD_ERROR : DMF_TOKEN_ERROR; }

// Leaves out alone when there is no field to read. The readers share fp->token, so a token has to
// be used before the next read replaces it.
static unsigned ReadInt(dmf_stream_t* fp, int* out) {
  if (!GetToken(fp, fp->token)) return MissingField(fp);
  *out = TokenToInt(fp->token);
  return DMF_NO_ERROR;
}

// A negative number wraps to a very large one. Callers reading a size this way need a limit
// afterwards, either a comparison or EntriesLeft.
static unsigned ReadUnsigned(dmf_stream_t* fp, unsigned* out) {
  int value = 0;
  unsigned err = ReadInt(fp, &value);
  *out = static_cast<unsigned>(value);
  return err;
}

// Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
static unsigned ReadByte(dmf_stream_t* fp, uint8_t* out) {
  int value = 0;
  unsigned err = ReadInt(fp, &value);
  *out = static_cast<uint8_t>(value & 0xff);
  return err;
}

static unsigned ReadFloat(dmf_stream_t* fp, float* out) {
  if (!GetToken(fp, fp->token)) return MissingField(fp);
  return TokenToFloat(fp->token, out) ? DMF_NO_ERROR : DMF_NUMBER_ERROR;
}

// Stops at the first failure with the earlier values already stored. Callers pass the address of
// an x member, so the coordinates must lie next to each other in the record.
static unsigned ReadFloats(dmf_stream_t* fp, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned err = ReadFloat(fp, &out[i]);
    if (err) return err;
  }
  return DMF_NO_ERROR;
}

static char* CopyString(const char* text) {
  size_t size = std::strlen(text) + 1;
  char* copy = kovaNewArray<char>(size);
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

// The token buffer is reused by the next field, so text that is kept needs an allocation of its
// own. Once stored in the map it is released with the map, also when a later field fails.
static unsigned ReadString(dmf_stream_t* fp, char** out) {
  if (!GetToken(fp, fp->token)) return MissingField(fp);
  *out = CopyString(fp->token);
  return *out ? DMF_NO_ERROR : DMF_MEMORY_ERROR;
}

// A section or list count; negative counts are a format error.
static unsigned ReadCount(dmf_stream_t* fp, unsigned* out) {
  int value = 0;
  unsigned err = ReadInt(fp, &value);
  if (err) return err;
  if (value < 0) return DMF_FORMAT_ERROR;
  *out = static_cast<unsigned>(value);
  return DMF_NO_ERROR;
}

// Zeroed array of count entries; a count of 0 gives null and success.
template <typename T>
static bool AllocArray(T** out, size_t count) {
  *out = nullptr;
  // The zeroing matters as much as the memory: the release functions depend on null pointers and
  // zero counts in entries that were never read.
  if (count == 0) return true;
  *out = kovaNewArray<T>(count);
  return *out != nullptr;
}

// Counts finished entries, so the value goes from 0 to 99 at most; i = 1 of 3 reports 33. The
// product is taken in 64 bits because i * 100 no longer fits 32 bits from i = 42949673 on. count
// must not be 0, which holds because the calls stand inside loops over count.
static void ReportProgress(dmf_progress_callback_t callback, unsigned stage, unsigned i, unsigned count) {
  if (callback) callback(stage, static_cast<unsigned>(static_cast<uint64_t>(i) * 100 / count));
}

// Decides whether a polygon has texture coordinates for layer k. Loading, triangulating and
// scaling all ask here, so they agree on it. A layer number beyond the material's own layers
// counts as unused.
static bool LayerUsed(const dmf_material_t* mat, unsigned k) {
  return k < mat->numLayers && mat->layers && mat->layers[k].type != DMF_LAYER_TYPE_UNUSED;
}

/*
==============================================================================

RELEASE

==============================================================================
*/

static void FreeMaterial(dmf_material_t* mat) {
  // Works on a partly read or empty entry too, as its pointers are still null. Clearing the record
  // at the end makes a second release harmless.
  delete[] mat->name;
  delete[] mat->category;
  if (mat->layers)
    for (unsigned i = 0; i < mat->numLayers; ++i) delete[] mat->layers[i].texture;
  delete[] mat->layers;
  std::memset(mat, 0, sizeof *mat);
}

// Unused layer positions hold null, so every entry can simply be freed.
static void FreePolygon(dmf_file_t*, dmf_polygon_t* poly) {
  for (unsigned k = 0; k < DMF_MAX_LAYERS; ++k) delete[] poly->texcoords[k];
  delete[] poly->indices;
  std::memset(poly, 0, sizeof *poly);
}

// The polygons are released before the array that holds them, because their own arrays can be
// reached only through it.
static void FreeObject(dmf_file_t* df, dmf_object_t* obj) {
  if (obj->polygons)
    for (unsigned i = 0; i < obj->numPolygons; ++i) FreePolygon(df, &obj->polygons[i]);
  delete[] obj->name;
  delete[] obj->tag;
  delete[] obj->polygons;
  delete[] obj->vertices;
  std::memset(obj, 0, sizeof *obj);
}

static void FreeLight(dmf_light_t* light) {
  delete[] light->name;
  std::memset(light, 0, sizeof *light);
}

// Releases what the map owns and zeroes the record, so a repeated call does nothing; the record
// itself stays with the caller. The counts must not exceed the entries allocated, which is why the
// loaders store the limited room and not the count the file claims.
unsigned FreeDMF(dmf_file_t* df) {
  if (!df) return DMF_NO_ERROR;
  if (df->objectList)
    for (unsigned i = 0; i < df->numObjects; ++i) FreeObject(df, &df->objectList[i]);
  if (df->materialList)
    for (unsigned i = 0; i < df->numMaterials; ++i) FreeMaterial(&df->materialList[i]);
  if (df->lightList)
    for (unsigned i = 0; i < df->numLights; ++i) FreeLight(&df->lightList[i]);
  delete[] df->objectList;
  delete[] df->materialList;
  delete[] df->lightList;
  delete[] df->mapName;
  std::memset(df, 0, sizeof *df);
  return DMF_NO_ERROR;
}

/*
==============================================================================

SECTIONS

==============================================================================
*/

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One colour byte from two characters; a pair that does not start with a hex digit is 0.
static uint8_t HexPair(const char* text, size_t length, size_t at) {
  if (at >= length || HexDigit(text[at]) < 0) return 0;
  // A digit without a second one keeps its own value: "7g" gives 7, while "ff" gives 15 * 16 + 15
  // = 255.
  int value = HexDigit(text[at]);
  if (at + 1 < length && HexDigit(text[at + 1]) >= 0) value = value * 16 + HexDigit(text[at + 1]);
  return static_cast<uint8_t>(value);
}

// Takes five fields in order: signature, version, map name, ambient colour and shadow opacity.
// Signature and version are searched for inside their fields, so other text around them is
// accepted.
static unsigned LoadHeader(dmf_stream_t* fp, dmf_file_t* df, dmf_progress_callback_t callback) {
  if (callback) callback(DMF_LOAD_STAGE_HEADER, 0);
  if (!GetToken(fp, fp->token)) return MissingField(fp);
  if (!std::strstr(fp->token, "DeleD Map File")) return DMF_FORMAT_ERROR;

  if (!GetToken(fp, fp->token)) return MissingField(fp);
  if (std::strstr(fp->token, "Version 0.91"))
    df->version = DMF_VERSION_0_9_1;
  else if (std::strstr(fp->token, "Version 1.0"))
    df->version = DMF_VERSION_1_0;
  else if (std::strstr(fp->token, "Version 1.1"))
    df->version = DMF_VERSION_1_1;
  else
    return DMF_VERSION_ERROR;

  unsigned err = ReadString(fp, &df->mapName);
  if (err) return err;

  if (!GetToken(fp, fp->token)) return MissingField(fp);
  size_t length = std::strlen(fp->token);
  // Alpha comes first: "80ffcc99" gives a = 128, r = 255, g = 204 and b = 153. A shorter text
  // leaves the missing parts 0, so "80ff" sets only a and r.
  df->ambientLight.a = HexPair(fp->token, length, 0);
  df->ambientLight.r = HexPair(fp->token, length, 2);
  df->ambientLight.g = HexPair(fp->token, length, 4);
  df->ambientLight.b = HexPair(fp->token, length, 6);

  return ReadUnsigned(fp, &df->shadowOpacity);
}

// A layer is either one empty field (unused) or type, texture name and blend operation.
static unsigned LoadLayer(dmf_stream_t* fp, dmf_layer_t* layer, dmf_texture_callback_t tcallback) {
  layer->type = DMF_LAYER_TYPE_UNUSED;
  layer->texture = nullptr;
  layer->blendop = 0;
  layer->textureIndex = 0;
  if (!GetToken(fp, fp->token)) return MissingField(fp);
  if (fp->token[0] == '\0') return DMF_NO_ERROR;
  // Converted now because ReadString overwrites the token.
  int type = TokenToInt(fp->token);
  unsigned err = ReadString(fp, &layer->texture);
  if (!err) err = ReadInt(fp, &layer->blendop);
  if (err) return err;
  // Stored only after the other fields were read, so a layer that fails halfway still counts as
  // unused. Its texture name is released all the same, since FreeMaterial goes by numLayers and
  // not by type.
  layer->type = type;
  // Called last so that the callback finds type, texture and blendop in place. Without a callback
  // textureIndex stays 0.
  if (tcallback) layer->textureIndex = tcallback(layer);
  return DMF_NO_ERROR;
}

static unsigned LoadMaterial(dmf_stream_t* fp, dmf_material_t* mat, unsigned count,
                             dmf_texture_callback_t tcallback) {
  int id;
  unsigned err = ReadInt(fp, &id);
  if (err) return err;
  // LoadMaterials uses the id as an index into an array of count entries, so it has to lie below
  // count.
  if (id < 0 || static_cast<unsigned>(id) >= count) return DMF_FORMAT_ERROR;
  mat->id = static_cast<unsigned>(id);
  if ((err = ReadString(fp, &mat->name)) || (err = ReadString(fp, &mat->category))) return err;
  if (!GetToken(fp, fp->token)) return MissingField(fp);  // reserved: skipped
  mat->reserved = 0;
  unsigned layers;
  if ((err = ReadUnsigned(fp, &layers))) return err;
  // Also catches a negative count, which ReadUnsigned has turned into a very large number.
  if (layers > DMF_MAX_LAYERS) return DMF_FORMAT_ERROR;
  if (!AllocArray(&mat->layers, layers)) return DMF_MEMORY_ERROR;
  // Set before the layers are read, so that when one fails FreeMaterial still reaches the texture
  // names of those before it.
  mat->numLayers = layers;
  for (unsigned k = 0; k < layers; ++k)
    if ((err = LoadLayer(fp, &mat->layers[k], tcallback))) return err;
  return DMF_NO_ERROR;
}

// Entries are read in file order into materialList, then moved to the places their ids name;
// of two entries with the same id the later one stays.
static unsigned LoadMaterials(dmf_stream_t* fp, dmf_file_t* df, dmf_progress_callback_t callback,
                              dmf_texture_callback_t tcallback) {
  unsigned count;
  unsigned err = ReadCount(fp, &count);
  if (err) return err;
  // Five fields are the least a material takes: id, name, category, the skipped one and a layer
  // count of 0.
  unsigned room = EntriesLeft(fp, count, 5);
  if (!AllocArray(&df->materialList, room)) return DMF_MEMORY_ERROR;
  df->numMaterials = room;
  for (unsigned i = 0; i < count; ++i) {
    ReportProgress(callback, DMF_LOAD_STAGE_MATERIALS, i, count);
    // room is below count only when the bytes left cannot hold count entries, so getting here
    // means the file is too short.
    if (i >= room) return DMF_TOKEN_ERROR;
    if ((err = LoadMaterial(fp, &df->materialList[i], count, tcallback))) return err;
  }

  dmf_material_t* byId;
  // count entries have been read by now, so this size is bounded by the file as well. On failure
  // materialList still belongs to df, and ReadDMF releases it.
  if (!AllocArray(&byId, count)) return DMF_MEMORY_ERROR;
  for (unsigned i = 0; i < count; ++i) {
    dmf_material_t* slot = &byId[df->materialList[i].id];
    // Releases an earlier entry with the same id; on an empty slot it does nothing. The copy that
    // follows hands the pointers over to byId.
    FreeMaterial(slot);
    *slot = df->materialList[i];
  }
  // Only the array goes. Its names and layers now belong to byId, and releasing them here would
  // free them twice. An id that no entry used leaves a zeroed material without layers.
  delete[] df->materialList;
  df->materialList = byId;
  df->numMaterials = count;
  return DMF_NO_ERROR;
}

// Reads the corner count, the material, the vertex indices and then one block of coordinate pairs
// for each used layer. The material decides which blocks exist, so materials must be loaded before
// objects. With 4 corners and 2 used layers that makes 2 + 4 + 2 * 4 * 2 = 22 fields.
static unsigned LoadPolygon(dmf_stream_t* fp, const dmf_file_t* df, const dmf_object_t* obj,
                            dmf_polygon_t* poly) {
  unsigned corners;
  int material;
  unsigned err = ReadUnsigned(fp, &corners);
  if (!err) err = ReadInt(fp, &material);
  if (err) return err;
  if (material < 0 || static_cast<unsigned>(material) >= df->numMaterials) return DMF_FORMAT_ERROR;
  poly->materialIndex = static_cast<unsigned>(material);
  const dmf_material_t* mat = &df->materialList[material];

  unsigned room = EntriesLeft(fp, corners, 1);
  if (!AllocArray(&poly->indices, room)) return DMF_MEMORY_ERROR;
  // Unused layers keep a null pointer, which the later loops take as having no coordinates to
  // read, copy or scale.
  for (unsigned k = 0; k < DMF_MAX_LAYERS; ++k)
    if (LayerUsed(mat, k) && !AllocArray(&poly->texcoords[k], room)) return DMF_MEMORY_ERROR;
  poly->numVertices = room;

  for (unsigned c = 0; c < corners; ++c) {
    if (c >= room) return DMF_TOKEN_ERROR;
    if ((err = ReadUnsigned(fp, &poly->indices[c]))) return err;
  }
  for (unsigned k = 0; k < DMF_MAX_LAYERS; ++k) {
    if (!poly->texcoords[k]) continue;
    // The coordinates come layer by layer, with all corners of one before the next. Running up to
    // corners stays inside the arrays because the index loop above fails when room is smaller.
    for (unsigned c = 0; c < corners; ++c)
      if ((err = ReadFloats(fp, &poly->texcoords[k][c].x, 2))) return err;
  }
  // After this check the indices fit obj->vertices. It needs the final numVertices, so the
  // vertices have to be read before the polygons.
  for (unsigned c = 0; c < corners; ++c)
    if (poly->indices[c] >= obj->numVertices) return DMF_FORMAT_ERROR;
  return DMF_NO_ERROR;
}

// Reads eight descriptive fields, then the vertices, then the polygons. Each array gets its count
// right after its allocation, so a failure at any point leaves an object that FreeObject can
// release.
static unsigned LoadObject(dmf_stream_t* fp, dmf_file_t* df, dmf_object_t* obj) {
  unsigned err;
  if ((err = ReadString(fp, &obj->name)) || (err = ReadInt(fp, &obj->id)) || (err = ReadInt(fp, &obj->type)) ||
      (err = ReadInt(fp, &obj->visible)) || (err = ReadInt(fp, &obj->snap)) || (err = ReadInt(fp, &obj->group)) ||
      (err = ReadInt(fp, &obj->auto_uv)) || (err = ReadString(fp, &obj->tag)))
    return err;

  unsigned vertices;
  if ((err = ReadUnsigned(fp, &vertices))) return err;
  unsigned room = EntriesLeft(fp, vertices, 3);
  if (!AllocArray(&obj->vertices, room)) return DMF_MEMORY_ERROR;
  obj->numVertices = room;
  for (unsigned i = 0; i < vertices; ++i) {
    if (i >= room) return DMF_TOKEN_ERROR;
    if ((err = ReadFloats(fp, &obj->vertices[i].x, 3))) return err;
  }

  unsigned polygons;
  if ((err = ReadUnsigned(fp, &polygons))) return err;
  // A polygon takes at least two fields, its corner count and its material.
  room = EntriesLeft(fp, polygons, 2);
  if (!AllocArray(&obj->polygons, room)) return DMF_MEMORY_ERROR;
  obj->numPolygons = room;
  for (unsigned i = 0; i < polygons; ++i) {
    if (i >= room) return DMF_TOKEN_ERROR;
    if ((err = LoadPolygon(fp, df, obj, &obj->polygons[i]))) return err;
  }
  return DMF_NO_ERROR;
}

static unsigned LoadObjects(dmf_stream_t* fp, dmf_file_t* df, dmf_progress_callback_t callback) {
  unsigned count;
  unsigned err = ReadCount(fp, &count);
  if (err) return err;
  // Ten fields are the least an object takes: eight before the vertices, the vertex count and the
  // polygon count.
  unsigned room = EntriesLeft(fp, count, 10);
  if (!AllocArray(&df->objectList, room)) return DMF_MEMORY_ERROR;
  df->numObjects = room;
  for (unsigned i = 0; i < count; ++i) {
    ReportProgress(callback, DMF_LOAD_STAGE_OBJECTS, i, count);
    if (i >= room) return DMF_TOKEN_ERROR;
    if ((err = LoadObject(fp, df, &df->objectList[i]))) return err;
  }
  return DMF_NO_ERROR;
}

// The type selects optional blocks, read in fixed order before the common fields: a point light
// has 4 extra fields, a directional one 3, and a spot 4 + 3 + 3 = 10. Members of a block that is
// not read stay 0 from the allocation.
static unsigned LoadLight(dmf_stream_t* fp, dmf_light_t* light) {
  int type;
  unsigned err = ReadInt(fp, &type);
  if (err) return err;
  light->type = static_cast<unsigned>(type);
  if (light->type == DMF_LIGHT_TYPE_POINT || light->type == DMF_LIGHT_TYPE_SPOT) {
    if ((err = ReadFloat(fp, &light->constant)) || (err = ReadFloat(fp, &light->linear)) ||
        (err = ReadFloat(fp, &light->quadratic)) || (err = ReadInt(fp, &light->range)))
      return err;
  }
  if (light->type == DMF_LIGHT_TYPE_DIRECTIONAL || light->type == DMF_LIGHT_TYPE_SPOT) {
    if ((err = ReadFloats(fp, light->direction, 3))) return err;
  }
  if (light->type == DMF_LIGHT_TYPE_SPOT) {
    if ((err = ReadInt(fp, &light->umbra)) || (err = ReadInt(fp, &light->penumbra)) ||
        (err = ReadInt(fp, &light->falloff)))
      return err;
  }
  if ((err = ReadFloats(fp, light->center, 3)) || (err = ReadInt(fp, &light->flash)) ||
      (err = ReadInt(fp, &light->active)))
    return err;
  for (int i = 0; i < 3; ++i)
    if ((err = ReadByte(fp, &light->diffuse[i]))) return err;
  for (int i = 0; i < 3; ++i)
    if ((err = ReadByte(fp, &light->specular[i]))) return err;
  if ((err = ReadByte(fp, &light->intensity)) || (err = ReadUnsigned(fp, &light->id))) return err;
  return ReadString(fp, &light->name);
}

static unsigned LoadLights(dmf_stream_t* fp, dmf_file_t* df, dmf_progress_callback_t callback) {
  unsigned count;
  unsigned err = ReadCount(fp, &count);
  if (err) return err;
  // Fifteen fields make a light without optional blocks: type, centre (3), flash, active, diffuse
  // (3), specular (3), intensity, id and name.
  unsigned room = EntriesLeft(fp, count, 15);
  if (!AllocArray(&df->lightList, room)) return DMF_MEMORY_ERROR;
  df->numLights = room;
  for (unsigned i = 0; i < count; ++i) {
    ReportProgress(callback, DMF_LOAD_STAGE_LIGHTS, i, count);
    if (i >= room) return DMF_TOKEN_ERROR;
    if ((err = LoadLight(fp, &df->lightList[i]))) return err;
  }
  return DMF_NO_ERROR;
}

// Fills df with a whole map, or returns an error and leaves a non-null df zeroed. df is cleared
// without being released, so a map it still holds must go through FreeDMF first. What df holds
// afterwards are copies; the file buffer ends with this call.
unsigned ReadDMF(dmf_file_t* df, const char* filename, dmf_progress_callback_t pcallback,
                 dmf_texture_callback_t tcallback) {
  if (!df) return DMF_FILE_ERROR;
  std::memset(df, 0, sizeof *df);
  if (!filename) return DMF_FILE_ERROR;
  InitCharClasses();

  // Read whole, in binary: line ends are the tokenizer's business.
  std::vector<unsigned char> data;
  if (kovaReadDataFile(filename, KovaFileKind::Map, &data) != KOVA_READ_OK) return DMF_FILE_ERROR;
  dmf_stream_t stream;
  dmf_stream_t* fp = &stream;
  fp->pos = reinterpret_cast<const char*>(data.data());
  fp->end = fp->pos + data.size();
  fp->ranIntoEnd = false;
  fp->tooLong = false;

  // The sections follow each other without markers, so each must consume exactly its own fields or
  // the next one starts in the wrong place. After the first error the remaining sections are not
  // read.
  unsigned err = LoadHeader(fp, df, pcallback);
  if (!err) err = LoadMaterials(fp, df, pcallback, tcallback);
  if (!err) err = LoadObjects(fp, df, pcallback);
  if (!err) err = LoadLights(fp, df, pcallback);
  if (err) FreeDMF(df);
  return err;
}

// Returns string literals, so the result is never null and must not be freed. The 2047 in the
// DMF_FIELD_ERROR text has to match DMF_MAX_TOKEN_SIZE - 1.
const char* DMFErrorText(unsigned code) {
  switch (code) {
    case DMF_NO_ERROR: return "no error";
    case DMF_MEMORY_ERROR: return "out of memory";
    case DMF_FILE_ERROR: return "the file cannot be opened or is refused";
    case DMF_TOKEN_ERROR: return "the file ends before the map does (cut short?)";
    case DMF_VERSION_ERROR: return "the version is not DeleD 0.91, 1.0 or 1.1";
    case DMF_FORMAT_ERROR: return "not a DeleD map, or a section count is negative or out of range";
    case DMF_UNSUPPORTED_ERROR: return "a feature the reader does not support";
    case DMF_NUMBER_ERROR: return "a number is too large to be finite";
    case DMF_FIELD_ERROR: return "a field is longer than 2047 characters";
    default: return "refused";
  }
}

/*
==============================================================================

TRIANGULATION AND SCALING

==============================================================================
*/

static const dmf_material_t* PolygonMaterial(const dmf_file_t* df, const dmf_polygon_t* poly) {
  // Callers take null as a polygon without texture layers.
  if (!df->materialList || poly->materialIndex >= df->numMaterials) return nullptr;
  return &df->materialList[poly->materialIndex];
}

// Triangle of corners a, b, c of poly into tri; false when an allocation failed.
static bool MakeTriangle(const dmf_material_t* mat, const dmf_polygon_t* poly, unsigned a, unsigned b, unsigned c,
                         dmf_polygon_t* tri) {
  // a, b and c are positions in the polygon's corner list, not vertex numbers; indices and
  // coordinates are both looked up through them. After a failure tri may be partly filled, and the
  // caller has to free it.
  const unsigned corners[3] = {a, b, c};
  tri->numVertices = 3;
  tri->materialIndex = poly->materialIndex;
  if (!AllocArray(&tri->indices, 3)) return false;
  for (int i = 0; i < 3; ++i) tri->indices[i] = poly->indices[corners[i]];
  for (unsigned k = 0; k < DMF_MAX_LAYERS; ++k) {
    if (!mat || !LayerUsed(mat, k) || !poly->texcoords[k]) continue;
    if (!AllocArray(&tri->texcoords[k], 3)) return false;
    for (int i = 0; i < 3; ++i) tri->texcoords[k][i] = poly->texcoords[k][corners[i]];
  }
  return true;
}

// Replaces the object's polygons with triangles. The old ones are kept until the new list is
// complete, so running out of memory leaves the object as it was.
static unsigned TriangulateObject(dmf_file_t* df, dmf_object_t* obj) {
  size_t triangles = 0;
  // n corners give n - 2 triangles, so a square and a pentagon make 2 + 3 = 5. The loop below must
  // skip polygons by the same test, or it would write past the list.
  for (unsigned i = 0; i < obj->numPolygons; ++i)
    if (obj->polygons[i].numVertices >= 3 && obj->polygons[i].indices) triangles += obj->polygons[i].numVertices - 2;

  dmf_polygon_t* list;
  // numPolygons is unsigned, so a larger total could not be stored in it.
  if (triangles > UINT_MAX || !AllocArray(&list, triangles)) return DMF_MEMORY_ERROR;
  size_t next = 0;
  for (unsigned i = 0; i < obj->numPolygons; ++i) {
    const dmf_polygon_t* poly = &obj->polygons[i];
    if (poly->numVertices < 3 || !poly->indices) continue;
    const dmf_material_t* mat = PolygonMaterial(df, poly);
    // Every triangle starts at corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (unsigned j = 0; j + 2 < poly->numVertices; ++j) {
      if (MakeTriangle(mat, poly, 0, j + 1, j + 2, &list[next++])) continue;
      // next already counts the triangle that failed, so its partial arrays are freed along with
      // the finished ones.
      for (size_t t = 0; t < next; ++t) FreePolygon(df, &list[t]);
      delete[] list;
      return DMF_MEMORY_ERROR;
    }
  }

  for (unsigned i = 0; i < obj->numPolygons; ++i) FreePolygon(df, &obj->polygons[i]);
  delete[] obj->polygons;
  obj->polygons = list;
  obj->numPolygons = static_cast<unsigned>(triangles);
  return DMF_NO_ERROR;
}

// Stops at the first object that fails: those before it are already triangles, that one and the
// rest keep their polygons. A second run is harmless, since a triangle gives one triangle again.
unsigned TriangulateDMF(dmf_file_t* df) {
  if (!df || !df->objectList) return DMF_NO_ERROR;
  for (unsigned i = 0; i < df->numObjects; ++i) {
    unsigned err = TriangulateObject(df, &df->objectList[i]);
    if (err) return err;
  }
  return DMF_NO_ERROR;
}

// Multiplies in place, so calls add up: scaling by 2 and then by 3 gives 6. It works on polygons
// of any corner count, before or after TriangulateDMF.
unsigned ScaleDMF(dmf_file_t* df, float x, float y, float z, float u, float v) {
  if (!df) return DMF_NO_ERROR;
  for (unsigned i = 0; df->objectList && i < df->numObjects; ++i) {
    dmf_object_t* obj = &df->objectList[i];
    // Goes through the vertex list and not through the polygons' indices, so a vertex shared by
    // several polygons is multiplied once.
    for (unsigned n = 0; obj->vertices && n < obj->numVertices; ++n) {
      obj->vertices[n].x *= x;
      obj->vertices[n].y *= y;
      obj->vertices[n].z *= z;
    }
    for (unsigned p = 0; obj->polygons && p < obj->numPolygons; ++p) {
      dmf_polygon_t* poly = &obj->polygons[p];
      const dmf_material_t* mat = PolygonMaterial(df, poly);
      for (unsigned k = 0; mat && k < DMF_MAX_LAYERS; ++k) {
        if (!LayerUsed(mat, k) || !poly->texcoords[k]) continue;
        // Each polygon owns its coordinate arrays, triangles made by MakeTriangle included, so no
        // pair is scaled twice.
        for (unsigned c = 0; c < poly->numVertices; ++c) {
          poly->texcoords[k][c].x *= u;
          poly->texcoords[k][c].y *= v;
        }
      }
    }
  }
  for (unsigned i = 0; df->lightList && i < df->numLights; ++i) {
    df->lightList[i].center[0] *= x;
    df->lightList[i].center[1] *= y;
    df->lightList[i].center[2] *= z;
  }
  return DMF_NO_ERROR;
}
