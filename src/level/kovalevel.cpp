// kovalevel.cpp -- compiles the level map into light-mapped parts, drawn from one vertex buffer,
// and a collision tree.
#include "level/kovalevel.h"

#include <GL/gl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include <cstddef>

#include "core/kovamatrix.h"
#include "core/kovatexman.h"
#include "extern/glbuffers.h"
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

// Enables and binds texture id on the active unit, or disables texturing there.
static void SetUnitTexture(bool textured, unsigned id) {
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
  } else {
    glDisable(GL_TEXTURE_2D);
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

// The texture state a triangle draws with on both units. Unit 0 carries the base texture; a
// triangle without one is drawn untextured. Unit 1 multiplies in the light map of layer 3; a
// material without one draws with unit 1 off, so no light map an earlier triangle left there
// tints it. Triangles of one state draw alike whatever their order among themselves.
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

// What the grouping needs of a triangle, or of a run of them: its state and its box.
struct groupEntry_t {
  textureState_t state;
  float low[3], high[3];
};

// Entries of one texture state in the order they will be drawn, and the box around them.
struct stateGroup_t {
  textureState_t state;
  std::vector<size_t> entries;
  float low[3], high[3];
};

// Whether entry may touch one of group's entries: the box around the group answers for most.
static bool TouchesAny(const groupEntry_t& entry, const stateGroup_t& group, const std::vector<groupEntry_t>& entries) {
  if (!BoxesTouch(entry.low, entry.high, group.low, group.high)) return false;
  for (size_t e : group.entries)
    if (BoxesTouch(entry.low, entry.high, entries[e].low, entries[e].high)) return true;
  return false;
}

// Orders the entries into groups of one texture state, so the level binds a state once per
// group instead of at every change in the file. An entry joins the last group of its state
// only when it moves past nothing it may touch: where two triangles meet at one depth the
// first drawn keeps the pixel, so the picture stays exactly the file order's. Within a group
// the entries keep their file order.
static std::vector<stateGroup_t> GroupByTextureState(const std::vector<groupEntry_t>& entries) {
  std::vector<stateGroup_t> groups;
  for (size_t e = 0; e < entries.size(); ++e) {
    const groupEntry_t& entry = entries[e];
    size_t join = groups.size();
    for (size_t g = groups.size(); g-- > 0;) {
      if (groups[g].state == entry.state) {
        join = g;
        break;
      }
      if (TouchesAny(entry, groups[g], entries)) break;
    }
    if (join == groups.size()) {
      groups.push_back(stateGroup_t{entry.state, {}, {entry.low[0], entry.low[1], entry.low[2]},
                                    {entry.high[0], entry.high[1], entry.high[2]}});
    }
    stateGroup_t& group = groups[join];
    group.entries.push_back(e);
    for (int k = 0; k < 3; ++k) {
      group.low[k] = std::min(group.low[k], entry.low[k]);
      group.high[k] = std::max(group.high[k], entry.high[k]);
    }
  }
  return groups;
}

/*
==============================================================================

PARTS AND DRAWING

==============================================================================
*/

// One corner as the level's vertex buffer holds it: position, then the base texture's and
// the light map's coordinates (zero where the triangle has none; that unit is off for it).
struct levelCorner_t {
  float xyz[3];
  float base[2];
  float light[2];
};

// A run of one part's triangles of one texture state: count corners from first in the
// vertex buffer.
struct levelDrawRun_t {
  textureState_t state;
  GLint first;
  GLsizei count;
  unsigned part;
};

// The compiled level, owned here from one compilation to kovaLevelFreeParts or the next
// compilation: its parts in map order, every run in draw order, the buffer holding every
// corner, and room for one frame's view test of each part and for its ranges of one state
// (as many as there are runs), so drawing allocates nothing.
static std::vector<KovaLevelPart> parts;
static std::vector<levelDrawRun_t> runs;
static GLuint cornerBuffer = 0;
static std::vector<unsigned char> partInView;
static std::vector<GLint> pendingFirst;
static std::vector<GLsizei> pendingCount;

// A map object's triangles grouped by texture state, before the runs of all objects are
// ordered together.
struct partRun_t {
  unsigned part;
  std::vector<levelTriangle_t> triangles;
};

static void AddCorner(const levelTriangle_t& t, const textureState_t& state, unsigned corner,
                      std::vector<levelCorner_t>* corners) {
  const dmf_vector3_t& v = t.obj->vertices[t.poly->indices[corner]];
  levelCorner_t c = {{v.x, v.y, v.z}, {0, 0}, {0, 0}};
  if (t.poly->texcoords[0] && LayerUsed(*t.mat, 0)) {
    c.base[0] = t.poly->texcoords[0][corner].x;
    c.base[1] = t.poly->texcoords[0][corner].y;
  }
  if (state.lightMapped) {
    c.light[0] = t.poly->texcoords[3][corner].x;
    c.light[1] = t.poly->texcoords[3][corner].y;
  }
  corners->push_back(c);
}

static groupEntry_t TriangleEntry(const levelTriangle_t& t) {
  groupEntry_t entry;
  entry.state = TextureStateOf(*t.mat, *t.poly);
  TriangleBox(t, entry.low, entry.high);
  return entry;
}

// One object's triangles as a part: its runs of one texture state, appended to partRuns
// with their entries for the map-wide grouping, and the box around them.
static void CompilePart(const std::vector<levelTriangle_t>& triangles, std::vector<partRun_t>* partRuns,
                        std::vector<groupEntry_t>* runEntries) {
  std::vector<groupEntry_t> entries;
  for (const levelTriangle_t& t : triangles) entries.push_back(TriangleEntry(t));
  KovaLevelPart part;
  std::memcpy(part.low, entries.front().low, sizeof part.low);
  std::memcpy(part.high, entries.front().high, sizeof part.high);
  for (const stateGroup_t& group : GroupByTextureState(entries)) {
    partRun_t run{static_cast<unsigned>(parts.size()), {}};
    for (size_t e : group.entries) run.triangles.push_back(triangles[e]);
    partRuns->push_back(std::move(run));
    runEntries->push_back(groupEntry_t{group.state, {group.low[0], group.low[1], group.low[2]},
                                       {group.high[0], group.high[1], group.high[2]}});
    for (int k = 0; k < 3; ++k) {
      part.low[k] = std::min(part.low[k], group.low[k]);
      part.high[k] = std::max(part.high[k], group.high[k]);
    }
  }
  parts.push_back(part);
}

// Orders the runs of every part together by texture state, by the same rule as the
// triangles within a part, and lays their corners out in that order.
static void OrderRuns(const std::vector<partRun_t>& partRuns, const std::vector<groupEntry_t>& runEntries,
                      std::vector<levelCorner_t>* corners) {
  for (const stateGroup_t& group : GroupByTextureState(runEntries)) {
    for (size_t r : group.entries) {
      const partRun_t& run = partRuns[r];
      runs.push_back(levelDrawRun_t{group.state, static_cast<GLint>(corners->size()), 0, run.part});
      for (const levelTriangle_t& t : run.triangles)
        for (unsigned corner : cornerOrder) AddCorner(t, group.state, corner, corners);
      runs.back().count = static_cast<GLsizei>(corners->size()) - runs.back().first;
    }
  }
}

// The ranges of one texture state waiting to be drawn, and the state the units are in.
struct drawState_t {
  bool known;  // the units have been set by this draw
  textureState_t units;
  size_t pending;
};

static void DrawPending(drawState_t* st) {
  if (st->pending == 0) return;
  kova_glMultiDrawArrays(GL_TRIANGLES, pendingFirst.data(), pendingCount.data(), static_cast<GLsizei>(st->pending));
  st->pending = 0;
}

// Sets the units for run's state where they differ, drawing what waits first, and queues
// its corners, joining them to the last range when they follow on in the buffer. Runs of
// one state in a row draw in one call, in the order they came.
static void QueueRun(const levelDrawRun_t& run, drawState_t* st) {
  const textureState_t& state = run.state;
  const bool base = !st->known || st->units.textured0 != state.textured0 || st->units.bound0 != state.bound0;
  const bool light = !st->known || st->units.textured1 != state.textured1 || st->units.bound1 != state.bound1;
  if (base || light) DrawPending(st);
  if (base) {
    kova_glActiveTextureARB(GL_TEXTURE0_ARB);
    SetUnitTexture(state.textured0, state.bound0);
  }
  if (light) {
    kova_glActiveTextureARB(GL_TEXTURE1_ARB);
    SetUnitTexture(state.textured1, state.bound1);
  }
  st->known = true;
  st->units = state;
  if (st->pending > 0 && pendingFirst[st->pending - 1] + pendingCount[st->pending - 1] == run.first) {
    pendingCount[st->pending - 1] += run.count;
    return;
  }
  pendingFirst[st->pending] = run.first;
  pendingCount[st->pending] = run.count;
  ++st->pending;
}

// The caller may leave blending on with any function (the frame's effects and fade veil set
// their own): the level is opaque, its colours replace what lies below, so it draws with
// blending off. The function (ONE, ZERO) stays set for what draws after the level.
static void BeginLevel() {
  glColor3f(1.0f, 1.0f, 1.0f);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  const GLsizei stride = sizeof(levelCorner_t);
  kova_glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(levelCorner_t, xyz)));
  kova_glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(levelCorner_t, light)));
  kova_glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(levelCorner_t, base)));
}

