// model.cpp -- model life cycle, bind pose, keyframe animation and skinned drawing.
#include "model/model.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/kovamatrix.h"
#include "core/kovatexman.h"
#include "model/msmatrix.h"
#include "model/msvector.h"

// Holds a skinned model through its life: set up, shared, textured, posed by keyframes, drawn and
// released. Model_SetupJoints moves vertices and normals into the space of their joints,
// Model_AdvanceAnimation turns clock time into each joint's mat_final, and Model_Draw uses those
// matrices to put the vertices back in the model's frame. So the joints must be set up once, after
// loading and before the first pose or draw. Models made by Model_Share use the owner's geometry,
// materials and keyframes, but keep their own joints, clock and skinned positions.
void Model_New(MODEL* mod) {
  std::memset(mod, 0, sizeof *mod);
  mod->pTimer = Timer_GetNewTimer();
  mod->looping = 1;
}

// A mesh that was never drawn has no arrays, because Model_Draw builds them on first use; hence
// the null check.
static void deleteArrays(MeshArrays* arrays) {
  if (!arrays) return;
  delete[] arrays->pVertex;
  delete[] arrays->pTexCoords;
  delete[] arrays->pNormals;
  delete[] arrays->pPositions;
  delete[] arrays->pDrawnNormals;
  delete[] arrays->pIndices;
  delete arrays;
}

// Lets go of the slot a material took, if it took one.
static void releaseTexture(Material& material) {
  if (material.holdsTexture) kovaTexManRelease(static_cast<int>(material.heldTexture));
  material.holdsTexture = 0;
  material.heldTexture = 0;
}

// The final clearing sets every count and pointer to zero, so a second call finds nothing to free.
// It also drops the timer, so the model needs Model_New or Model_Share before it is animated
// again.
void Model_Delete(MODEL* mod) {
  // A sharing model holds only its pose, clock and skinning: the owner releases the rest.
  if (mod->pShared) {
    // Only the joint array itself belongs to a sharing model. The keyframe pointers inside it are
    // the owner's and must not be deleted here.
    delete[] mod->pJoints;
    delete[] mod->pSkinned;
    delete mod->pTimer;
    std::memset(mod, 0, sizeof *mod);
    return;
  }
  for (int i = 0; i < mod->numMaterials; ++i) releaseTexture(mod->pMaterials[i]);
  for (int i = 0; i < mod->numMeshes; ++i) {
    delete[] mod->pMeshes[i].pTriangleIndices;
    deleteArrays(mod->pMeshes[i].pArrays);
  }
  delete[] mod->pSkinned;
  for (int i = 0; i < mod->numMaterials; ++i) delete[] mod->pMaterials[i].pTextureFilename;
  delete[] mod->pMeshes;
  delete[] mod->pMaterials;
  delete[] mod->pTriangles;
  delete[] mod->pVertices;
  // The keyframe lists are reachable only through the joints, so they go before the joint array.
  for (int i = 0; i < mod->numJoints; ++i) {
    delete[] mod->pJoints[i].pRotationKeyframes;
    delete[] mod->pJoints[i].pTranslationKeyframes;
  }
  delete[] mod->pJoints;
  delete[] mod->pModelName;
  delete mod->pTimer;
  std::memset(mod, 0, sizeof *mod);
}

// Makes copy a second instance of owner with its own pose. The owner must outlive it, since the
// geometry, materials and keyframes are pointers into the owner's memory. Whatever copy held
// before is released first, so the two must be different models.
void Model_Share(MODEL* copy, const MODEL* owner) {
  TIMER* timer = copy->pTimer;  // kept: the copy's clock goes on being its own
  copy->pTimer = nullptr;
  Model_Delete(copy);
  *copy = *owner;
  // Sharing from a sharer points straight at the model that owns the data, so chains never form.
  copy->pShared = owner->pShared ? owner->pShared : owner;
  copy->pTimer = timer ? timer : Timer_GetNewTimer();
  // The assignment above brought in the owner's buffer. Cleared, it is allocated afresh by this
  // model's first draw, and the two poses do not overwrite each other.
  copy->pSkinned = nullptr;
  copy->pJoints = owner->numJoints > 0 ? new Joint[owner->numJoints] : nullptr;
  for (int i = 0; i < owner->numJoints; ++i) copy->pJoints[i] = owner->pJoints[i];  // keyframes stay shared
  Model_Restart(copy);
}

