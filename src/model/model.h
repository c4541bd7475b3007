// model.h -- skeletal models: the MODEL record, bind pose, keyframe animation over a frame
// range and CPU-skinned drawing.
#pragma once

#include "model/mstimer.h"

// A mesh as vertex arrays for one indexed draw: each distinct corner (model vertex, texture
// coordinates, normal) once. Made at the mesh's first draw from its triangles.
struct MeshArrays {
  int numCorners;
  int* pVertex;          // the model vertex of each corner
  float* pTexCoords;     // 2 per corner
  float* pNormals;       // 3 per corner, in the frame of the corner's joint
  float* pPositions;     // 3 per corner, filled at each draw
  float* pDrawnNormals;  // 3 per corner, filled at each lit draw
  unsigned* pIndices;    // 3 per triangle, into the corners
};

struct Mesh {
  int materialIndex;  // into pMaterials, -1 for none
  int numTriangles;
  int* pTriangleIndices;  // into pTriangles
  MeshArrays* pArrays = nullptr;  // until first drawn
};

struct Material {
  float ambient[4], diffuse[4], specular[4], emissive[4];
  float shininess;
  unsigned int texture;    // texture slot, 0 for none
  char* pTextureFilename;  // empty for none
  // The slot Model_ReloadTextures took for pTextureFilename, released with the model; kept
  // apart from texture, which a caller may point at some other slot (the bonus does).
  int holdsTexture;
  unsigned int heldTexture;
};

struct Triangle {
  float vertexNormals[3][3];
  float s[3], t[3];  // t is 1 - the file's value
  int vertexIndices[3];
};

struct Vertex {
  signed char boneID;  // joint followed, -1 for none
  float location[3];   // in the joint's bind-pose frame once set up
};

struct Keyframe {
  int jointIndex;
  float time;  // milliseconds
  float parameter[3];
};

struct Joint {
  float localRotation[3];  // radians about x, y, z
  float localTranslation[3];
  float mat_absolute[16];  // bind pose in model space
  float mat_relative[16];  // bind pose relative to the parent
  int numRotationKeyframes, numTranslationKeyframes;
  Keyframe* pTranslationKeyframes;
  Keyframe* pRotationKeyframes;
  int currentTranslationKeyframe, currentRotationKeyframe;
  float mat_final[16];  // animated transform in model space
  int parent;           // -1 for a root
};

struct MODEL {
  char* pModelName;
  int numMeshes;
  Mesh* pMeshes;
  int numMaterials;
  Material* pMaterials;
  int numTriangles;
  Triangle* pTriangles;
  int numVertices;
  Vertex* pVertices;
  int numJoints;
  Joint* pJoints;
  TIMER* pTimer;
  double totalTime;  // milliseconds of the file's animation
  int looping;
  float fileFps;     // the file's frames per second: frame f is keyed at f / fileFps seconds
  int totalFrames;   // the file's frame count
  // Clip timing: frame f starts frameMs * f into the key track, and the track runs clockRate
  // times as fast as the clock. 0 reads as the fixed 24 frames a second of MODEL_FRAME_MS.
  double frameMs;
  double clockRate;
  float* pSkinned;  // 3 per vertex: where each vertex stands in the pose being drawn
  // The model whose meshes, materials, triangles, vertices and keyframes this one draws, or
  // null when it owns them. A sharing model has its own joints' pose, clock and skinning.
  const MODEL* pShared;
};

// Frames of every clip play at this rate, whatever the file says.
constexpr double MODEL_FRAME_MS = 41.666666666666664;

// --- Life cycle ---
void Model_New(MODEL* mod);     // empty model with a started clock
void Model_Delete(MODEL* mod);  // releases all it owns, its hold on its texture slots included
// Makes copy (prepared with Model_New) draw owner's data with a pose and clock of its own,
// rewound; owner must outlive it. Many enemies of a kind share one loaded model this way.
void Model_Share(MODEL* copy, const MODEL* owner);

// --- Loading (the MS3D reader is in milkshapemodel.h) ---
// Each named texture into a slot shared with every other user of the file; needs GL.
void Model_ReloadTextures(MODEL* mod);
void Model_SetJointKeyframe(MODEL* mod, int jointIndex, int keyframeIndex, float time, const float* parameter,
                            int isRotation);

// --- Animation and drawing ---
// Clips in the file's own frames, played at fps frames a second; fps 0 (or a file without a
// usable rate) keeps the fixed 24 frames a second every shipped model is made for.
void Model_SetClipRate(MODEL* mod, float fps);
void Model_SetupJoints(MODEL* mod);  // bind pose; once, after loading
void Model_Restart(MODEL* mod);      // cursors to 0, bind pose, clock to 0
// Poses every joint for the current clock time within frames start to end - 1, looping.
void Model_AdvanceAnimation(MODEL* mod, float start, float end);
// Skins every vertex once for the current pose and draws each mesh with one indexed call;
// normals are skinned and sent only while lighting is on. A model wholly out of the current
// view sets its meshes' materials but sends no triangles. Gives back the triangles sent.
int Model_Draw(MODEL* mod);
// Model_Draw turned by yaw degrees about the vertical, scaled by scale and lifted by offsetY
// model units (so by offsetY * scale world units).
void Model_DrawPlaced(MODEL* mod, float scale, float offsetY, float yaw);
// The box around the model's vertices at the bind pose (posed 0) or as last posed (posed 1),
// in model units; false for a model without vertices.
bool Model_Bounds(const MODEL* mod, int posed, float low[3], float high[3]);
