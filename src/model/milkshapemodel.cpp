// milkshapemodel.cpp -- reads MilkShape 3D binary files into a MODEL, checking every count
// and index against the file before it is used.
#include "model/milkshapemodel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/kovafile.h"
#include "extern/platform.h"

static constexpr size_t MS3D_HEADER_SIZE = 14;
static constexpr size_t MS3D_VERTEX_SIZE = 15;
static constexpr size_t MS3D_TRIANGLE_SIZE = 70;
static constexpr size_t MS3D_GROUP_MIN_SIZE = 1 + 32 + 2 + 1;
static constexpr size_t MS3D_MATERIAL_SIZE = 361;
static constexpr size_t MS3D_JOINT_SIZE = 93;
static constexpr size_t MS3D_KEYFRAME_SIZE = 16;
static constexpr size_t MS3D_NAME_SIZE = 32;
static constexpr size_t MS3D_TEXTURE_NAME_SIZE = 128;

// A bounded little-endian cursor over the file image: every read checks what is left.
struct Ms3dReader {
  const unsigned char* data;
  size_t size;
  size_t pos;

  size_t left() const { return size - pos; }
  // Whether count records of recordSize bytes still fit (without overflow).
  bool fits(size_t count, size_t recordSize) const { return count <= left() / recordSize; }
  const unsigned char* take(size_t bytes) {
    if (bytes > left()) return nullptr;
    const unsigned char* p = data + pos;
    pos += bytes;
    return p;
  }
};

static uint16_t getU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

static uint32_t getU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

static float getF32(const unsigned char* p) {
  uint32_t bits = getU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

static void getF32s(const unsigned char* p, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = getF32(p + 4 * i);
}

static bool readU16(Ms3dReader& in, int* out) {
  const unsigned char* p = in.take(2);
  if (!p) return false;
  *out = getU16(p);
  return true;
}

// A fixed-size name field: its text up to the first zero, never past the field.
static std::string fieldText(const unsigned char* p, size_t fieldSize) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, fieldSize));
}

static char* copyString(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The folder of the model file, without its last slash or backslash; empty when it has none.
static std::string modelDirectory(const char* filename) {
  std::string name = filename ? filename : "";
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

static bool readHeader(Ms3dReader& in) {
  const unsigned char* p = in.take(MS3D_HEADER_SIZE);
  if (!p || std::memcmp(p, "MS3D000000", 10) != 0) return false;
  int32_t version = static_cast<int32_t>(getU32(p + 10));
  return version == 3 || version == 4;
}

static bool readVertices(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_VERTEX_SIZE)) return false;
  mod->pVertices = new Vertex[count]();
  mod->numVertices = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(MS3D_VERTEX_SIZE);
    Vertex& vertex = mod->pVertices[i];
    getF32s(p + 1, vertex.location, 3);
    vertex.boneID = static_cast<signed char>(p[13]);
  }
  return true;
}

static bool readTriangles(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_TRIANGLE_SIZE)) return false;
  mod->pTriangles = new Triangle[count]();
  mod->numTriangles = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(MS3D_TRIANGLE_SIZE);
    Triangle& triangle = mod->pTriangles[i];
    for (int corner = 0; corner < 3; ++corner) {
      triangle.vertexIndices[corner] = getU16(p + 2 + 2 * corner);
      if (triangle.vertexIndices[corner] >= mod->numVertices) return false;
      getF32s(p + 8 + 12 * corner, triangle.vertexNormals[corner], 3);
      triangle.s[corner] = getF32(p + 44 + 4 * corner);
      triangle.t[corner] = 1.0f - getF32(p + 56 + 4 * corner);
    }
  }
  return true;
}

static bool readGroups(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_GROUP_MIN_SIZE)) return false;
  mod->pMeshes = new Mesh[count]();
  mod->numMeshes = count;
  for (int i = 0; i < count; ++i) {
    Mesh& mesh = mod->pMeshes[i];
    int triangles;
    if (!in.take(1 + MS3D_NAME_SIZE) || !readU16(in, &triangles) || !in.fits(triangles, 2)) return false;
    mesh.pTriangleIndices = new int[triangles]();
    mesh.numTriangles = triangles;
    for (int k = 0; k < triangles; ++k) {
      mesh.pTriangleIndices[k] = getU16(in.take(2));
      if (mesh.pTriangleIndices[k] >= mod->numTriangles) return false;
    }
    const unsigned char* material = in.take(1);
    if (!material) return false;
    mesh.materialIndex = static_cast<signed char>(material[0]);
  }
  return true;
}

// A texture entry starting with dot and backslash is relative to the model's folder: the
// folder followed by the entry without its dot.
static std::string textureName(const std::string& entry, const std::string& directory) {
  if (entry.size() >= 2 && entry[0] == '.' && entry[1] == '\\') return directory + entry.substr(1);
  return entry;
}

static bool readMaterials(Ms3dReader& in, MODEL* mod, const std::string& directory) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_MATERIAL_SIZE)) return false;
  mod->pMaterials = new Material[count]();
  mod->numMaterials = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(MS3D_MATERIAL_SIZE);
    Material& material = mod->pMaterials[i];
    getF32s(p + 32, material.ambient, 4);
    getF32s(p + 48, material.diffuse, 4);
    getF32s(p + 64, material.specular, 4);
    getF32s(p + 80, material.emissive, 4);
    material.shininess = getF32(p + 96);
    material.pTextureFilename = copyString(textureName(fieldText(p + 105, MS3D_TEXTURE_NAME_SIZE), directory));
  }
  for (int i = 0; i < mod->numMeshes; ++i) {
    int index = mod->pMeshes[i].materialIndex;
    if (index < -1 || index >= count) return false;
  }
  return true;
}

