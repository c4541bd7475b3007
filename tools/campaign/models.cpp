// models.cpp -- the jointed characters and the bonus gem, written as MilkShape 3D (version 4) files.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "gameplay/kovaenemykind.h"
#include "makedata.h"
#include "ms3dwriter.h"

namespace {

const float PI = 3.14159265f;
const int FPS = 24;

struct Vert {
  float x, y, z;
  int bone;
};
struct Tri {
  int v[3];
  float n[3];
  float s[3], t[3];  // t as the game wants it: 0 at the bottom of the skin
};

enum Joint { HIPS, CHEST, HEAD, ARM_L, ARM_R, LEG_L, LEG_R, JOINTS };
const char* JOINT_NAMES[JOINTS] = {"hips", "chest", "head", "arm_l", "arm_r", "leg_l", "leg_r"};
const int JOINT_PARENT[JOINTS] = {-1, HIPS, CHEST, CHEST, CHEST, HIPS, HIPS};

struct Pose {
  float rot[JOINTS][3] = {};
  float bob = 0;  // hips' vertical offset
};

// A character's look: proportions in units of its height, and its skin colours.
struct Body {
  const char* skin;
  float height, footY;
  float shoulder, hipWidth, chestDepth, limb, headSize;
  float skinRgb[3], shirtRgb[3], legRgb[3], eyeRgb[3];
  float gait;  // stride amplitude in radians
};

struct Mesh {
  std::vector<Vert> verts;
  std::vector<Tri> tris;
};

// Adds an axis-aligned box bound to one joint; patch picks the 32 x 32 cell of the skin
// (column, row from the bottom) for every side, frontPatch for the +z side.
void addBox(Mesh& m, int bone, float x0, float y0, float z0, float x1, float y1, float z1, int patch,
            int frontPatch) {
  struct Side {
    float o[3], u[3], v[3];
    float w, h;
    bool front;
  };
  float dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
  Side sides[6] = {
      {{x0, y0, z1}, {1, 0, 0}, {0, 1, 0}, dx, dy, true},    // +z
      {{x1, y0, z0}, {-1, 0, 0}, {0, 1, 0}, dx, dy, false},  // -z
      {{x1, y0, z1}, {0, 0, -1}, {0, 1, 0}, dz, dy, false},  // +x
      {{x0, y0, z0}, {0, 0, 1}, {0, 1, 0}, dz, dy, false},   // -x
      {{x0, y1, z1}, {1, 0, 0}, {0, 0, -1}, dx, dz, false},  // +y
      {{x0, y0, z0}, {1, 0, 0}, {0, 0, 1}, dx, dz, false},   // -y
  };
  for (const Side& s : sides) {
    int p = s.front ? frontPatch : patch;
    float s0 = (p % 4) / 4.0f, t0 = (p / 4) / 4.0f, inset = 1.0f / 128;
    int base = int(m.verts.size());
    float n[3] = {s.u[1] * s.v[2] - s.u[2] * s.v[1], s.u[2] * s.v[0] - s.u[0] * s.v[2],
                  s.u[0] * s.v[1] - s.u[1] * s.v[0]};
    float cs[4] = {0, 1, 1, 0}, ct[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; c++)
      m.verts.push_back({s.o[0] + s.u[0] * s.w * cs[c] + s.v[0] * s.h * ct[c],
                         s.o[1] + s.u[1] * s.w * cs[c] + s.v[1] * s.h * ct[c],
                         s.o[2] + s.u[2] * s.w * cs[c] + s.v[2] * s.h * ct[c], bone});
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tc : corners) {
      Tri t;
      for (int k = 0; k < 3; k++) {
        t.v[k] = base + tc[k];
        t.s[k] = s0 + inset + cs[tc[k]] * (0.25f - 2 * inset);
        t.t[k] = t0 + inset + ct[tc[k]] * (0.25f - 2 * inset);
      }
      for (int k = 0; k < 3; k++) t.n[k] = n[k];
      m.tris.push_back(t);
    }
  }
}

