// load_test.cpp -- the MS3D reader: records, texture names, parents, and refused files.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstdlib>

#include <string>

#include "core/kovatexman.h"
#include "glcontext.h"
#include "modeltest.h"
#include "testfiles.h"
#include "tgawriter.h"

namespace {

// A small but complete file: three bound vertices, two triangles in two groups, one
// material, two joints with keys of both kinds, and a later editor's extras at the end.
Ms3dDesc fullDesc() {
  Ms3dDesc d;
  // The number after each position is the bone: 0 and 1 are the two joints below, and -1 ties the
  // last vertex to no joint at all.
  d.vertices = {{{1, 2, 3}, 0}, {{4, 5, 6}, 1}, {{7, 8, 9}, -1}};
  Ms3dTriangleDesc t0;
  t0.vertices = {0, 1, 2};
  t0.s = {0.1f, 0.2f, 0.3f};
  t0.t = {0.25f, 0.5f, 1.0f};
  Ms3dTriangleDesc t1;
  t1.vertices = {2, 1, 0};
  d.triangles = {t0, t1};
  // Triangle 0 is in both groups, and the second group lists 1 before 0, so a test can tell
  // whether the order in the file is kept.
  d.groups = {{{0}, 0}, {{1, 0}, -1}};
  Ms3dMaterialDesc m;
  m.ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  m.diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
  m.shininess = 12;
  d.materials = {m};
  d.framesPerSecond = 24;
  d.totalFrames = 48;
  // One rotation key but two translation keys: unequal counts make it show if the reader mixes up
  // the two lists. Times here are in seconds.
  Ms3dJointDesc root{"root", "", {0, 0, 0}, {1, 0, 0}, {{0.5f, {0, 0, 1}}}, {{0.5f, {0, 1, 0}}, {1.0f, {0, 2, 0}}}};
  // The parent is spelled in another case than "root" on purpose, and root has to come first in
  // the list, since a parent placed after its child is refused.
  Ms3dJointDesc arm{"arm", "ROOT", {0, 0, 0}, {0, 1, 0}, {}, {}};
  d.joints = {root, arm};
  // The explicit length is needed because the text holds zero bytes; without it the string would
  // end after its first byte. The 20 are four leading bytes, 15 characters and the literal's own
  // terminator.
  d.trailer = std::string("\x01\x00\x00\x00 comment extras", 20);
  return d;
}

class ModelLoad : public ::testing::Test {
 protected:
  void SetUp() override { Model_New(&mod); }
  // GoogleTest runs this even after a failed assertion, so Model_Delete also has to cope with
  // models that are empty or whose load was refused.
  void TearDown() override { Model_Delete(&mod); }
  MODEL mod;
};

}  // namespace

TEST_F(ModelLoad, NewModelIsEmptyWithAClock) {
  EXPECT_EQ(mod.numVertices + mod.numTriangles + mod.numMeshes + mod.numMaterials + mod.numJoints, 0);
  EXPECT_EQ(mod.pVertices, nullptr);
  EXPECT_EQ(mod.pModelName, nullptr);
  EXPECT_NE(mod.pTimer, nullptr);
  EXPECT_EQ(mod.looping, 1);
}

TEST_F(ModelLoad, SmallestFileIs36BytesAndLoadsEmpty) {
  // The 36 bytes are 10 of id, 4 of version, four 2-byte counts, three 4-byte animation values and
  // the 2-byte joint count: 10 + 4 + 8 + 12 + 2.
  std::string bytes = makeMs3d(Ms3dDesc());
  ASSERT_EQ(bytes.size(), 36u);
  ASSERT_EQ(loadBytes(&mod, bytes), 1);
  EXPECT_STREQ(mod.pModelName, "test");
  EXPECT_EQ(mod.numVertices + mod.numTriangles + mod.numMeshes + mod.numMaterials + mod.numJoints, 0);
  // Nothing is checked afterwards: the call passes by returning, with no joints to pose and no
  // length of animation.
  Model_AdvanceAnimation(&mod, 5, 20);
}

