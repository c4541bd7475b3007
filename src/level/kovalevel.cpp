// kovalevel.cpp -- compiles the level map into a light-mapped display list and a collision tree.
#include "level/kovalevel.h"

#include <GL/gl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "core/kovamatrix.h"
#include "core/kovatexman.h"
#include "extern/multitexture.h"

// The last texture slot id handed out to a map layer.
static int currentid = 0;

/*
==============================================================================

COMPILATION

==============================================================================
*/

// A corner of every triangle is emitted in this order, which reverses the editor's winding.
static const unsigned cornerOrder[3] = {0, 2, 1};

static bool LayerUsed(const dmf_material_t& mat, unsigned k) {
  return k < mat.numLayers && mat.layers && mat.layers[k].type != DMF_LAYER_TYPE_UNUSED;
}

static bool TextureBindable(unsigned id) { return id < static_cast<unsigned>(MAX_TEX_SLOTS); }

// The triangle's material and corners lie inside their lists.
static const dmf_material_t* TriangleMaterial(const dmf_file_t& dmf, const dmf_object_t& obj,
                                              const dmf_polygon_t& poly) {
  if (poly.numVertices < 3 || !poly.indices || !obj.vertices) return nullptr;
  if (!dmf.materialList || poly.materialIndex >= dmf.numMaterials) return nullptr;
  for (unsigned c = 0; c < 3; ++c)
    if (poly.indices[c] >= obj.numVertices) return nullptr;
  return &dmf.materialList[poly.materialIndex];
}

// What the list has set so far, so that a run of triangles of one material is one primitive
// and no state is set twice. Until a triangle sets a unit, it stays as the caller left it.
struct listState_t {
  bool inPrimitive;
  bool known0;       // unit 0 has been set by the list
  bool textured0;
  unsigned bound0;
  bool known1;       // unit 1 has been set by the list
  bool textured1;
  unsigned bound1;
  int activeUnit;    // 0, 1, or -1 before the list selected one
  bool blendSet;     // the list's own blend state is in force
};

static void EndPrimitive(listState_t* st) {
  if (!st->inPrimitive) return;
  glEnd();
  st->inPrimitive = false;
}

static void SelectUnit(listState_t* st, int unit) {
  if (st->activeUnit == unit) return;
  kova_glActiveTextureARB(unit == 0 ? GL_TEXTURE0_ARB : GL_TEXTURE1_ARB);
  st->activeUnit = unit;
}

