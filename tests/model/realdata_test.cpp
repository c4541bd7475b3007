// realdata_test.cpp -- models made with MilkShape, and the demo campaign's: every one loads,
// draws its bind pose at the file's positions and animates.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "core/kovatexman.h"
#include "glcontext.h"
#include "modeltest.h"
#include "testfiles.h"

namespace {

// What the test reads from a file on its own, to check the loader against.
struct RawModel {
  std::vector<std::array<float, 3>> positions;
  // Each corner is an index into positions.
  std::vector<std::array<int, 3>> triangles;
  // For each group, indices into triangles in file order; the draw test expects its primitives in
  // this same order.
  std::vector<std::vector<int>> groups;
};

// The low byte comes first: 34 12 reads as 0x1234. The unsigned casts keep a byte of 0x80 or more
// from sign-extending over the other one. Needs at + 1 inside b.
uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

float f32(const std::string& b, size_t at) {
  float f;
  // Copied rather than read through a cast pointer, since fields fall on odd offsets: the first x
  // is at 17.
  std::memcpy(&f, b.data() + at, 4);
  return f;
}

RawModel readRaw(const std::string& b) {
  RawModel raw;
  // The vertex count sits right after 14 header bytes, so the first vertex record starts at 16.
  size_t at = 14;
  int count = u16(b, at);
  at += 2;
  // A vertex record is 15 bytes with the position at 1, 5 and 9. Three vertices put the triangle
  // count at 16 + 45 = 61.
  for (int i = 0; i < count; ++i, at += 15) raw.positions.push_back({f32(b, at + 1), f32(b, at + 5), f32(b, at + 9)});
  count = u16(b, at);
  at += 2;
  for (int i = 0; i < count; ++i, at += 70) raw.triangles.push_back({u16(b, at + 2), u16(b, at + 4), u16(b, at + 6)});
  count = u16(b, at);
  at += 2;
  for (int i = 0; i < count; ++i) {
    // A group is 35 bytes ending in its triangle count, then two bytes per index, then one closing
    // byte: 4 triangles take 35 + 8 + 1 = 44.
    int n = u16(b, at + 33);
    at += 35;
    std::vector<int> group;
    for (int k = 0; k < n; ++k, at += 2) group.push_back(u16(b, at));
    raw.groups.push_back(group);
    at += 1;
  }
  return raw;
}

void addModels(const std::string& dir, std::vector<std::string>& names) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The size test comes first, so the subtraction cannot wrap on a short name; a bare ".ms3d"
      // is left out.
      if (name.size() > 5 && name.substr(name.size() - 5) == ".ms3d") names.push_back(dir + "/" + name);
    }
    closedir(d);
  }
}

// The real and the generated models, copied into the working folder: the reader takes only
// files inside the data folder.
std::vector<std::string> realModels() {
  std::vector<std::string> names;
  if (!realDataDir().empty() && copyFolder(realDataDir() + "/ms3d", "real")) addModels("real", names);
  if (!campaignDataDir().empty() && copyFolder(campaignDataDir() + "/models", "campaign")) addModels("campaign", names);
  // readdir gives no fixed order; sorting keeps the runs comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class RealModels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (realModels().empty()) GTEST_SKIP() << realDataMissing() << ", and the campaign has no models";
    useTestClock();
    if (!openTestContext(800, 600)) GTEST_SKIP() << "no display";
    kovaSetResDir("./models/");
  }
  void TearDown() override {
    restoreClock();
    // Released before the context closes, as GL texture calls need a current one.
    kovaTexManFreeList();
    closeTestContext();
  }
  // Constructed before SetUp and destroyed after TearDown, so the copies realModels makes land in
  // this folder and go with it.
  TempDir dir;
};