TEST_F(ModelLoad, OnlyVersionsThreeAndFourAreRead) {
  // 260 is 0x104, whose low byte is 4, so a reader that looked at only one byte of the version
  // would wrongly take it.
  for (int version : {0, 2, 3, 4, 5, 260}) {
    MODEL m;
    Model_New(&m);
    Ms3dDesc d = fullDesc();
    d.version = version;
    EXPECT_EQ(loadDesc(&m, d), version == 3 || version == 4 ? 1 : 0) << "version " << version;
    Model_Delete(&m);
  }
  std::string bytes = makeMs3d(fullDesc());
  // Only the last of the ten id bytes changes here, so the refusal is due to the id and not to the
  // version.
  bytes[9] = '1';
  EXPECT_EQ(loadBytes(&mod, bytes), 0);
}

TEST_F(ModelLoad, CopiesEveryRecordAndIgnoresExtrasAfterTheJoints) {
  ASSERT_EQ(loadDesc(&mod, fullDesc()), 1);
  ASSERT_EQ(mod.numVertices, 3);
  EXPECT_EQ(mod.pVertices[0].boneID, 0);
  EXPECT_EQ(mod.pVertices[2].boneID, -1);
  EXPECT_FLOAT_EQ(mod.pVertices[2].location[1], 8);  // unbound: stays in model space

  ASSERT_EQ(mod.numTriangles, 2);
  const Triangle& t = mod.pTriangles[0];
  EXPECT_EQ(t.vertexIndices[1], 1);
  EXPECT_FLOAT_EQ(t.s[2], 0.3f);
  EXPECT_FLOAT_EQ(t.t[0], 0.75f);  // stored as 1 - v
  EXPECT_FLOAT_EQ(t.t[1], 0.5f);
  EXPECT_FLOAT_EQ(t.t[2], 0.0f);

  ASSERT_EQ(mod.numMeshes, 2);
  EXPECT_EQ(mod.pMeshes[0].materialIndex, 0);
  EXPECT_EQ(mod.pMeshes[1].materialIndex, -1);  // 255 in the file
  ASSERT_EQ(mod.pMeshes[1].numTriangles, 2);
  EXPECT_EQ(mod.pMeshes[1].pTriangleIndices[0], 1);

  ASSERT_EQ(mod.numMaterials, 1);
  EXPECT_FLOAT_EQ(mod.pMaterials[0].ambient[3], 0.4f);
  EXPECT_FLOAT_EQ(mod.pMaterials[0].diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(mod.pMaterials[0].shininess, 12);
  // A material without a texture gets an empty name, not a null pointer, and keeps texture id 0.
  EXPECT_STREQ(mod.pMaterials[0].pTextureFilename, "");
  EXPECT_EQ(mod.pMaterials[0].texture, 0u);

  EXPECT_DOUBLE_EQ(mod.totalTime, 2000.0);  // 48 frames at 24 per second
  ASSERT_EQ(mod.numJoints, 2);
  const Joint& root = mod.pJoints[0];
  EXPECT_EQ(root.parent, -1);
  EXPECT_EQ(mod.pJoints[1].parent, 0);  // "ROOT" names "root"
  EXPECT_FLOAT_EQ(root.localTranslation[0], 1);
  ASSERT_EQ(root.numRotationKeyframes, 1);
  ASSERT_EQ(root.numTranslationKeyframes, 2);
  EXPECT_FLOAT_EQ(root.pRotationKeyframes[0].time, 500);  // 0.5 s
  EXPECT_FLOAT_EQ(root.pTranslationKeyframes[1].time, 1000);
  EXPECT_FLOAT_EQ(root.pTranslationKeyframes[1].parameter[1], 2);
  EXPECT_EQ(root.pTranslationKeyframes[1].jointIndex, 0);
  // Loaded means rewound: bind pose in place, cursors at the start.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(mod.pJoints[1].mat_final[k], mod.pJoints[1].mat_absolute[k]);
  EXPECT_EQ(root.currentTranslationKeyframe, 0);
}

// Textures load from the resource folder: an entry beside the model (dot, backslash) is named
// from there; other entries stay as they are.
TEST_F(ModelLoad, TextureNamesBesideTheModelAreSeenFromTheResourceFolder) {
  // Only an entry starting with dot and backslash is rewritten. The model's folder, less the
  // resource folder, goes in front: "models\orc\" less "models/" leaves "orc/", giving
  // "orc/skin.tga". A leading "./", a missing final slash or backslashes make no difference to the
  // match. With an empty resource folder the whole model folder stays. "modelsold" merely begins
  // with the same letters, so it is no match, and the bare file name is left.
  struct Case {
    const char* resDir;
    const char* modelFile;
    const char* entry;
    const char* expected;
  } cases[] = {
      {"./models/", "models/hero.ms3d", ".\\skin.tga", "skin.tga"},
      {"./models/", "models\\orc\\hero.ms3d", ".\\skin.tga", "orc/skin.tga"},
      {"models", "./models/orc/hero.ms3d", ".\\skin.tga", "orc/skin.tga"},
      {"", "models/hero.ms3d", ".\\skin.tga", "models/skin.tga"},
      {"./models/", "hero.ms3d", ".\\skin.tga", "skin.tga"},
      {"./models/", "modelsold/hero.ms3d", ".\\skin.tga", "skin.tga"},
      {"./models/", "models/hero.ms3d", "skin.tga", "skin.tga"},
      {"./models/", "models/hero.ms3d", "Textures\\dwarf.jpg", "Textures\\dwarf.jpg"},
      {"./models/", "models/hero.ms3d", "./skin.tga", "./skin.tga"},
      {"./models/", "models/hero.ms3d", "", ""},
  };
  for (const Case& c : cases) {
    // This has to come before the load, because the name is worked out there and not when it is
    // read.
    kovaSetResDir(c.resDir);
    MODEL m;
    Model_New(&m);
    Ms3dDesc d;
    d.materials.resize(1);
    d.materials[0].texture = c.entry;
    ASSERT_EQ(loadDesc(&m, d, c.modelFile), 1);
    EXPECT_STREQ(m.pMaterials[0].pTextureFilename, c.expected) << c.resDir << " " << c.modelFile << " " << c.entry;
    Model_Delete(&m);
  }
}

TEST_F(ModelLoad, FullLengthTextureEntryWithoutTerminatorStaysInItsField) {
  Ms3dDesc d;
  d.materials.resize(1);
  // 128 characters fill the field and leave no room for a terminator, so the loader must add its
  // own. Comparing the whole string catches both a lost last character and a read that runs on
  // into the next bytes.
  d.materials[0].texture = std::string(128, 'a');
  ASSERT_EQ(loadDesc(&mod, d), 1);
  EXPECT_EQ(std::string(mod.pMaterials[0].pTextureFilename), std::string(128, 'a'));
}

TEST_F(ModelLoad, EveryShortenedFileIsRefused) {
  Ms3dDesc d = fullDesc();
  // Extras after the joints are ignored, so a file cut inside them would still load and break the
  // expectation that every shorter length fails.
  d.trailer.clear();
  std::string bytes = makeMs3d(d);
  for (size_t length = 0; length < bytes.size(); ++length) {
    MODEL m;
    Model_New(&m);
    // A copy of exactly that length, so a read past it is caught by the sanitizers.
    std::string cut = bytes.substr(0, length);
    EXPECT_EQ(loadBytes(&m, cut), 0) << "length " << length;
    Model_Delete(&m);
  }
  // The uncut bytes do load, which shows that the refusals above came from the missing tail alone.
  EXPECT_EQ(loadBytes(&mod, bytes), 1);
}

TEST_F(ModelLoad, OutOfRangeIndicesAndMisplacedParentsAreRefused) {
  // Each entry spoils one thing in a valid description, mostly by the nearest illegal value: index
  // 3 with three vertices, 2 with two triangles or two joints, 1 with one material. -2 lies just
  // below -1, which is legal and means none.
  struct Case {
    const char* what;
    void (*spoil)(Ms3dDesc&);
  } cases[] = {
      {"vertex index", [](Ms3dDesc& d) { d.triangles[1].vertices[2] = 3; }},
      {"triangle index", [](Ms3dDesc& d) { d.groups[1].triangles.push_back(2); }},
      {"material index", [](Ms3dDesc& d) { d.groups[0].material = 1; }},
      {"material index -2", [](Ms3dDesc& d) { d.groups[0].material = -2; }},
      {"bone id", [](Ms3dDesc& d) { d.vertices[0].boneId = 2; }},
      {"bone id -2", [](Ms3dDesc& d) { d.vertices[0].boneId = -2; }},
      {"parent after child", [](Ms3dDesc& d) { std::swap(d.joints[0], d.joints[1]); }},
      {"own parent", [](Ms3dDesc& d) { d.joints[0].parent = "root"; }},
      {"huge counts", [](Ms3dDesc& d) { d.vertices.resize(65535); }},
  };
  for (const Case& c : cases) {
    MODEL m;
    Model_New(&m);
    Ms3dDesc d = fullDesc();
    c.spoil(d);
    std::string bytes = makeMs3d(d);
    // The count still promises 65535 vertices while only 200 bytes remain, so the reader has to
    // compare counts with the file's size before using them.
    if (std::string(c.what) == "huge counts") bytes.resize(200);
    EXPECT_EQ(loadBytes(&m, bytes), 0) << c.what;
    Model_Delete(&m);
    EXPECT_EQ(m.pJoints, nullptr);
  }
}

TEST_F(ModelLoad, MissingParentShowsTheErrorBoxAndFails) {
  // Without a display the box falls back to standard error, which the test can read.
  const char* display = std::getenv("DISPLAY");
  // The value is copied because the pointer from getenv may no longer be valid once the variable
  // is removed.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  Ms3dDesc d = fullDesc();
  d.joints[1].parent = "shoulder";
  testing::internal::CaptureStderr();
  // From the unsetenv to the setenv below there are only EXPECT checks, which do not leave the
  // test early, so DISPLAY is put back even when one fails. Later tests need it to open a window.
  EXPECT_EQ(loadBytes(&mod, makeMs3d(d), "models/test.ms3d", MS3D_REPORT_ERRORS), 0);
  std::string err = testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_NE(err.find("Error: Unable to find parent bone in MS3D file"), std::string::npos) << err;
}

TEST_F(ModelLoad, MissingFileFails) { EXPECT_EQ(Model_LoadModelData(&mod, "models/none.ms3d", "none"), 0); }

class ModelTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model is set up before the context, since TearDown deletes it even when the test is
    // skipped for want of a display.
    Model_New(&mod);
    if (!openTestContext(64, 64)) GTEST_SKIP() << "no display";
    kovaSetResDir("./models/");
  }
  void TearDown() override {
    // The order matters: the model first lets go of its slots, then the table is emptied, and the
    // context closes last because GL textures can only be deleted while one is current.
    Model_Delete(&mod);
    kovaTexManFreeList();
    closeTestContext();
  }
  // Declared before the model, so it is built before it and destroyed after it, and outlasts
  // TearDown.
  TempDir dir;
  MODEL mod;
};