// The first frame of the earliest clip, and one past the last frame of the latest.
int clipsStart(const CLIPSET& clips) {
  float first = clips.clip[0].first;
  for (const CLIPRANGE& c : clips.clip) first = std::min(first, c.first);
  return int(first);
}
int clipsEnd(const CLIPSET& clips) {
  float last = 0;
  for (const CLIPRANGE& c : clips.clip) last = std::max(last, c.last);
  return int(last) + 1;
}

// Where frame falls in clip: 0 at its first frame, 1 at its last; -1 outside it.
float clipPhase(const CLIPRANGE& clip, int frame) {
  if (frame < clip.first || frame > clip.last) return -1;
  return (frame - clip.first) / (clip.last - clip.first);
}

// The pose of every clip the game plays, at a frame number of the kind's clip ranges.
Pose poseAt(int frame, const Body& b, const CLIPSET& clips) {
  Pose p;
  float walk = clipPhase(clips.clip[CLIP_WALK], frame), attack = clipPhase(clips.clip[CLIP_ATTACK], frame);
  float hit = clipPhase(clips.clip[CLIP_HIT], frame), idle = clipPhase(clips.clip[CLIP_IDLE], frame);
  if (walk >= 0) {  // one stride cycle
    float ph = walk * 2 * PI, sw = std::sin(ph) * b.gait;
    p.rot[LEG_L][0] = sw, p.rot[LEG_R][0] = -sw;
    p.rot[ARM_L][0] = -sw * 0.8f, p.rot[ARM_R][0] = sw * 0.8f;
    p.rot[CHEST][1] = sw * 0.15f;
    p.bob = std::fabs(std::cos(ph)) * 0.03f * b.height;
  } else if (attack >= 0) {  // both arms come up and strike down
    static const float raise[11] = {0, -0.6f, -1.3f, -1.9f, -2.3f, -2.0f, -1.0f, -0.2f, 0.1f, 0.05f, 0};
    float r = raise[std::lround(attack * 10)];
    p.rot[ARM_L][0] = p.rot[ARM_R][0] = r;
    p.rot[CHEST][0] = (r < -1.5f ? -0.15f : 0.3f) * (attack < 0.85f ? 1.0f : 0.0f);
    p.rot[HEAD][0] = -0.5f * p.rot[CHEST][0];
  } else if (hit >= 0) {  // thrown back, arms out
    static const float k[6] = {0, 0.7f, 1.0f, 0.7f, 0.3f, 0};
    float a = k[std::lround(hit * 5)];
    p.rot[CHEST][0] = -0.45f * a, p.rot[HEAD][0] = -0.35f * a;
    p.rot[ARM_L][2] = 0.8f * a, p.rot[ARM_R][2] = -0.8f * a;
    p.rot[LEG_L][0] = 0.2f * a, p.rot[LEG_R][0] = -0.1f * a;
  } else if (idle >= 0) {  // breathing and a look around
    float ph = idle * 2 * PI;
    p.rot[CHEST][0] = 0.04f * std::sin(ph);
    p.rot[HEAD][1] = 0.35f * std::sin(ph);
    p.rot[ARM_L][2] = 0.06f + 0.04f * std::sin(ph), p.rot[ARM_R][2] = -p.rot[ARM_L][2];
  }
  return p;
}

struct JointOut {
  std::string name, parent;
  float rot[3], pos[3];
  std::vector<std::pair<float, std::array<float, 3>>> rotKeys, posKeys;
};

std::array<float, 3> vec3(const float* v) { return {v[0], v[1], v[2]}; }

