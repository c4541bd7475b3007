// ms3dwriter.cpp -- writes the packed little-endian MS3D records.
#include "ms3dwriter.h"

#include <cstdint>
#include <cstring>

namespace {

// Builds a MilkShape 3D file as one string, field by field and without padding. makeMs3d walks the
// description in the order of the file format and appends through Out, whose wider writers all
// come down to bytes, low byte first. Each list is preceded by its count, so a reader finds its
// way by position alone and no write may be moved, dropped or widened.
struct Out {
  std::string bytes;
  void u8(int v) { bytes.push_back(static_cast<char>(v & 0xff)); }
  // Low byte first: 300 (0x012C) becomes 2C 01. Higher bits are cut off, so counts and indices
  // must fit in 16 bits.
  void u16(int v) {
    u8(v);
    u8(v >> 8);
  }
  void i32(int32_t v) {
    // Shifts an unsigned copy, which keeps negative values well defined.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8(static_cast<int>(u >> (8 * i)));
  }
  void f32(float f) {
    uint32_t u;
    // Copies the bits of the float; a cast would convert the value instead.
    std::memcpy(&u, &f, 4);
    i32(static_cast<int32_t>(u));
  }
  template <size_t N>
  void floats(const std::array<float, N>& values) {
    for (float f : values) f32(f);
  }
  // Fills exactly field bytes: a short text is padded with zeros, a long one is cut and then has
  // no closing zero.
  void text(const std::string& s, size_t field) {
    std::string padded = s.substr(0, field);
    padded.resize(field, '\0');
    bytes += padded;
  }
};

}  // namespace

std::string makeMs3d(const Ms3dDesc& d) {
  Out o;
  // Ten characters with no zero after them; the version follows directly.
  o.bytes = "MS3D000000";
  o.i32(d.version);
  o.u16(static_cast<int>(d.vertices.size()));
  for (const Ms3dVertexDesc& v : d.vertices) {
    o.u8(0);
    o.floats(v.position);
    // The default of -1 is written as the byte FF.
    o.u8(v.boneId);
    o.u8(1);
  }
  o.u16(static_cast<int>(d.triangles.size()));
  for (const Ms3dTriangleDesc& t : d.triangles) {
    o.u16(0);
    for (int v : t.vertices) o.u16(v);
    for (const auto& n : t.normals) o.floats(n);
    o.floats(t.s);
    o.floats(t.t);
    o.u8(1);
    o.u8(0);
  }
  o.u16(static_cast<int>(d.groups.size()));
  for (const Ms3dGroupDesc& g : d.groups) {
    o.u8(0);
    o.text(g.name, 32);
    o.u16(static_cast<int>(g.triangles.size()));
    for (int t : g.triangles) o.u16(t);
    o.u8(g.material);
  }
  o.u16(static_cast<int>(d.materials.size()));
  for (const Ms3dMaterialDesc& m : d.materials) {
    o.text(m.name, 32);
    o.floats(m.ambient);
    o.floats(m.diffuse);
    o.floats(m.specular);
    o.floats(m.emissive);
    o.f32(m.shininess);
    o.f32(1.0f);
    o.u8(0);
    o.text(m.texture, 128);
    o.text("", 128);
  }
  o.f32(d.framesPerSecond);
  o.f32(d.currentTime);
  o.i32(d.totalFrames);
  o.u16(static_cast<int>(d.joints.size()));
  for (const Ms3dJointDesc& j : d.joints) {
    o.u8(0);
    o.text(j.name, 32);
    o.text(j.parent, 32);
    o.floats(j.rotation);
    o.floats(j.translation);
    // Both counts come before either list of keys, so they cannot be written next to their loops.
    o.u16(static_cast<int>(j.rotationKeys.size()));
    o.u16(static_cast<int>(j.translationKeys.size()));
    for (const Ms3dKeyDesc& k : j.rotationKeys) {
      o.f32(k.seconds);
      o.floats(k.value);
    }
    for (const Ms3dKeyDesc& k : j.translationKeys) {
      o.f32(k.seconds);
      o.floats(k.value);
    }
  }
  // The trailer is added as it is, without a count or length.
  return o.bytes + d.trailer;
}