void Model_ReloadTextures(MODEL* mod) {
  for (int i = 0; i < mod->numMaterials; ++i) {
    Material& material = mod->pMaterials[i];
    releaseTexture(material);
    if (!material.pTextureFilename || !material.pTextureFilename[0]) {
      material.texture = 0;
      continue;
    }
    int slot = kovaTexManAcquire(material.pTextureFilename, GL_CLAMP_TO_EDGE);
    if (slot < 0) {
      // A full table leaves the material untextured rather than bound to a bogus name.
      material.texture = 0;
      continue;
    }
    material.texture = static_cast<unsigned int>(slot);
    // A separate flag records the hold because heldTexture is also 0 when nothing is held.
    material.holdsTexture = 1;
    material.heldTexture = static_cast<unsigned int>(slot);
    std::printf("loading model %s #texid %d", material.pTextureFilename, slot);
  }
}

// Neither index is checked, and the joint's keyframe list must already be allocated. Times are in
// milliseconds: the loader passes 1000 times the file's value, so 0.5 becomes 500.
void Model_SetJointKeyframe(MODEL* mod, int jointIndex, int keyframeIndex, float time, const float* parameter,
                            int isRotation) {
  Joint& joint = mod->pJoints[jointIndex];
  Keyframe& key = isRotation ? joint.pRotationKeyframes[keyframeIndex] : joint.pTranslationKeyframes[keyframeIndex];
  key.jointIndex = jointIndex;
  key.time = time;
  std::memcpy(key.parameter, parameter, sizeof key.parameter);
}

// Builds each joint's bind matrices, reading the parent's mat_absolute, so parents must come
// before children in the array; the loader refuses files where they don't. Vertices and normals
// are then changed in place, so a second call on the same data, or one through a sharing model,
// would shift them again.
void Model_SetupJoints(MODEL* mod) {
  for (int i = 0; i < mod->numJoints; ++i) {
    Joint& joint = mod->pJoints[i];
    MsMatrix_LoadIdentity(joint.mat_relative);
    MsMatrix_SetRotationRadians(joint.mat_relative, joint.localRotation);
    MsMatrix_SetTranslation(joint.mat_relative, joint.localTranslation);
    if (joint.parent == -1) {
      MsMatrix_Set(joint.mat_absolute, joint.mat_relative);
    } else {
      MsMatrix_Set(joint.mat_absolute, mod->pJoints[joint.parent].mat_absolute);
      MsMatrix_PostMultiply(joint.mat_absolute, joint.mat_relative);
    }
  }
  for (int i = 0; i < mod->numVertices; ++i) {
    Vertex& vertex = mod->pVertices[i];
    if (vertex.boneID == -1) continue;
    const float* bind = mod->pJoints[vertex.boneID].mat_absolute;
    // Undoes the bind transform, translation first and then rotation. With an unrotated joint at
    // (0, 10, 0), a vertex at (0, 12, 0) is stored as (0, 2, 0), and any later mat_final carries
    // it along with the joint.
    MsMatrix_InverseTranslateVect(bind, vertex.location);
    MsMatrix_InverseRotateVect(bind, vertex.location);
  }
  for (int i = 0; i < mod->numTriangles; ++i) {
    Triangle& triangle = mod->pTriangles[i];
    for (int corner = 0; corner < 3; ++corner) {
      const Vertex& vertex = mod->pVertices[triangle.vertexIndices[corner]];
      if (vertex.boneID == -1) continue;
      // Normals are directions, so only the rotation is undone.
      MsMatrix_InverseRotateVect(mod->pJoints[vertex.boneID].mat_absolute, triangle.vertexNormals[corner]);
    }
  }
}

// Returns to the bind pose at clock zero. The keyframe cursors only move forward while sampling,
// so this is also what lets time go back to an earlier point.
void Model_Restart(MODEL* mod) {
  for (int i = 0; i < mod->numJoints; ++i) {
    Joint& joint = mod->pJoints[i];
    joint.currentRotationKeyframe = 0;
    joint.currentTranslationKeyframe = 0;
    MsMatrix_Set(joint.mat_final, joint.mat_absolute);
  }
  Timer_Reset(mod->pTimer);
}

