// milkshapemodel.cpp -- reads MilkShape 3D binary files into a MODEL, checking every count
// and index against the file before it is used.
#include "model/milkshapemodel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/kovaalloc.h"
#include "core/kovafile.h"
#include "core/kovatexman.h"
#include "extern/platform.h"

// The file's records, packed as MilkShape writes them (little-endian, like every machine
// the game runs on).
#pragma pack(push, 1)
struct MS3DHeader {
  char ID[10];
  int32_t version;
};
struct MS3DVertex {
  uint8_t flags;
  float vertex[3];
  int8_t boneID;
  uint8_t refCount;
};
struct MS3DTriangle {
  uint16_t flags;
  uint16_t vertexIndices[3];
  float vertexNormals[3][3];
  float s[3];
  float t[3];
  uint8_t smoothingGroup;
  uint8_t groupIndex;
};
struct MS3DMaterial {
  char name[32];
  float ambient[4], diffuse[4], specular[4], emissive[4];
  float shininess;
  float transparency;
  uint8_t mode;
  char texture[128];
  char alphamap[128];
};
struct MS3DJoint {
  uint8_t flags;
  char name[32];
  char parentName[32];
  float rotation[3];
  float translation[3];
  uint16_t numRotationKeyframes;
  uint16_t numTranslationKeyframes;
};
struct MS3DKeyframe {
  float time;
  float parameter[3];
};
#pragma pack(pop)
static_assert(sizeof(MS3DHeader) == 14 && sizeof(MS3DVertex) == 15 && sizeof(MS3DTriangle) == 70 &&
                  sizeof(MS3DMaterial) == 361 && sizeof(MS3DJoint) == 93 && sizeof(MS3DKeyframe) == 16,
              "MS3D records are packed");

static constexpr size_t MS3D_GROUP_MIN_SIZE = 1 + 32 + 2 + 1;  // flags, name, count, material
static constexpr size_t MS3D_NAME_SIZE = 32;

// A bounded cursor over the file image: every read checks what is left.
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
  template <typename Record>
  bool read(Record* out) {
    const unsigned char* p = take(sizeof *out);
    if (p) std::memcpy(out, p, sizeof *out);
    return p != nullptr;
  }
};

static bool readU16(Ms3dReader& in, int* out) {
  uint16_t value;
  if (!in.read(&value)) return false;
  *out = value;
  return true;
}

// A fixed-size name field: its text up to the first zero, never past the field.
static std::string fieldText(const char* text, size_t fieldSize) { return std::string(text, strnlen(text, fieldSize)); }

static char* copyString(const std::string& text) {
  char* copy = kovaNewArrayOrDie<char>(text.size() + 1, "out of memory\n");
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
  MS3DHeader header;
  if (!in.read(&header) || std::memcmp(header.ID, "MS3D000000", 10) != 0) return false;
  return header.version == 3 || header.version == 4;
}

static bool readVertices(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, sizeof(MS3DVertex))) return false;
  mod->pVertices = kovaNewArray<Vertex>(count);
  if (!mod->pVertices) return false;
  mod->numVertices = count;
  for (int i = 0; i < count; ++i) {
    MS3DVertex record;
    if (!in.read(&record)) return false;
    Vertex& vertex = mod->pVertices[i];
    for (int k = 0; k < 3; ++k) vertex.location[k] = record.vertex[k];
    vertex.boneID = record.boneID;
  }
  return true;
}

static bool readTriangles(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, sizeof(MS3DTriangle))) return false;
  mod->pTriangles = kovaNewArray<Triangle>(count);
  if (!mod->pTriangles) return false;
  mod->numTriangles = count;
  for (int i = 0; i < count; ++i) {
    MS3DTriangle record;
    if (!in.read(&record)) return false;
    Triangle& triangle = mod->pTriangles[i];
    for (int corner = 0; corner < 3; ++corner) {
      triangle.vertexIndices[corner] = record.vertexIndices[corner];
      if (triangle.vertexIndices[corner] >= mod->numVertices) return false;
      for (int k = 0; k < 3; ++k) triangle.vertexNormals[corner][k] = record.vertexNormals[corner][k];
      triangle.s[corner] = record.s[corner];
      triangle.t[corner] = 1.0f - record.t[corner];
    }
  }
  return true;
}