TEST_F(ModelTextures, EachNamedTextureTakesASlotOfItsOwn) {
  std::string tga = makeTga(2, 2, 3, std::vector<unsigned char>(12, 200));
  // ".\skin.tga" in models/hero.ms3d is the skin.tga beside it.
  ASSERT_TRUE(writeFile("models/skin.tga", tga));
  // The material below names this file in lower case and with a backslash, so neither the case nor
  // the separator matches the name on disk.
  ASSERT_TRUE(writeFile("models/Textures/Other.TGA", tga));
  Ms3dDesc d;
  d.materials.resize(5);
  d.materials[0].texture = ".\\skin.tga";
  d.materials[1].texture = "";
  d.materials[2].texture = "missing.tga";
  d.materials[3].texture = "textures\\other.tga";
  d.materials[4].texture = std::string(30, 'x') + ".tga";  // too long a name to load
  // Id 0 on a material means no texture, so slot 0 is filled first; otherwise the first skin could
  // get 0 and look like none.
  kovaTexManSetTexture(0, "font.tga", 0);
  ASSERT_TRUE(writeFile("models/hero.ms3d", makeMs3d(d)));

  testing::internal::CaptureStdout();
  ASSERT_EQ(Model_LoadModelData(&mod, "models/hero.ms3d", "hero"), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mod.pMaterials[0].texture, 1u);
  EXPECT_EQ(mod.pMaterials[1].texture, 0u);
  EXPECT_EQ(mod.pMaterials[2].texture, 2u) << "a failed load keeps its slot id";
  EXPECT_EQ(mod.pMaterials[3].texture, 3u) << "and its slot: the next texture goes elsewhere";
  EXPECT_EQ(mod.pMaterials[4].texture, 4u);
  EXPECT_EQ(textureSlot[1].texLoaded, 1);
  EXPECT_STREQ(textureSlot[2].texName, "missing.tga");
  EXPECT_EQ(textureSlot[2].texMissing, 1);
  EXPECT_STREQ(textureSlot[3].texName, "other.tga");
  // No file by this name was written, yet the slot counts as taken, and the next free id is 5:
  // slot 0 plus four named textures.
  EXPECT_EQ(textureSlot[4].texLoaded, 1);
  EXPECT_EQ(kovaTexManGetFreeId(), 5);
  // The messages run together because they end without a line break. The material with the empty
  // name prints nothing and uses up no id.
  EXPECT_EQ(out,
            "loading model skin.tga #texid 1loading model missing.tga #texid 2"
            "loading model textures\\other.tga #texid 3loading model " + d.materials[4].texture + " #texid 4");
}