// The value of one keyframe list at time, moving its cursor forward. An empty list gives
// zeros, so a joint keyed in one kind only keeps its bind pose in the other.
static void sampleKeyframes(const Keyframe* keys, int count, int* cursor, float time, float* out) {
  out[0] = out[1] = out[2] = 0.0f;
  if (count == 0) return;
  int f = *cursor;
  while (f < count && time > keys[f].time) ++f;
  *cursor = f;
  // At or before the first key its value holds; past the last key, the last value holds.
  if (f == 0) {
    std::memcpy(out, keys[0].parameter, 3 * sizeof(float));
    return;
  }
  if (f == count) {
    std::memcpy(out, keys[count - 1].parameter, 3 * sizeof(float));
    return;
  }
  const Keyframe& a = keys[f - 1];
  const Keyframe& b = keys[f];
  float span = b.time - a.time;
  // Keys at one time (reached only when time went back without a restart): take the later.
  if (!(span > 0.0f)) {
    std::memcpy(out, b.parameter, 3 * sizeof(float));
    return;
  }
  // With keys at 0, 100 and 200 ms and time 150, the cursor stops at 2, a is the key at 100, b the
  // one at 200, and u is 0.5.
  float u = (time - a.time) / span;
  for (int k = 0; k < 3; ++k) out[k] = a.parameter[k] + (b.parameter[k] - a.parameter[k]) * u;
}

// Sets the length of one frame in the file's time and how fast the clock runs through it. For a
// file at 25 frames per second played at 50, frameMs is 40 and clockRate 2, so a timer reading of
// 100 means 200 ms of animation, or 5 frames. If either rate is unusable, both values fall back to
// defaults.
void Model_SetClipRate(MODEL* mod, float fps) {
  const bool usable = fps > 0.0f && std::isfinite(fps) && mod->fileFps > 0.0f && std::isfinite(mod->fileFps);
  mod->frameMs = usable ? 1000.0 / mod->fileFps : MODEL_FRAME_MS;
  mod->clockRate = usable ? fps / mod->fileFps : 1.0;
}

// Poses the joints for the clip between frames start and end, looping once time passes frame end -
// 1. With frameMs 40, start 10 and end 21, it runs from 400 to 800 ms. Switching to an earlier
// clip needs Model_Restart first, as the cursors do not go back.
void Model_AdvanceAnimation(MODEL* mod, float start, float end) {
  // Both values are zero after Model_New, until Model_SetClipRate is called; the defaults then
  // apply.
  const double frameMs = mod->frameMs > 0.0 ? mod->frameMs : MODEL_FRAME_MS;
  const double rate = mod->clockRate > 0.0 ? mod->clockRate : 1.0;
  float time = static_cast<float>(Timer_GetTime(mod->pTimer) * rate + frameMs * start);
  if (frameMs * (end - 1) < time) {
    Model_Restart(mod);
    time = static_cast<float>(frameMs * start);
  }
  for (int i = 0; i < mod->numJoints; ++i) {
    Joint& joint = mod->pJoints[i];
    if (joint.numRotationKeyframes == 0 && joint.numTranslationKeyframes == 0) {
      MsMatrix_Set(joint.mat_final, joint.mat_absolute);
      continue;
    }
    float offset[3], angles[3];
    sampleKeyframes(joint.pTranslationKeyframes, joint.numTranslationKeyframes, &joint.currentTranslationKeyframe,
                    time, offset);
    sampleKeyframes(joint.pRotationKeyframes, joint.numRotationKeyframes, &joint.currentRotationKeyframe, time,
                    angles);
    float transform[16], relativeFinal[16];
    MsMatrix_LoadIdentity(transform);
    MsMatrix_SetRotationRadians(transform, angles);
    MsMatrix_SetTranslation(transform, offset);
    // Keyframe values are offsets from the bind pose, applied after mat_relative in the joint's
    // own frame, so zero angles and a zero offset give the bind pose. The parent's mat_final is
    // already this frame's, because parents come first.
    MsMatrix_Set(relativeFinal, joint.mat_relative);
    MsMatrix_PostMultiply(relativeFinal, transform);
    if (joint.parent == -1) {
      MsMatrix_Set(joint.mat_final, relativeFinal);
    } else {
      MsMatrix_Set(joint.mat_final, mod->pJoints[joint.parent].mat_final);
      MsMatrix_PostMultiply(joint.mat_final, relativeFinal);
    }
  }
}