// An orthographic view that holds every position with a margin.
void frame(const RawModel& raw, float* lo, float* hi) {
  for (int k = 0; k < 3; ++k) {
    lo[k] = 1e30f;
    hi[k] = -1e30f;
  }
  for (const auto& p : raw.positions)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  for (int k = 0; k < 3; ++k) {
    // The added 1 keeps the range open for a model that is flat on an axis. An extent of 0..10
    // gets a margin of 2 and becomes -2..12.
    float margin = (hi[k] - lo[k]) * 0.1f + 1;
    lo[k] -= margin;
    hi[k] += margin;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The eye looks down negative z, so the depth range is negated and swapped: the largest z is the
  // nearest.
  glOrtho(lo[0], hi[0], lo[1], hi[1], -hi[2], -lo[2]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Culled triangles would never reach the feedback buffer, and the primitive count would fall
  // short.
  glDisable(GL_CULL_FACE);
}

}  // namespace

TEST_F(RealModels, EveryModelDrawsItsBindPoseAtTheFilePositionsAndAnimates) {
  for (const std::string& path : realModels()) {
    SCOPED_TRACE(path);
    std::string bytes = readFile(path);
    RawModel raw = readRaw(bytes);
    MODEL mod;
    Model_New(&mod);
    testing::internal::CaptureStdout();
    int loaded = Model_LoadModelData(&mod, path.c_str(), "real");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(mod.numVertices, static_cast<int>(raw.positions.size()));
    ASSERT_EQ(mod.numMeshes, static_cast<int>(raw.groups.size()));

    float lo[3], hi[3];
    frame(raw, lo, hi);
    std::vector<FeedbackPrimitive> prims = captureFeedback([&] { Model_Draw(&mod); });
    size_t expected = 0;
    for (const auto& g : raw.groups) expected += g.size();
    ASSERT_EQ(prims.size(), expected);
    size_t next = 0;
    // Undoes the viewport mapping: for a range of -2..12 a window x of 400 gives -2 + 400 * 14 /
    // 800 = 5.
    float scaleX = (hi[0] - lo[0]) / 800, scaleY = (hi[1] - lo[1]) / 600;
    float tolerance = std::max(hi[0] - lo[0], hi[1] - lo[1]) * 1e-4f;
    int wrong = 0;
    for (const auto& group : raw.groups)
      for (int triangle : group) {
        const FeedbackPrimitive& prim = prims[next++];
        ASSERT_EQ(prim.vertices.size(), 3u);
        for (int corner = 0; corner < 3; ++corner) {
          const auto& p = raw.positions[raw.triangles[triangle][corner]];
          float x = lo[0] + prim.vertices[corner].x * scaleX;
          float y = lo[1] + prim.vertices[corner].y * scaleY;
          if (std::fabs(x - p[0]) > tolerance || std::fabs(y - p[1]) > tolerance) ++wrong;
        }
      }
    EXPECT_EQ(wrong, 0);

    // A few seconds of the walk clip: every joint stays finite.
    for (int64_t ms = 0; ms < 3000; ms += 16) {
      testClockMs = ms;
      Model_AdvanceAnimation(&mod, 5, 20);
    }
    for (int j = 0; j < mod.numJoints; ++j)
      for (int k = 0; k < 16; ++k) ASSERT_TRUE(std::isfinite(mod.pJoints[j].mat_final[k])) << "joint " << j;
    // Only has to run through on the animated pose; its primitives are not compared.
    captureFeedback([&] { Model_Draw(&mod); });
    Model_Delete(&mod);
  }
}

TEST_F(RealModels, FilesWithoutJointsOrMaterialsLoad) {
  // SetUp is content with campaign models alone, but this test names a file of the real set.
  KOVA_SKIP_WITHOUT_REAL_DATA();
  ASSERT_TRUE(copyFolder(realDataDir() + "/ms3d", "real"));
  std::string dir = "real/";
  MODEL arena;
  Model_New(&arena);
  ASSERT_EQ(Model_LoadModelData(&arena, (dir + "h3d_arena.ms3d").c_str(), "arena"), 1);
  EXPECT_EQ(arena.numJoints, 0);
  EXPECT_EQ(arena.numMaterials, 0);
  for (int i = 0; i < arena.numMeshes; ++i) EXPECT_EQ(arena.pMeshes[i].materialIndex, -1);
  Model_Delete(&arena);
}