static bool readGroups(Ms3dReader& in, MODEL* mod) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, MS3D_GROUP_MIN_SIZE)) return false;
  mod->pMeshes = kovaNewArray<Mesh>(count);
  if (!mod->pMeshes) return false;
  mod->numMeshes = count;
  for (int i = 0; i < count; ++i) {
    Mesh& mesh = mod->pMeshes[i];
    int triangles;
    if (!in.take(1 + MS3D_NAME_SIZE) || !readU16(in, &triangles) || !in.fits(triangles, 2)) return false;
    mesh.pTriangleIndices = kovaNewArray<int>(triangles);
    if (!mesh.pTriangleIndices) return false;
    mesh.numTriangles = triangles;
    for (int k = 0; k < triangles; ++k) {
      if (!readU16(in, &mesh.pTriangleIndices[k]) || mesh.pTriangleIndices[k] >= mod->numTriangles) return false;
    }
    int8_t material;
    if (!in.read(&material)) return false;
    mesh.materialIndex = material;
  }
  return true;
}

// A folder as a prefix to compare: forward slashes, no leading "./", a trailing slash unless empty.
static std::string folderPrefix(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  while (folder.compare(0, 2, "./") == 0) folder.erase(0, 2);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A texture entry starting with dot and backslash names a file beside the model (MilkShape
// writes them so). Textures load from the resource folder, so the entry becomes the model's
// folder seen from there: "skin.tga" for models/hero.ms3d under "./models/", "orc/skin.tga"
// for models/orc/hero.ms3d. A model outside the resource folder keeps the bare file name.
// Other entries are already relative to the resource folder and stay as they are.
static std::string textureName(const std::string& entry, const std::string& directory) {
  if (entry.size() < 2 || entry[0] != '.' || entry[1] != '\\') return entry;
  const std::string file = entry.substr(2);
  const std::string folder = folderPrefix(directory), resources = folderPrefix(kovaResDir);
  if (folder.compare(0, resources.size(), resources) != 0) return file;
  return folder.substr(resources.size()) + file;
}

static bool readMaterials(Ms3dReader& in, MODEL* mod, const std::string& directory) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, sizeof(MS3DMaterial))) return false;
  mod->pMaterials = kovaNewArray<Material>(count);
  if (!mod->pMaterials) return false;
  mod->numMaterials = count;
  for (int i = 0; i < count; ++i) {
    MS3DMaterial record;
    if (!in.read(&record)) return false;
    Material& material = mod->pMaterials[i];
    for (int k = 0; k < 4; ++k) {
      material.ambient[k] = record.ambient[k];
      material.diffuse[k] = record.diffuse[k];
      material.specular[k] = record.specular[k];
      material.emissive[k] = record.emissive[k];
    }
    material.shininess = record.shininess;
    std::string entry = fieldText(record.texture, sizeof record.texture);
    material.pTextureFilename = copyString(textureName(entry, directory));
  }
  for (int i = 0; i < mod->numMeshes; ++i) {
    int index = mod->pMeshes[i].materialIndex;
    if (index < -1 || index >= count) return false;
  }
  return true;
}

static bool readAnimationValues(Ms3dReader& in, MODEL* mod) {
  float framesPerSecond, currentTime;
  int32_t totalFrames;
  if (!in.read(&framesPerSecond) || !in.read(&currentTime) || !in.read(&totalFrames)) return false;
  mod->totalTime = 1000.0 * totalFrames / framesPerSecond;
  mod->fileFps = framesPerSecond;
  mod->totalFrames = totalFrames;
  return true;
}

// One entry of the parent look-up table: a joint and its name inside the file image.
struct JointNameListRec {
  int jointIndex;
  const char* pName;
};

static bool sameJointName(const char* a, const char* b) { return strncasecmp(a, b, MS3D_NAME_SIZE) == 0; }