// What the level leaves set once drawn: unit 1 active, off, and no blending; no buffer bound
// and no array on, so the next draw from the caller's own arrays finds them as it left them.
static void EndLevel(drawState_t* st) {
  DrawPending(st);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  kova_glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  kova_glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glDisableClientState(GL_VERTEX_ARRAY);
  kova_glBindBuffer(GL_ARRAY_BUFFER, 0);
  kova_glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

const std::vector<KovaLevelPart>& kovaLevelParts() { return parts; }

void kovaLevelFreeParts() {
  if (cornerBuffer) kova_glDeleteBuffers(1, &cornerBuffer);
  cornerBuffer = 0;
  parts.clear();
  runs.clear();
  partInView.clear();
  pendingFirst.clear();
  pendingCount.clear();
}

int kovaLevelDrawVisible() {
  float clip[16];
  kovaGlClipMatrix(clip);
  int drawn = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    partInView[p] = !kovaBoxOutsideView(clip, parts[p].low, parts[p].high);
    drawn += partInView[p];
  }
  drawState_t state = {false, {}, 0};
  BeginLevel();
  for (const levelDrawRun_t& run : runs)
    if (partInView[run.part]) QueueRun(run, &state);
  EndLevel(&state);
  return drawn;
}

// Moves the corners into the level's buffer and makes room for a frame's ranges.
static void UploadCorners(const std::vector<levelCorner_t>& corners) {
  kova_glGenBuffers(1, &cornerBuffer);
  kova_glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
  kova_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(levelCorner_t)),
                    corners.data(), GL_STATIC_DRAW);
  kova_glBindBuffer(GL_ARRAY_BUFFER, 0);
  partInView.assign(parts.size(), 0);
  pendingFirst.assign(runs.size(), 0);
  pendingCount.assign(runs.size(), 0);
}

int kovaCompileDmfLevel(const dmf_file_t& dmf, int listNb, PhysicsWorld* nWorld, float* worldMin, float* worldMax) {
  int triangles = 0;
  PhysicsShape* tree = physicsCreateTreeShape(nWorld);
  physicsTreeBeginBuild(tree);

  kovaLevelFreeParts();
  // The collision tree takes the faces in file order; the drawing groups each object's
  // triangles, then the runs of all objects together.
  std::vector<levelTriangle_t> list;
  std::vector<partRun_t> partRuns;
  std::vector<groupEntry_t> runEntries;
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
    if (!list.empty()) CompilePart(list, &partRuns, &runEntries);
  }
  std::vector<levelCorner_t> corners;
  OrderRuns(partRuns, runEntries, &corners);
  UploadCorners(corners);

  // The level's own list draws every part, from the buffer as it holds them now.
  glNewList(static_cast<GLuint>(listNb), GL_COMPILE);
  drawState_t state = {false, {}, 0};
  BeginLevel();
  for (const levelDrawRun_t& run : runs) QueueRun(run, &state);
  EndLevel(&state);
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