// One group of every triangle with one material.
std::string ms3dBytes(const Mesh& m, int totalFrames, const std::string& texture, const float diffuse[3],
                      const std::vector<JointOut>& joints) {
  Ms3dDesc d;
  for (const Vert& v : m.verts) d.vertices.push_back({{v.x, v.y, v.z}, v.bone});
  Ms3dGroupDesc body;
  body.name = "body";
  body.material = 0;
  for (const Tri& t : m.tris) {
    Ms3dTriangleDesc out;
    out.vertices = {t.v[0], t.v[1], t.v[2]};
    out.normals = {vec3(t.n), vec3(t.n), vec3(t.n)};
    out.s = {t.s[0], t.s[1], t.s[2]};
    out.t = {1.0f - t.t[0], 1.0f - t.t[1], 1.0f - t.t[2]};  // the file counts v from the top
    body.triangles.push_back(int(d.triangles.size()));
    d.triangles.push_back(out);
  }
  d.groups.push_back(body);
  Ms3dMaterialDesc skin;
  skin.name = "skin";
  skin.ambient = {0.6f, 0.6f, 0.6f, 1};
  skin.diffuse = {diffuse[0], diffuse[1], diffuse[2], 1};
  skin.texture = texture;
  d.materials.push_back(skin);
  d.framesPerSecond = float(FPS);
  d.totalFrames = totalFrames;
  for (const JointOut& j : joints) {
    Ms3dJointDesc out;
    out.name = j.name;
    out.parent = j.parent;
    out.rotation = vec3(j.rot);
    out.translation = vec3(j.pos);
    for (const auto& k : j.rotKeys) out.rotationKeys.push_back({k.first, k.second});
    for (const auto& k : j.posKeys) out.translationKeys.push_back({k.first, k.second});
    d.joints.push_back(out);
  }
  return makeMs3d(d);
}

// A 128 x 128 skin: a 4 x 4 grid of 32-pixel patches (column, row from the bottom).
void makeSkin(const Body& b, uint32_t seed) {
  MdImage img(128, 128, 3);
  auto fill = [&](int patch, const float* rgb, float noise, const std::function<void(float, float, float*)>& extra) {
    int px = (patch % 4) * 32, py = (patch / 4) * 32;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        float n = 1 + noise * (mdFractal((px + x) / 6.0f, (py + y) / 6.0f, 3, seed) - 0.5f);
        float* p = img.at(px + x, py + y);
        for (int k = 0; k < 3; k++) p[k] = std::fmin(1.0f, rgb[k] * n);
        if (extra) extra((x + 0.5f) / 32, (y + 0.5f) / 32, p);
      }
  };
  const Body* body = &b;
  fill(0, b.skinRgb, 0.3f, [body](float u, float v, float* p) {  // face: eyes and mouth
    bool eye = v > 0.5f && v < 0.68f && ((u > 0.18f && u < 0.38f) || (u > 0.62f && u < 0.82f));
    bool mouth = v > 0.2f && v < 0.28f && u > 0.3f && u < 0.7f;
    if (eye)
      for (int k = 0; k < 3; k++) p[k] = body->eyeRgb[k];
    if (mouth)
      for (int k = 0; k < 3; k++) p[k] *= 0.35f;
  });
  fill(1, b.skinRgb, 0.45f, nullptr);
  fill(2, b.shirtRgb, 0.3f, [](float u, float v, float* p) {  // chest: a belt and an emblem
    if (v < 0.12f)
      for (int k = 0; k < 3; k++) p[k] *= 0.4f;
    if (std::hypot(u - 0.5f, v - 0.6f) < 0.14f) p[0] = std::fmin(1, p[0] + 0.4f), p[1] = std::fmin(1, p[1] + 0.35f);
  });
  fill(3, b.shirtRgb, 0.35f, nullptr);
  fill(4, b.shirtRgb, 0.3f, [body](float, float v, float* p) {  // sleeves, bare hands
    if (v < 0.25f)
      for (int k = 0; k < 3; k++) p[k] = body->skinRgb[k];
  });
  fill(5, b.legRgb, 0.3f, [](float, float v, float* p) {  // trousers over dark boots
    if (v < 0.22f)
      for (int k = 0; k < 3; k++) p[k] *= 0.35f;
  });
  fill(7, b.legRgb, 0.2f, nullptr);
  mdWriteTga(std::string("models/") + b.skin, img);
}

