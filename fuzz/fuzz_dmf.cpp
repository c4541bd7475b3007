// fuzz_dmf.cpp -- feeds arbitrary bytes to the map reader, then triangulates, scales and frees.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzzfolder.h"
#include "level/dmf.h"

// Stands in for the level's texture loader: ids depend on the name, as real ones do.
static unsigned FuzzTexture(dmf_layer_t* layer) {
  if (!layer->texture) __builtin_trap();
  return static_cast<unsigned>(std::strlen(layer->texture) % 60);
}

static void FuzzProgress(unsigned stage, unsigned progress) {
  if (stage < DMF_LOAD_STAGE_HEADER || stage > DMF_LOAD_STAGE_LIGHTS || progress > 99) __builtin_trap();
}

// Every list a successful read leaves must be walkable without leaving its bounds.
static void CheckMap(const dmf_file_t& df) {
  for (unsigned o = 0; o < df.numObjects; ++o) {
    const dmf_object_t& obj = df.objectList[o];
    for (unsigned p = 0; p < obj.numPolygons; ++p) {
      const dmf_polygon_t& poly = obj.polygons[p];
      if (poly.materialIndex >= df.numMaterials) __builtin_trap();
      const dmf_material_t& mat = df.materialList[poly.materialIndex];
      if (mat.numLayers > 4) __builtin_trap();
      for (unsigned c = 0; c < poly.numVertices; ++c) {
        if (poly.indices[c] >= obj.numVertices) __builtin_trap();
        volatile float x = obj.vertices[poly.indices[c]].x;
        (void)x;
        for (unsigned k = 0; k < mat.numLayers; ++k)
          if (mat.layers[k].type != DMF_LAYER_TYPE_UNUSED) {
            volatile float u = poly.texcoords[k][c].x;
            (void)u;
          }
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzEnterScratchFolder("dmf");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const path = "maps/fuzz.dmf";
  if (!fuzzWriteInput(path, data, size)) return 0;

  dmf_file_t df;
  std::memset(&df, 0x5a, sizeof df);  // the reader must clear whatever it is given
  unsigned err = ReadDMF(&df, path, FuzzProgress, FuzzTexture);
  if (err != DMF_NO_ERROR) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&df);
    for (size_t i = 0; i < sizeof df; ++i)
      if (bytes[i]) __builtin_trap();
    FreeDMF(&df);
    return 0;
  }
  CheckMap(df);
  TriangulateDMF(&df);
  for (unsigned o = 0; o < df.numObjects; ++o)
    for (unsigned p = 0; p < df.objectList[o].numPolygons; ++p)
      if (df.objectList[o].polygons[p].numVertices != 3) __builtin_trap();
  CheckMap(df);
  ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, -1.0f);
  FreeDMF(&df);
  FreeDMF(&df);
  return 0;
}