// Walks the joint records once to check that they fit and to collect their names.
static bool buildNameTable(Ms3dReader in, int count, std::vector<JointNameListRec>& names) {
  names.reserve(count);
  for (int i = 0; i < count; ++i) {
    const unsigned char* record = in.data + in.pos;
    MS3DJoint joint;
    if (!in.read(&joint)) return false;
    size_t keys = static_cast<size_t>(joint.numRotationKeyframes) + joint.numTranslationKeyframes;
    if (!in.take(keys * sizeof(MS3DKeyframe))) return false;
    names.push_back({i, reinterpret_cast<const char*>(record + offsetof(MS3DJoint, name))});
  }
  return true;
}

// The parent's index, -1 for a root; -2 when no joint has the name, -3 when the parent comes
// after the joint (the poses are computed parents first).
static int findParent(const char* parentName, int self, const std::vector<JointNameListRec>& names) {
  if (parentName[0] == '\0') return -1;
  for (const JointNameListRec& entry : names) {
    if (!sameJointName(entry.pName, parentName)) continue;
    return entry.jointIndex < self ? entry.jointIndex : -3;
  }
  return -2;
}

static bool readKeyframes(Ms3dReader& in, MODEL* mod, int joint, int count, int isRotation) {
  for (int k = 0; k < count; ++k) {
    MS3DKeyframe record;
    if (!in.read(&record)) return false;
    float parameter[3] = {record.parameter[0], record.parameter[1], record.parameter[2]};
    Model_SetJointKeyframe(mod, joint, k, 1000.0f * record.time, parameter, isRotation);
  }
  return true;
}

static bool readJoints(Ms3dReader& in, MODEL* mod, int flags) {
  int count;
  if (!readU16(in, &count) || !in.fits(count, sizeof(MS3DJoint))) return false;
  std::vector<JointNameListRec> names;
  if (!buildNameTable(in, count, names)) return false;
  mod->pJoints = kovaNewArray<Joint>(count);
  if (!mod->pJoints) return false;
  mod->numJoints = count;
  for (int i = 0; i < count; ++i) {
    const char* parentName = reinterpret_cast<const char*>(in.data + in.pos + offsetof(MS3DJoint, parentName));
    MS3DJoint record;
    if (!in.read(&record)) return false;
    Joint& joint = mod->pJoints[i];
    joint.parent = findParent(parentName, i, names);
    if (joint.parent == -2 && (flags & MS3D_REPORT_ERRORS))
      platformMessageBox("Unable to find parent bone in MS3D file", "Error");
    if (joint.parent < -1) {
      joint.parent = -1;
      return false;
    }
    for (int k = 0; k < 3; ++k) {
      joint.localRotation[k] = record.rotation[k];
      joint.localTranslation[k] = record.translation[k];
    }
    joint.numRotationKeyframes = record.numRotationKeyframes;
    joint.numTranslationKeyframes = record.numTranslationKeyframes;
    joint.pRotationKeyframes = kovaNewArray<Keyframe>(joint.numRotationKeyframes);
    if (!joint.pRotationKeyframes) return false;
    joint.pTranslationKeyframes = kovaNewArray<Keyframe>(joint.numTranslationKeyframes);
    if (!joint.pTranslationKeyframes) return false;
    if (!readKeyframes(in, mod, i, joint.numRotationKeyframes, 1) ||
        !readKeyframes(in, mod, i, joint.numTranslationKeyframes, 0))
      return false;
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
  std::vector<unsigned char> buffer;
  // A refused file has been named with its reason; the caller names a missing one.
  if (kovaReadDataFile(filename, KovaFileKind::Model, &buffer) != KOVA_READ_OK) return 0;
  if (!Model_LoadModelMemory(mod, buffer.data(), buffer.size(), filename, modelname,
                             MS3D_LOAD_TEXTURES | MS3D_REPORT_ERRORS)) {
    kovaReportBadFile(filename, "not a MilkShape 3D model of version 3 or 4, cut short, or with indices out of range");
    return 0;
  }
  return 1;
}