// Twenty enemies of one kind name one skin: one slot, held until the last model goes, and a
// material pointed at another slot (as the bonus is) lets go of its own, not that one.
TEST_F(ModelTextures, ModelsShareASkinAndReleaseItWithTheLastOfThem) {
  ASSERT_TRUE(writeFile("models/skin.tga", makeTga(2, 2, 3, std::vector<unsigned char>(12, 200))));
  Ms3dDesc d;
  d.materials.resize(1);
  d.materials[0].texture = "skin.tga";
  ASSERT_TRUE(writeFile("models/hero.ms3d", makeMs3d(d)));
  kovaTexManSetTexture(0, "font.tga", 0);
  kovaTexManSetTexture(1, "bonus_life.tga", 1);
  MODEL second;
  Model_New(&second);
  testing::internal::CaptureStdout();
  ASSERT_EQ(Model_LoadModelData(&mod, "models/hero.ms3d", "hero"), 1);
  ASSERT_EQ(Model_LoadModelData(&second, "models/hero.ms3d", "hero"), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(mod.pMaterials[0].texture, 2u);
  EXPECT_EQ(second.pMaterials[0].texture, 2u);
  // With slots 0 and 1 filled beforehand the skin went to 2; a free id of 3 shows that the second
  // model took no slot.
  EXPECT_EQ(kovaTexManGetFreeId(), 3);

  mod.pMaterials[0].texture = 1;  // drawn with another slot's picture
  // The model has to remember which slot it took, as the material's texture now says 1. TearDown
  // deletes this model again, so a second Model_Delete must do no harm.
  Model_Delete(&mod);
  EXPECT_EQ(textureSlot[1].texLoaded, 1);
  EXPECT_EQ(textureSlot[2].texLoaded, 1) << "the second model still holds the skin";
  Model_Delete(&second);
  EXPECT_EQ(textureSlot[2].texLoaded, 0);
  EXPECT_EQ(textureSlot[1].texLoaded, 1);
}

TEST_F(ModelTextures, FullTableLeavesTheMaterialUntextured) {
  for (int i = 0; i < MAX_TEX_SLOTS; ++i) kovaTexManSetTexture(i, "taken.tga", i);
  Ms3dDesc d;
  d.materials.resize(1);
  d.materials[0].texture = "skin.tga";
  ASSERT_TRUE(writeFile("models/hero.ms3d", makeMs3d(d)));
  // Running out of slots is no reason to refuse the file: the load succeeds and the material falls
  // back to id 0.
  ASSERT_EQ(Model_LoadModelData(&mod, "models/hero.ms3d", "hero"), 1);
  EXPECT_EQ(mod.pMaterials[0].texture, 0u);
}

TEST_F(ModelTextures, RefusedFileTakesNoSlot) {
  Ms3dDesc d = fullDesc();
  d.materials[0].texture = "skin.tga";
  // There are only two joints, so bone 5 is out of range. Joints come after materials in the file,
  // so slots may be taken only once everything has been read and checked.
  d.vertices[0].boneId = 5;
  ASSERT_TRUE(writeFile("models/hero.ms3d", makeMs3d(d)));
  EXPECT_EQ(Model_LoadModelData(&mod, "models/hero.ms3d", "hero"), 0);
  EXPECT_EQ(kovaTexManGetFreeId(), 0);
}