static bool readAnimationValues(Ms3dReader& in, MODEL* mod) {
  const unsigned char* p = in.take(12);
  if (!p) return false;
  float framesPerSecond = getF32(p);
  int32_t totalFrames = static_cast<int32_t>(getU32(p + 8));
  mod->totalTime = 1000.0 * totalFrames / framesPerSecond;
  return true;
}

// One entry of the parent look-up table: a joint and its name inside the file image.
struct JointNameListRec {
  int jointIndex;
  const unsigned char* pName;
};

static bool sameJointName(const unsigned char* a, const unsigned char* b) {
  return strncasecmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), MS3D_NAME_SIZE) == 0;
}

// Walks the joint records once to check that they fit and to collect their names.
static bool buildNameTable(Ms3dReader in, int count, std::vector<JointNameListRec>& names) {
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(MS3D_JOINT_SIZE);
    if (!p) return false;
    size_t keys = static_cast<size_t>(getU16(p + 89)) + getU16(p + 91);
    if (!in.take(keys * MS3D_KEYFRAME_SIZE)) return false;
    names.push_back({i, p + 1});
  }
  return true;
}

// The parent's index, -1 for a root; -2 when no joint has the name, -3 when the parent comes
// after the joint (the poses are computed parents first).
static int findParent(const unsigned char* parentName, int self, const std::vector<JointNameListRec>& names) {
  if (parentName[0] == '\0') return -1;
  for (const JointNameListRec& entry : names) {
    if (!sameJointName(entry.pName, parentName)) continue;
    return entry.jointIndex < self ? entry.jointIndex : -3;
  }
  return -2;
}

static void readKeyframes(Ms3dReader& in, MODEL* mod, int joint, int count, int isRotation) {
  for (int k = 0; k < count; ++k) {
    const unsigned char* p = in.take(MS3D_KEYFRAME_SIZE);
    float parameter[3];
    getF32s(p + 4, parameter, 3);
    Model_SetJointKeyframe(mod, joint, k, 1000.0f * getF32(p), parameter, isRotation);
  }
}

static bool readJoints(Ms3dReader& in, MODEL* mod, int flags) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_JOINT_SIZE)) return false;
  std::vector<JointNameListRec> names;
  if (!buildNameTable(in, count, names)) return false;
  mod->pJoints = new Joint[count]();
  mod->numJoints = count;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = in.take(MS3D_JOINT_SIZE);
    Joint& joint = mod->pJoints[i];
    joint.parent = findParent(p + 33, i, names);
    if (joint.parent == -2 && (flags & MS3D_REPORT_ERRORS))
      platformMessageBox("Unable to find parent bone in MS3D file", "Error");
    if (joint.parent < -1) {
      joint.parent = -1;
      return false;
    }
    getF32s(p + 65, joint.localRotation, 3);
    getF32s(p + 77, joint.localTranslation, 3);
    joint.numRotationKeyframes = getU16(p + 89);
    joint.numTranslationKeyframes = getU16(p + 91);
    joint.pRotationKeyframes = new Keyframe[joint.numRotationKeyframes]();
    joint.pTranslationKeyframes = new Keyframe[joint.numTranslationKeyframes]();
    readKeyframes(in, mod, i, joint.numRotationKeyframes, 1);
    readKeyframes(in, mod, i, joint.numTranslationKeyframes, 0);
  }
  return true;
}

static bool boneIdsInRange(const MODEL* mod) {
  for (int i = 0; i < mod->numVertices; ++i) {
    int bone = mod->pVertices[i].boneID;
    if (bone < -1 || bone >= mod->numJoints) return false;
  }
  return true;
}

int Model_LoadModelMemory(MODEL* mod, const unsigned char* data, size_t size, const char* filename,
                          const char* modelname, int flags) {
  Ms3dReader in = {data, data ? size : 0, 0};
  std::string directory = modelDirectory(filename);
  if (!readHeader(in) || !readVertices(in, mod) || !readTriangles(in, mod) || !readGroups(in, mod) ||
      !readMaterials(in, mod, directory))
    return 0;
  mod->pModelName = copyString(modelname ? modelname : "");
  if (!readAnimationValues(in, mod) || !readJoints(in, mod, flags) || !boneIdsInRange(mod)) return 0;
  // Textures only once the whole file has proved sound, so a refused file takes no slots.
  if (flags & MS3D_LOAD_TEXTURES) Model_ReloadTextures(mod);
  Model_SetupJoints(mod);
  Model_Restart(mod);
  return 1;
}

int Model_LoadModelData(MODEL* mod, const char* filename, const char* modelname) {
  FILE* file = kovaOpenFile(filename, "rb");
  if (!file) return 0;
  std::vector<unsigned char> buffer;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) buffer.insert(buffer.end(), chunk, chunk + got);
  std::fclose(file);
  return Model_LoadModelMemory(mod, buffer.data(), buffer.size(), filename, modelname,
                               MS3D_LOAD_TEXTURES | MS3D_REPORT_ERRORS);
}