// The keyframes run from 0 to the end of the last clip; frames between 0 and the first clip
// blend from the rest pose into it.
void makeCharacter(const Body& b, const std::string& file, const CLIPSET& clips, uint32_t seed) {
  float H = b.height, f = b.footY;
  float hipY = f + 0.5f * H, shoulderY = f + 0.8f * H, sh = b.shoulder * H, hw = b.hipWidth * H;
  float cd = b.chestDepth * H, lw = b.limb * H, hs = b.headSize * H;
  // Joint positions in model space at the bind pose (no bind rotations).
  float jpos[JOINTS][3] = {{0, hipY, 0},           {0, hipY + 0.02f * H, 0},     {0, shoulderY + 0.02f * H, 0},
                           {sh + lw / 2, shoulderY, 0}, {-sh - lw / 2, shoulderY, 0}, {hw / 2, hipY - 0.02f * H, 0},
                           {-hw / 2, hipY - 0.02f * H, 0}};
  Mesh m;
  addBox(m, HIPS, -hw, hipY - 0.06f * H, -cd * 0.8f, hw, hipY + 0.05f * H, cd * 0.8f, 7, 7);
  addBox(m, CHEST, -sh, hipY + 0.03f * H, -cd, sh, shoulderY + 0.03f * H, cd, 3, 2);
  addBox(m, HEAD, -hs, shoulderY + 0.03f * H, -hs, hs, shoulderY + 0.03f * H + 2 * hs, hs, 1, 0);
  addBox(m, ARM_L, sh, shoulderY - 0.36f * H, -lw / 2, sh + lw, shoulderY + 0.03f * H, lw / 2, 4, 4);
  addBox(m, ARM_R, -sh - lw, shoulderY - 0.36f * H, -lw / 2, -sh, shoulderY + 0.03f * H, lw / 2, 4, 4);
  addBox(m, LEG_L, hw / 2 - lw * 0.6f, f, -lw * 0.6f, hw / 2 + lw * 0.6f, hipY - 0.02f * H, lw * 0.6f, 5, 5);
  addBox(m, LEG_R, -hw / 2 - lw * 0.6f, f, -lw * 0.6f, -hw / 2 + lw * 0.6f, hipY - 0.02f * H, lw * 0.6f, 5, 5);
  std::vector<JointOut> joints(JOINTS);
  for (int j = 0; j < JOINTS; j++) {
    JointOut& o = joints[j];
    o.name = JOINT_NAMES[j];
    o.parent = JOINT_PARENT[j] < 0 ? "" : JOINT_NAMES[JOINT_PARENT[j]];
    for (int k = 0; k < 3; k++) {
      o.rot[k] = 0;
      o.pos[k] = jpos[j][k] - (JOINT_PARENT[j] < 0 ? 0 : jpos[JOINT_PARENT[j]][k]);
    }
    for (int frame = 0; frame < clipsEnd(clips); frame++) {
      if (frame > 0 && frame < clipsStart(clips)) continue;
      Pose p = poseAt(frame, b, clips);
      float t = float(frame) / FPS;
      o.rotKeys.push_back({t, {p.rot[j][0], p.rot[j][1], p.rot[j][2]}});
      o.posKeys.push_back({t, {0, j == HIPS ? p.bob : 0.0f, 0}});
    }
  }
  mdWriteFile(file, ms3dBytes(m, clipsEnd(clips), b.skin, b.shirtRgb, joints));
  makeSkin(b, seed);
}

