// dmf.h -- DeleD map files (DMF): the reader, its records, triangulation, scaling and release.
#pragma once

#include <cstdint>

// --- Result codes ---
constexpr unsigned DMF_NO_ERROR = 0;
constexpr unsigned DMF_MEMORY_ERROR = 1;
constexpr unsigned DMF_FILE_ERROR = 2;
constexpr unsigned DMF_TOKEN_ERROR = 3;
constexpr unsigned DMF_VERSION_ERROR = 4;
constexpr unsigned DMF_FORMAT_ERROR = 5;
constexpr unsigned DMF_UNSUPPORTED_ERROR = 6;
// Format errors of their own: a number too large to be finite, and a field longer than
// DMF_MAX_TOKEN_SIZE - 1 characters.
constexpr unsigned DMF_NUMBER_ERROR = 7;
constexpr unsigned DMF_FIELD_ERROR = 8;

// What a result code means, in words for a player or a modder.
const char* DMFErrorText(unsigned code);

// --- File versions ---
constexpr unsigned DMF_VERSION_0_9_1 = 1;
constexpr unsigned DMF_VERSION_1_0 = 2;
constexpr unsigned DMF_VERSION_1_1 = 3;

// --- Progress stages ---
constexpr unsigned DMF_LOAD_STAGE_HEADER = 1;
constexpr unsigned DMF_LOAD_STAGE_OBJECTS = 2;
constexpr unsigned DMF_LOAD_STAGE_MATERIALS = 3;
constexpr unsigned DMF_LOAD_STAGE_LIGHTS = 4;

// --- Light and layer types ---
constexpr unsigned DMF_LIGHT_TYPE_POINT = 1;
constexpr unsigned DMF_LIGHT_TYPE_DIRECTIONAL = 2;
constexpr unsigned DMF_LIGHT_TYPE_SPOT = 3;
constexpr int DMF_LAYER_TYPE_UNUSED = -1;

// A field holds at most DMF_MAX_TOKEN_SIZE - 1 characters; a longer one is DMF_FIELD_ERROR.
constexpr int DMF_MAX_TOKEN_SIZE = 2048;
// A polygon keeps texture coordinates for layer positions 0 to 3 only.
constexpr unsigned DMF_MAX_LAYERS = 4;

// --- Records: strings and arrays are owned by the record holding them ---
struct dmf_rgba_t {
  uint8_t r, g, b, a;
};

struct dmf_vector2_t {
  float x, y;
};

struct dmf_vector3_t {
  float x, y, z;
};

struct dmf_layer_t {
  int type;  // DMF_LAYER_TYPE_UNUSED for an empty layer
  int blendop;
  char* texture;  // as written in the map; null for an empty layer
  unsigned textureIndex;
};

struct dmf_material_t {
  char* name;
  char* category;
  unsigned id;
  unsigned reserved;  // always 0: the file's value is skipped
  unsigned numLayers;
  dmf_layer_t* layers;
};

struct dmf_polygon_t {
  unsigned numVertices;
  unsigned materialIndex;
  unsigned* indices;
  dmf_vector2_t* texcoords[DMF_MAX_LAYERS];  // one per corner for used layers, else null
};

struct dmf_object_t {
  char* name;
  char* tag;
  int id;
  int group;
  int type;
  int snap;
  int auto_uv;
  int visible;
  unsigned numPolygons;
  unsigned numVertices;
  dmf_polygon_t* polygons;
  dmf_vector3_t* vertices;
};

struct dmf_light_t {
  char* name;
  uint8_t intensity;
  uint8_t specular[3];
  uint8_t diffuse[3];
  unsigned id;
  unsigned type;
  int umbra, penumbra, falloff, active, flash, range;
  float center[3];
  float quadratic, linear, constant;
  float direction[3];
};

struct dmf_file_t {
  char* mapName;
  unsigned glDisplayList;  // set by the level setup, not by the reader
  unsigned numLights;
  unsigned numMaterials;
  unsigned numObjects;
  unsigned shadowOpacity;
  unsigned version;
  dmf_rgba_t ambientLight;
  dmf_material_t* materialList;  // indexed by material id
  dmf_object_t* objectList;
  dmf_light_t* lightList;
};

// Told which section is being read and how far (0 to 99 percent).
typedef void (*dmf_progress_callback_t)(unsigned stage, unsigned progress);
// Turns a used layer's texture name into a texture id, stored in the layer.
typedef unsigned (*dmf_texture_callback_t)(dmf_layer_t* layer);

// --- Reading and release ---
// Reads filename into df. On any error df is left all zero with nothing allocated. Beyond
// the file's own syntax, a material id outside 0..count-1, a material of more than four
// layers and a polygon whose material or vertex indices are out of range are format errors;
// a map the data folder's rules refuse (see kovaReadDataFile) is DMF_FILE_ERROR.
unsigned ReadDMF(dmf_file_t* df, const char* filename, dmf_progress_callback_t pcallback,
                 dmf_texture_callback_t tcallback);
// Releases everything df owns and zeroes it; safe on a full, a partial or an all-zero record.
unsigned FreeDMF(dmf_file_t* df);

// --- Preparation for drawing ---
// Replaces every polygon by a fan of triangles around its corner 0, keeping the winding and
// the coordinates of used layers; polygons of fewer than three corners are dropped.
// DMF_MEMORY_ERROR leaves the object being converted as it was.
unsigned TriangulateDMF(dmf_file_t* df);
// Multiplies vertex positions and light centres by x, y, z and used layers' texture
// coordinates by u, v.
unsigned ScaleDMF(dmf_file_t* df, float x, float y, float z, float u, float v);