static void applyMaterial(const MODEL* mod, const Mesh& mesh) {
  // Without a material only texturing is switched off; the ambient and diffuse colours stay as the
  // last mesh left them.
  if (mesh.materialIndex < 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  const Material& material = mod->pMaterials[mesh.materialIndex];
  glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
  if (material.texture != 0) {
    glBindTexture(GL_TEXTURE_2D, material.texture);
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

// The mesh's distinct corners and its triangles as indices into them, in triangle order.
static MeshArrays* buildArrays(const MODEL* mod, const Mesh& mesh) {
  struct Key {
    int vertex;
    float s, t, normal[3];
    bool operator<(const Key& o) const {
      return std::memcmp(this, &o, sizeof *this) < 0;  // any fixed order does: exact values only
    }
  };
  std::map<Key, unsigned> corners;
  std::vector<Key> order;
  MeshArrays* arrays = new MeshArrays();
  arrays->pIndices = new unsigned[3 * static_cast<size_t>(mesh.numTriangles)];
  for (int k = 0; k < mesh.numTriangles; ++k) {
    const Triangle& triangle = mod->pTriangles[mesh.pTriangleIndices[k]];
    for (int corner = 0; corner < 3; ++corner) {
      Key key;
      // The comparison reads raw bytes, so any padding must be equal in equal keys.
      std::memset(&key, 0, sizeof key);
      key.vertex = triangle.vertexIndices[corner];
      key.s = triangle.s[corner];
      key.t = triangle.t[corner];
      std::memcpy(key.normal, triangle.vertexNormals[corner], sizeof key.normal);
      // A new corner gets the next free index, and a repeated one gets back the index it had. Two
      // triangles sharing an edge with equal normals and texture coordinates give 4 corners and 6
      // indices.
      auto found = corners.emplace(key, static_cast<unsigned>(order.size()));
      if (found.second) order.push_back(key);
      arrays->pIndices[3 * k + corner] = found.first->second;
    }
  }
  const size_t n = order.size();
  arrays->numCorners = static_cast<int>(n);
  arrays->pVertex = new int[n];
  arrays->pTexCoords = new float[2 * n];
  arrays->pNormals = new float[3 * n];
  // Positions and drawn normals are only sized here; Model_Draw refills them from the current
  // pose. The other arrays are kept for the mesh's life, so the joints must be set up before they
  // are built.
  arrays->pPositions = new float[3 * n];
  arrays->pDrawnNormals = new float[3 * n];
  for (size_t i = 0; i < n; ++i) {
    arrays->pVertex[i] = order[i].vertex;
    arrays->pTexCoords[2 * i] = order[i].s;
    arrays->pTexCoords[2 * i + 1] = order[i].t;
    std::memcpy(&arrays->pNormals[3 * i], order[i].normal, sizeof order[i].normal);
  }
  return arrays;
}

// Every vertex where its joint's animated transform puts it (unjointed ones stay put), and
// the box around them all.
static void skinVertices(MODEL* mod, float low[3], float high[3]) {
  if (!mod->pSkinned) mod->pSkinned = new float[3 * static_cast<size_t>(mod->numVertices)];
  // The box starts inside out, so the first vertex sets both ends.
  for (int k = 0; k < 3; ++k) low[k] = INFINITY, high[k] = -INFINITY;
  for (int i = 0; i < mod->numVertices; ++i) {
    const Vertex& vertex = mod->pVertices[i];
    float* out = &mod->pSkinned[3 * i];
    if (vertex.boneID == -1) {
      std::memcpy(out, vertex.location, 3 * sizeof(float));
    } else {
      MsVector position;
      MsVector_MsVector(&position, vertex.location);
      MsVector_Transform(&position, mod->pJoints[vertex.boneID].mat_final);
      out[0] = position.x;
      out[1] = position.y;
      out[2] = position.z;
    }
    for (int k = 0; k < 3; ++k) low[k] = std::fmin(low[k], out[k]), high[k] = std::fmax(high[k], out[k]);
  }
}

// Each corner's normal turned by its joint and made unit length (unjointed ones as filed).
static void skinNormals(const MODEL* mod, MeshArrays* arrays) {
  for (int i = 0; i < arrays->numCorners; ++i) {
    const Vertex& vertex = mod->pVertices[arrays->pVertex[i]];
    const float* normal = &arrays->pNormals[3 * i];
    float* out = &arrays->pDrawnNormals[3 * i];
    if (vertex.boneID == -1) {
      std::memcpy(out, normal, 3 * sizeof(float));
      continue;
    }
    MsVector turned;
    MsVector_MsVector(&turned, normal);
    MsVector_Transform3(&turned, mod->pJoints[vertex.boneID].mat_final);
    MsVector_Normalize(&turned);
    out[0] = turned.x;
    out[1] = turned.y;
    out[2] = turned.z;
  }
}

// Skins the vertices on the CPU, tests their box against the view, then sends each mesh as indexed
// triangles. Returns the number of triangles sent, 0 when the model is out of view. The modelview
// must already place the model, as the clip matrix is taken here.
int Model_Draw(MODEL* mod) {
  if (mod->numVertices <= 0) return 0;
  const bool lit = glIsEnabled(GL_LIGHTING);
  float low[3], high[3], clip[16];
  skinVertices(mod, low, high);
  kovaGlClipMatrix(clip);
  // GL would shade every corner of a model out of view only to clip all of it away.
  const bool seen = !kovaBoxOutsideView(clip, low, high);
  int sent = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (lit) glEnableClientState(GL_NORMAL_ARRAY);
  for (int i = 0; i < mod->numMeshes; ++i) {
    Mesh& mesh = mod->pMeshes[i];
    // Set even for an empty or unseen mesh, so the material state left for later drawing does not
    // depend on the view.
    applyMaterial(mod, mesh);
    if (mesh.numTriangles <= 0) continue;
    if (!mesh.pArrays) mesh.pArrays = buildArrays(mod, mesh);
    MeshArrays* arrays = mesh.pArrays;
    if (!seen) continue;
    for (int c = 0; c < arrays->numCorners; ++c)
      std::memcpy(&arrays->pPositions[3 * c], &mod->pSkinned[3 * arrays->pVertex[c]], 3 * sizeof(float));
    // OpenGL reads client arrays during the draw call, so models sharing this mesh can refill the
    // same buffers one after another.
    glVertexPointer(3, GL_FLOAT, 0, arrays->pPositions);
    glTexCoordPointer(2, GL_FLOAT, 0, arrays->pTexCoords);
    if (lit) {
      skinNormals(mod, arrays);
      glNormalPointer(GL_FLOAT, 0, arrays->pDrawnNormals);
    }
    glDrawElements(GL_TRIANGLES, 3 * mesh.numTriangles, GL_UNSIGNED_INT, arrays->pIndices);
    sent += mesh.numTriangles;
  }
  if (lit) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  return sent;
}

// OpenGL applies the last transform first: offset, then scale, then yaw. The offset is therefore
// in model units: with scale 2 and offsetY 3, a vertex at height 1 ends at (1 + 3) * 2 = 8.
void Model_DrawPlaced(MODEL* mod, float scale, float offsetY, float yaw) {
  glPushMatrix();
  glRotatef(yaw, 0.0f, 1.0f, 0.0f);
  const bool scaled = scale != 1.0f;
  // Scaling scales the normals too; lighting needs them of unit length again.
  const GLboolean normalized = glIsEnabled(GL_NORMALIZE);
  if (scaled) {
    glScalef(scale, scale, scale);
    glEnable(GL_NORMALIZE);
  }
  glTranslatef(0.0f, offsetY, 0.0f);
  Model_Draw(mod);
  // glPopMatrix restores only the matrix, so normalizing is switched off by hand, and only if it
  // was off before.
  if (scaled && !normalized) glDisable(GL_NORMALIZE);
  glPopMatrix();
}

// Gives the box in the model's frame, in the current pose when posed is nonzero and otherwise in
// the bind pose. Stored vertices are relative to their joints, so Model_SetupJoints must have run.
// A model without vertices returns false and leaves low and high untouched.
bool Model_Bounds(const MODEL* mod, int posed, float low[3], float high[3]) {
  if (mod->numVertices <= 0) return false;
  for (int k = 0; k < 3; ++k) low[k] = 1e30f, high[k] = -1e30f;
  for (int i = 0; i < mod->numVertices; ++i) {
    const Vertex& vertex = mod->pVertices[i];
    MsVector position;
    MsVector_MsVector(&position, vertex.location);
    if (vertex.boneID >= 0 && vertex.boneID < mod->numJoints) {
      const Joint& joint = mod->pJoints[vertex.boneID];
      MsVector_Transform(&position, posed ? joint.mat_final : joint.mat_absolute);
    }
    const float p[3] = {position.x, position.y, position.z};
    for (int k = 0; k < 3; ++k) low[k] = std::fmin(low[k], p[k]), high[k] = std::fmax(high[k], p[k]);
  }
  return true;
}