// The bonus: an octahedral gem with a ring, on one joint, centred on its origin.
void makeBonus() {
  Mesh m;
  const float r = 2.0f, h = 2.6f;
  const float ring[4][3] = {{r, 0, 0}, {0, 0, -r}, {-r, 0, 0}, {0, 0, r}};
  for (int i = 0; i < 4; i++)
    for (int tip = 0; tip < 2; tip++) {
      const float* a = ring[i];
      const float* c = ring[(i + 1) % 4];
      float top[3] = {0, tip == 0 ? h : -h, 0};
      const float* corner[3] = {top, tip == 0 ? c : a, tip == 0 ? a : c};
      float e1[3], e2[3], n[3];
      for (int k = 0; k < 3; k++) e1[k] = corner[1][k] - corner[0][k], e2[k] = corner[2][k] - corner[0][k];
      n[0] = e1[1] * e2[2] - e1[2] * e2[1], n[1] = e1[2] * e2[0] - e1[0] * e2[2], n[2] = e1[0] * e2[1] - e1[1] * e2[0];
      float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      Tri t;
      for (int k = 0; k < 3; k++) {
        t.n[k] = n[k] / len;
        t.v[k] = int(m.verts.size());
        m.verts.push_back({corner[k][0], corner[k][1], corner[k][2], 0});
      }
      const float s[3] = {0.5f, 0.0f, 1.0f}, tt[3] = {tip == 0 ? 1.0f : 0.0f, 0.5f, 0.5f};
      for (int k = 0; k < 3; k++) t.s[k] = s[k], t.t[k] = tt[k];
      m.tris.push_back(t);
    }
  JointOut root;
  root.name = "gem";
  root.parent = "";
  for (int k = 0; k < 3; k++) root.rot[k] = root.pos[k] = 0;
  const float white[3] = {1, 1, 1};
  mdWriteFile("models/bonus.ms3d", ms3dBytes(m, clipsEnd(kovaStandardClips), "bonus.tga", white, {root}));
  // The game draws each kind with its own texture; this one is seen if the presets name none.
  MdImage img(64, 64, 3);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      float* p = img.at(x, y);
      float g = 0.6f + 0.4f * (y / 63.0f);
      p[0] = 1.0f * g, p[1] = 0.85f * g, p[2] = 0.3f * g;
    }
  mdWriteTga("models/bonus.tga", img);
}

}  // namespace

void mdMakeModels() {
  // skin, height, feet, shoulder, hip width, chest depth, limb, head, skin, shirt, legs, eyes, gait
  const Body player = {"brigand.tga",
                       10.0f,
                       0.0f,
                       0.15f,
                       0.11f,
                       0.08f,
                       0.08f,
                       0.085f,
                       {0.85f, 0.65f, 0.5f},
                       {0.7f, 0.12f, 0.1f},
                       {0.35f, 0.25f, 0.15f},
                       {0.1f, 0.2f, 0.5f},
                       0.6f};
  // The look of each enemy kind, by its type; the kind table gives its file and clips.
  const std::pair<int, Body> enemies[] = {
      {1,
       {"zumbiz.tga",
        8.5f,
        -4.0f,
        0.14f,
        0.10f,
        0.07f,
        0.075f,
        0.09f,
        {0.45f, 0.6f, 0.35f},
        {0.25f, 0.3f, 0.45f},
        {0.3f, 0.28f, 0.22f},
        {0.9f, 0.1f, 0.05f},
        0.35f}},
      {2,
       {"ninbotz.tga",
        8.0f,
        -3.6f,
        0.12f,
        0.09f,
        0.06f,
        0.06f,
        0.075f,
        {0.7f, 0.75f, 0.8f},
        {0.15f, 0.15f, 0.2f},
        {0.2f, 0.2f, 0.25f},
        {0.1f, 0.95f, 1.0f},
        0.8f}},
      {3,
       {"golem2.tga",
        12.0f,
        -5.2f,
        0.2f,
        0.14f,
        0.11f,
        0.11f,
        0.08f,
        {0.5f, 0.45f, 0.4f},
        {0.45f, 0.42f, 0.38f},
        {0.38f, 0.35f, 0.32f},
        {1.0f, 0.55f, 0.1f},
        0.3f}},
  };
  uint32_t seed = 500;
  makeCharacter(player, "models/brigand.ms3d", kovaStandardClips, seed++);
  // Every kind of the table gets a model; one without a look of its own wears the first one's.
  for (const ENEMYKIND& kind : kovaEnemyKinds()) {
    const Body* look = &enemies[0].second;
    for (const auto& [type, body] : enemies)
      if (type == kind.enmType) look = &body;
    makeCharacter(*look, kind.modelFile, kind.clips, seed++);
  }
  makeBonus();
}
