// ms3dwriter.h -- MilkShape 3D binary files built from a description, for the campaign and the model tests.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Ms3dVertexDesc {
  std::array<float, 3> position;
  int boneId = -1;
};

struct Ms3dTriangleDesc {
  std::array<int, 3> vertices;
  std::array<std::array<float, 3>, 3> normals = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
  std::array<float, 3> s = {0, 0, 0};
  std::array<float, 3> t = {0, 0, 0};  // as stored in the file
};

struct Ms3dGroupDesc {
  std::vector<int> triangles;
  int material = -1;
  std::string name = "group";
};

struct Ms3dMaterialDesc {
  std::array<float, 4> ambient = {0.2f, 0.2f, 0.2f, 1};
  std::array<float, 4> diffuse = {0.8f, 0.8f, 0.8f, 1};
  std::array<float, 4> specular = {0, 0, 0, 1};
  std::array<float, 4> emissive = {0, 0, 0, 1};
  float shininess = 0;
  std::string texture;
  std::string name = "material";
};

struct Ms3dKeyDesc {
  float seconds;
  std::array<float, 3> value;
};

struct Ms3dJointDesc {
  std::string name;
  std::string parent;  // empty for a root
  std::array<float, 3> rotation = {0, 0, 0};
  std::array<float, 3> translation = {0, 0, 0};
  std::vector<Ms3dKeyDesc> rotationKeys;
  std::vector<Ms3dKeyDesc> translationKeys;
};

struct Ms3dDesc {
  int version = 4;
  std::vector<Ms3dVertexDesc> vertices;
  std::vector<Ms3dTriangleDesc> triangles;
  std::vector<Ms3dGroupDesc> groups;
  std::vector<Ms3dMaterialDesc> materials;
  float framesPerSecond = 24;
  float currentTime = 0;
  int totalFrames = 0;
  std::vector<Ms3dJointDesc> joints;
  std::string trailer;  // bytes after the joints (a later MilkShape's extras)
};

std::string makeMs3d(const Ms3dDesc& desc);