// Enables and binds texture id on the active unit, or disables texturing there.
static void SetUnitTexture(bool textured, unsigned id) {
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

// Unit 0 carries the base texture; a triangle without one is drawn untextured.
static bool SetBaseTexture(listState_t* st, const dmf_material_t& mat, const dmf_polygon_t& poly) {
  bool hasCoords = LayerUsed(mat, 0) && poly.texcoords[0];
  bool textured = hasCoords && TextureBindable(mat.layers[0].textureIndex);
  unsigned id = textured ? mat.layers[0].textureIndex : 0;
  if (!st->known0 || st->textured0 != textured || (textured && st->bound0 != id)) {
    EndPrimitive(st);
    SelectUnit(st, 0);
    SetUnitTexture(textured, id);
    st->known0 = true;
    st->textured0 = textured;
    st->bound0 = id;
  }
  return hasCoords;
}

// The caller may leave blending on with any function (the frame's effects and fade veil set
// their own): the level is opaque, its colours replace what lies below, so it draws with
// blending off. The function (ONE, ZERO) stays set for what draws after the level.
static void SetBlend(listState_t* st) {
  if (st->blendSet) return;
  EndPrimitive(st);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  st->blendSet = true;
}

// Unit 1 multiplies in the light map of layer 3. A material without one draws with unit 1
// off: whatever light map the caller or an earlier triangle left there must not tint it.
static bool SetLightMap(listState_t* st, const dmf_material_t& mat, const dmf_polygon_t& poly) {
  bool lightMapped = mat.numLayers > 1 && LayerUsed(mat, 3) && poly.texcoords[3];
  bool textured = lightMapped && TextureBindable(mat.layers[3].textureIndex);
  unsigned id = textured ? mat.layers[3].textureIndex : 0;
  if (!st->known1 || st->textured1 != textured || (textured && st->bound1 != id)) {
    EndPrimitive(st);
    SelectUnit(st, 1);
    SetUnitTexture(textured, id);
    st->known1 = true;
    st->textured1 = textured;
    st->bound1 = id;
  }
  return lightMapped;
}

static void CompileTriangle(listState_t* st, const dmf_object_t& obj, const dmf_polygon_t& poly,
                            const dmf_material_t& mat) {
  SetBlend(st);
  bool textured = SetBaseTexture(st, mat, poly);
  bool lightMapped = SetLightMap(st, mat, poly);
  if (!st->inPrimitive) {
    glBegin(GL_TRIANGLES);
    st->inPrimitive = true;
  }
  for (int i = 0; i < 3; ++i) {
    unsigned corner = cornerOrder[i];
    if (textured) kova_glMultiTexCoord2fARB(GL_TEXTURE0_ARB, poly.texcoords[0][corner].x, poly.texcoords[0][corner].y);
    if (lightMapped)
      kova_glMultiTexCoord2fARB(GL_TEXTURE1_ARB, poly.texcoords[3][corner].x, poly.texcoords[3][corner].y);
    const dmf_vector3_t& v = obj.vertices[poly.indices[corner]];
    glVertex3f(v.x, v.y, v.z);
  }
}

// The collision face of a triangle, its corners in the order the list draws them.
static void AddCollisionFace(const dmf_object_t& obj, const dmf_polygon_t& poly, PhysicsShape* tree) {
  float face[9];
  for (int i = 0; i < 3; ++i) {
    const dmf_vector3_t& v = obj.vertices[poly.indices[cornerOrder[i]]];
    face[i * 3 + 0] = v.x;
    face[i * 3 + 1] = v.y;
    face[i * 3 + 2] = v.z;
  }
  physicsTreeAddFace(tree, 3, face, 3 * sizeof(float), 1);
}

/*
==============================================================================

GROUPING BY TEXTURE STATE

==============================================================================
*/

struct levelTriangle_t {
  const dmf_object_t* obj;
  const dmf_polygon_t* poly;
  const dmf_material_t* mat;
};

// The texture state a triangle draws with on both units, as SetBaseTexture and SetLightMap
// set it: triangles of one state draw alike whatever their order among themselves.
struct textureState_t {
  bool textured0;
  unsigned bound0;
  bool lightMapped;
  bool textured1;
  unsigned bound1;
  bool operator==(const textureState_t& o) const {
    return textured0 == o.textured0 && bound0 == o.bound0 && lightMapped == o.lightMapped &&
           textured1 == o.textured1 && bound1 == o.bound1;
  }
};

static textureState_t TextureStateOf(const dmf_material_t& mat, const dmf_polygon_t& poly) {
  textureState_t state = {false, 0, false, false, 0};
  state.textured0 = LayerUsed(mat, 0) && poly.texcoords[0] && TextureBindable(mat.layers[0].textureIndex);
  state.bound0 = state.textured0 ? mat.layers[0].textureIndex : 0;
  state.lightMapped = mat.numLayers > 1 && LayerUsed(mat, 3) && poly.texcoords[3];
  state.textured1 = state.lightMapped && TextureBindable(mat.layers[3].textureIndex);
  state.bound1 = state.textured1 ? mat.layers[3].textureIndex : 0;
  return state;
}

static void TriangleBox(const levelTriangle_t& t, float* low, float* high) {
  for (unsigned c = 0; c < 3; ++c) {
    const dmf_vector3_t& v = t.obj->vertices[t.poly->indices[c]];
    const float xyz[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
      low[k] = c == 0 ? xyz[k] : std::min(low[k], xyz[k]);
      high[k] = c == 0 ? xyz[k] : std::max(high[k], xyz[k]);
    }
  }
}

// Triangles whose boxes come closer than this keep their file order: where they meet, both
// reach some pixels at one depth. Farther apart, two surfaces tie only where the window's
// 16-bit depth buffer cannot tell them apart (about 50 units from the eye at this gap, 16
// units apart at the far plane): surfaces that close flicker against each other in file
// order too, and there the grouped order may pick the other one.
static constexpr float DEPTH_TIE_MARGIN = 0.05f;

static bool BoxesTouch(const float* lowA, const float* highA, const float* lowB, const float* highB) {
  for (int k = 0; k < 3; ++k)
    if (lowA[k] > highB[k] + DEPTH_TIE_MARGIN || lowB[k] > highA[k] + DEPTH_TIE_MARGIN) return false;
  return true;
}

// A run of triangles of one texture state in the order they will be drawn.
struct levelRun_t {
  textureState_t state;
  std::vector<levelTriangle_t> triangles;
  float low[3], high[3];  // around all of them
};

// Orders the triangles into runs of one texture state, so the list binds a state once per
// run instead of at every change in the file. A triangle joins the last run of its state
// only when it moves past nothing it may touch: where two triangles meet at one depth the
// first drawn keeps the pixel, so the picture stays exactly the file order's. Within a run
// the triangles keep their file order.
static void GroupByTextureState(std::vector<levelTriangle_t>* triangles) {
  std::vector<levelRun_t> runs;
  for (const levelTriangle_t& t : *triangles) {
    const textureState_t state = TextureStateOf(*t.mat, *t.poly);
    float low[3], high[3];
    TriangleBox(t, low, high);
    size_t join = runs.size();
    for (size_t r = runs.size(); r-- > 0;) {
      if (runs[r].state == state) {
        join = r;
        break;
      }
      if (BoxesTouch(low, high, runs[r].low, runs[r].high)) break;
    }
    if (join == runs.size()) {
      runs.push_back(levelRun_t{state, {}, {low[0], low[1], low[2]}, {high[0], high[1], high[2]}});
    }
    levelRun_t& run = runs[join];
    run.triangles.push_back(t);
    for (int k = 0; k < 3; ++k) {
      run.low[k] = std::min(run.low[k], low[k]);
      run.high[k] = std::max(run.high[k], high[k]);
    }
  }
  triangles->clear();
  for (const levelRun_t& run : runs) triangles->insert(triangles->end(), run.triangles.begin(), run.triangles.end());
}

/*
==============================================================================

PARTS

==============================================================================
*/

// The compiled level's parts, owned here from one compilation to kovaLevelFreeParts or the
// next compilation.
static std::vector<KovaLevelPart> parts;

// One object's triangles as a display list of their own, and the box around their corners.
static void CompilePart(std::vector<levelTriangle_t>* triangles) {
  GroupByTextureState(triangles);
  KovaLevelPart part;
  part.list = glGenLists(1);
  TriangleBox(triangles->front(), part.low, part.high);
  glNewList(part.list, GL_COMPILE);
  listState_t state = {false, false, false, 0, false, false, 0, -1, false};
  for (const levelTriangle_t& t : *triangles) {
    CompileTriangle(&state, *t.obj, *t.poly, *t.mat);
    float low[3], high[3];
    TriangleBox(t, low, high);
    for (int k = 0; k < 3; ++k) {
      part.low[k] = std::min(part.low[k], low[k]);
      part.high[k] = std::max(part.high[k], high[k]);
    }
  }
  EndPrimitive(&state);
  glEndList();
  parts.push_back(part);
}

// What the level leaves set once drawn: unit 1 active, off, and no blending.
static void EndLevel() {
  kova_glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

const std::vector<KovaLevelPart>& kovaLevelParts() { return parts; }

void kovaLevelFreeParts() {
  for (const KovaLevelPart& part : parts) glDeleteLists(part.list, 1);
  parts.clear();
}

int kovaLevelDrawVisible() {
  float clip[16];
  kovaGlClipMatrix(clip);
  int drawn = 0;
  glColor3f(1.0f, 1.0f, 1.0f);
  for (const KovaLevelPart& part : parts) {
    if (kovaBoxOutsideView(clip, part.low, part.high)) continue;
    glCallList(part.list);
    ++drawn;
  }
  EndLevel();
  return drawn;
}

int kovaCompileDmfLevel(const dmf_file_t& dmf, int listNb, PhysicsWorld* nWorld, float* worldMin, float* worldMax) {
  int triangles = 0;
  PhysicsShape* tree = physicsCreateTreeShape(nWorld);
  physicsTreeBeginBuild(tree);

  // Name listNb in use before the parts take free names.
  kovaLevelFreeParts();
  glNewList(static_cast<GLuint>(listNb), GL_COMPILE);
  glEndList();

  // The collision tree takes the faces in file order; each object's list draws its own
  // grouped, and the objects stay in file order.
  std::vector<levelTriangle_t> list;
  for (unsigned o = 0; dmf.objectList && o < dmf.numObjects; ++o) {
    const dmf_object_t& obj = dmf.objectList[o];
    list.clear();
    for (unsigned p = 0; obj.polygons && p < obj.numPolygons; ++p) {
      const dmf_polygon_t& poly = obj.polygons[p];
      const dmf_material_t* mat = TriangleMaterial(dmf, obj, poly);
      if (!mat) continue;
      AddCollisionFace(obj, poly, tree);
      list.push_back({&obj, &poly, mat});
      ++triangles;
    }
    if (!list.empty()) CompilePart(&list);
  }

  glNewList(static_cast<GLuint>(listNb), GL_COMPILE);
  glColor3f(1.0f, 1.0f, 1.0f);
  for (const KovaLevelPart& part : parts) glCallList(part.list);
  EndLevel();
  glEndList();
  std::printf("numpoly : %d\n", triangles);

  physicsTreeEndBuild(tree, 1);
  PhysicsBody* body = physicsCreateBody(nWorld, tree);
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, KOVA_LEVEL_OFFSET_Y, 0, 1};
  physicsBodySetMatrix(body, matrix);

  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  physicsShapeBoundingBox(tree, matrix, low, high);
  for (int i = 0; i < 3; ++i) {
    low[i] -= KOVA_WORLD_MARGIN;
    high[i] += KOVA_WORLD_MARGIN;
  }
  physicsSetWorldSize(nWorld, low, high);
  physicsReleaseShape(nWorld, tree);
  if (worldMin) std::memcpy(worldMin, low, sizeof low);
  if (worldMax) std::memcpy(worldMax, high, sizeof high);
  return triangles;
}

void kovaCompileDmf(dmf_file_t dmf, int listNb, PhysicsWorld* nWorld, KovaTreeCollisionFun) {
  kovaCompileDmfLevel(dmf, listNb, nWorld, nullptr, nullptr);
}

/*
==============================================================================

READER CALLBACKS

==============================================================================
*/

// The file name part of path, after its last slash or backslash, without its extension.
static std::string BaseNameOf(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  return dot ? std::string(base, dot) : std::string(base);
}

// DeleD writes a colour layer as type 1 with an ARGB value (1,FFFFFFFF,3) where a texture
// layer has its file: no file to load, and no layer the level draws.
static bool ColourLayer(const dmf_layer_t& layer) {
  if (layer.type != 1 || std::strlen(layer.texture) != 8) return false;
  for (const char* p = layer.texture; *p; ++p)
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

unsigned TextureLoadCallback(dmf_layer_t* layer) {
  if (!layer || !layer->texture || ColourLayer(*layer)) return KOVA_LEVEL_NO_TEXTURE;
  const char* texture = layer->texture;
  bool lightMap = std::strncmp(texture, "LightMaps", 9) == 0;
  std::string name, shown;
  if (lightMap) {
    shown = BaseNameOf(texture);
    const char* dot = std::strchr(texture, '.');
    name = (dot ? std::string(texture, dot) : std::string(texture)) + ".tga";
    std::printf("lightmap %s\n", name.c_str());
  } else {
    name = BaseNameOf(texture) + ".tga";
    std::printf("texture %s\n", name.c_str());
  }

  // Every layer naming a file shares its one slot, light maps included; a file that does not
  // load keeps its slot with the checker, so no later texture lands under this layer's id.
  char lowered[KOVA_NAME_SIZE];
  std::snprintf(lowered, sizeof lowered, "%s", name.c_str());
  for (char* p = lowered; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  const bool shared = kovaTexManFindFile(name.c_str()) >= 0;
  int id = kovaTexManAcquire(name.c_str(), GL_REPEAT);
  if (id < 0) return KOVA_LEVEL_NO_TEXTURE;
  if (shared) return static_cast<unsigned>(id);
  currentid = id;
  std::printf("%s #success%d #texid %d\n", lightMap ? shown.c_str() : lowered, !textureSlot[id].texMissing,
              currentid);
  return static_cast<unsigned>(currentid);
}

void ProgressCallback(unsigned stage, unsigned) {
  switch (stage) {
    case DMF_LOAD_STAGE_HEADER: std::printf("header\n"); break;
    case DMF_LOAD_STAGE_OBJECTS: std::printf("objects\n"); break;
    case DMF_LOAD_STAGE_MATERIALS: std::printf("materials\n"); break;
    case DMF_LOAD_STAGE_LIGHTS: std::printf("lights\n"); break;
    default: break;
  }
}
