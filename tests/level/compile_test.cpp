// compile_test.cpp -- the level's display list, collision body, world size and reader callbacks.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/kovatexman.h"
#include "extern/multitexture.h"
#include "extern/physics.h"
#include "level/dmf.h"
#include "level/kovalevel.h"
#include "glcontext.h"
#include "testfiles.h"
#include "tgawriter.h"

namespace {

// Under pixelProjection the window spans 64 map units each way, so map coordinates, window pixels
// and feedback coordinates are the same numbers. A triangle meant to be seen has to stay within 0
// to 64.
const int kWidth = 64, kHeight = 64;

// A 2 x 2 picture of one colour, given as blue, green, red.
std::string solidTga(unsigned char b, unsigned char g, unsigned char r) {
  // Four pixels of three bytes each, stored blue first, so solidTga(0, 0, 255) is red and reads
  // back through glReadPixels as 255, 0, 0.
  return makeTga(2, 2, 3, {b, g, r, b, g, r, b, g, r, b, g, r});
}

// Each test works on df and world in the same order: read a map, triangulate and scale it where
// the case needs that, compile it into list 1 and the world, then draw or cast rays. The textures
// come from the TGA files a test writes first.
class LevelCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestContext(kWidth, kHeight)) GTEST_SKIP() << "no display";
    // The texture names in the maps are looked up below this folder, which is why the tests write
    // their pictures under textures/.
    kovaSetResDir("./textures/");
    std::memset(&df, 0, sizeof df);
    world = physicsCreateWorld();
  }
  void TearDown() override {
    FreeDMF(&df);
    if (world) physicsDestroyWorld(world);
    if (glIsList(1)) glDeleteLists(1, 1);
    // Parts and texture slots live outside the fixture. Without these two calls a later test that
    // expects its first texture in slot 0 would find the slot taken.
    kovaLevelFreeParts();
    kovaTexManFreeList();
    closeTestContext();
  }
  // Overwrites map.dmf and reads it into df without releasing what df held, so a test that reads
  // several maps frees the last one itself. Passing nullptr as the callback reads the map without
  // loading textures.
  unsigned read(const std::string& text, dmf_texture_callback_t texture = TextureLoadCallback) {
    EXPECT_TRUE(writeFile("map.dmf", text));
    return ReadDMF(&df, "map.dmf", nullptr, texture);
  }
  // Compiles the map into list 1 and returns what the program printed.
  std::string compile(float* low = nullptr, float* high = nullptr, int* triangles = nullptr) {
    // gtest allows one stdout capture at a time, so a caller must have closed its own before
    // calling this.
    testing::internal::CaptureStdout();
    int count = kovaCompileDmfLevel(df, 1, world, low, high);
    if (triangles) *triangles = count;
    return testing::internal::GetCapturedStdout();
  }
  TempDir dir;
  dmf_file_t df;
  PhysicsWorld* world = nullptr;
};

// In the map, pixel coordinates: a plain triangle on the left, a light-mapped one on the right,
// each written A, B, C with texture coordinates that name their corner.
const std::string kTwoTriangles =
    "DeleD Map File;Version 1.0;m;0;0;"
    "2;0;plain;c;0;1;0,Walls\\White.jpg,1;"
    "1;lit;c;0;4;0,Other\\WHITE.png,1;;;0,LightMaps\\Hall_lm1.png,3;"
    "1;tris;0;0;0;0;0;0;t;6;4;4;0;28;4;0;4;60;0;36;4;0;60;4;0;36;60;0;"
    "2;3;0;0;1;2;0.1;0.1;0.2;0.2;0.3;0.3;"
    "3;1;3;4;5;0.4;0.4;0.5;0.5;0.6;0.6;0.7;0.7;0.8;0.8;0.9;0.9;0;";

// The compiled list draws vertices as df holds them, so an unscaled map lands on the pixels its
// text names. The maps drawn this way have z 0, inside the -1 to 1 depth range. Modelview is left
// as the current matrix, ready for a test to move the view.
void pixelProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

std::vector<unsigned char> pixelAt(int x, int y) {
  std::vector<unsigned char> rgb(3);
  // With an alignment of 1 the row is exactly the three bytes rgb holds. The y of the pixel counts
  // from the bottom of the window, as the map's y does.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// One object of one-layer triangles in pixel coordinates, each given as its material and the
// left, bottom, right and top of the box it fills (its third corner at the top left).
struct PlacedTriangle {
  // Index into the map's material list: with twoMaterialMap, 0 is the one using A and 1 the one
  // using B.
  int material;
  int x0, y0, x1, y1;
};

// Builds the text in the order the reader wants: vertex count, vertices, polygon count, polygons.
// {0, 2, 2, 8, 20} gives the corners 2;2;0; 8;2;0; 2;20;0; and the polygon 3;0;0;1;2; followed by
// its texture coordinates.
std::string objectText(const std::string& name, const std::vector<PlacedTriangle>& triangles) {
  std::string text = name + ";0;0;0;0;0;0;t;" + std::to_string(3 * triangles.size()) + ";";
  for (const PlacedTriangle& t : triangles)
    text += std::to_string(t.x0) + ";" + std::to_string(t.y0) + ";0;" + std::to_string(t.x1) + ";" +
            std::to_string(t.y0) + ";0;" + std::to_string(t.x0) + ";" + std::to_string(t.y1) + ";0;";
  text += std::to_string(triangles.size()) + ";";
  // Triangles share no vertices, so triangle i uses 3i to 3i + 2; the second one names 3, 4 and 5.
  for (size_t i = 0; i < triangles.size(); ++i)
    text += "3;" + std::to_string(triangles[i].material) + ";" + std::to_string(3 * i) + ";" +
            std::to_string(3 * i + 1) + ";" + std::to_string(3 * i + 2) + ";0;0;1;0;0;1;";
  return text;
}

// Two one-layer materials of different textures, then the objects.
std::string twoMaterialMap(const std::vector<std::string>& objects) {
  // The tests using this write neither picture. A failed load still keeps a slot of its own, so
  // the two materials remain two different texture states.
  std::string text =
      "DeleD Map File;Version 1.0;m;0;0;2;0;a;c;0;1;0,Walls\\A.jpg,1;1;b;c;0;1;0,Walls\\B.jpg,1;" +
      std::to_string(objects.size()) + ";";
  for (const std::string& o : objects) text += o;
  // The closing 0 is the number of lights.
  return text + "0;";
}

// The left edge of each polygon the draw sent, in order.
std::vector<int> leftEdges(const std::vector<FeedbackPrimitive>& prims) {
  std::vector<int> lefts;
  for (const FeedbackPrimitive& p : prims) {
    float left = p.vertices.empty() ? -1 : p.vertices[0].x;
    for (const FeedbackVertex& v : p.vertices) left = std::min(left, v.x);
    // Adding a half before the cut rounds to the nearest pixel: 30 units in a 2000-unit view land
    // at 0.96 and give 1, where plain truncation would give 0.
    lefts.push_back(static_cast<int>(left + 0.5f));
  }
  return lefts;
}

}  // namespace

// Triangles of one texture state are drawn together, each state once, in file order within
// it, across map objects too; a triangle never moves ahead of one it may touch, where the
// first drawn keeps a pixel both reach at one depth, so the picture stays the file order's.
TEST_F(LevelCompile, TrianglesGroupByTextureStateWithoutPassingOnesTheyTouch) {
  // No two triangles of a case share a left edge, so drawnLefts identifies each triangle as well
  // as the order. In the second case the boxes of 18..24 by 2..20 and 22..30 by 10..40 overlap,
  // which is enough to hold the order: at y 10 the slanted edge of the first is already at x 21.3,
  // so the triangles themselves just miss. The b at 50 is clear of both and moves up, giving 2,
  // 18, 50, 22.
  const struct {
    const char* what;
    std::vector<std::vector<PlacedTriangle>> objects;
    std::vector<int> drawnLefts;
  } cases[] = {
      {"apart: a, b, a, b drawn a, a, b, b",
       {{{0, 2, 2, 8, 20}, {1, 18, 2, 24, 20}, {0, 34, 2, 40, 20}, {1, 50, 2, 56, 20}}},
       {2, 34, 18, 50}},
      {"the second a touches the first b: it stays behind it, the second b still joins the first",
       {{{0, 2, 2, 8, 20}, {1, 18, 2, 24, 20}, {0, 22, 10, 30, 40}, {1, 50, 2, 56, 20}}},
       {2, 18, 50, 22}},
      {"the second a lies between the two b, touching neither: it joins the first a",
       {{{0, 2, 2, 8, 20}, {1, 18, 2, 24, 20}, {1, 50, 2, 56, 20}, {0, 34, 2, 40, 20}}},
       {2, 34, 18, 50}},
      {"apart in two objects: each object's a and b join the other's",
       {{{0, 2, 2, 8, 20}, {1, 18, 2, 24, 20}}, {{0, 34, 2, 40, 20}, {1, 50, 2, 56, 20}}},
       {2, 34, 18, 50}},
      {"the second object's a touches the first's b: it stays behind it, its b joins the first",
       {{{0, 2, 2, 8, 20}, {1, 18, 2, 24, 20}}, {{0, 22, 10, 30, 40}, {1, 50, 2, 56, 20}}},
       {2, 18, 50, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so the previous map is released and df zeroed before the next
    // read.
    FreeDMF(&df);
    std::memset(&df, 0, sizeof df);
    std::vector<std::string> objects;
    for (const std::vector<PlacedTriangle>& o : c.objects) objects.push_back(objectText("o", o));
    ASSERT_EQ(read(twoMaterialMap(objects)), DMF_NO_ERROR);
    compile();
    pixelProjection();
    EXPECT_EQ(leftEdges(captureFeedback([] { glCallList(1); })), c.drawnLefts);
    // Every box here lies inside the 64-pixel view, so drawing by parts leaves nothing out and
    // must match the order of the full list.
    EXPECT_EQ(leftEdges(captureFeedback([] { kovaLevelDrawVisible(); })), c.drawnLefts);
  }
}

// Each map object is a part with its own box; only the parts that can show in the view are
// drawn, in the level's order.
TEST_F(LevelCompile, PartsOutOfViewAreLeftOut) {
  // far uses the same material as near2, so leaving out far must not take near2 with it, although
  // both belong to one texture state.
  ASSERT_EQ(read(twoMaterialMap({objectText("near", {{0, 2, 2, 8, 20}}), objectText("far", {{1, 1000, 2, 1010, 20}}),
                                 objectText("near2", {{1, 30, 2, 40, 20}})})),
            DMF_NO_ERROR);
  compile();
  const std::vector<KovaLevelPart>& parts = kovaLevelParts();
  ASSERT_EQ(parts.size(), 3u);
  // Part boxes are in the coordinates of the drawn vertices, without the offset and margin that go
  // into the world size.
  EXPECT_FLOAT_EQ(parts[1].low[0], 1000.0f);
  EXPECT_FLOAT_EQ(parts[1].high[0], 1010.0f);
  EXPECT_FLOAT_EQ(parts[1].high[1], 20.0f);

  pixelProjection();
  int drawn = 0;
  EXPECT_EQ(leftEdges(captureFeedback([&] { drawn = kovaLevelDrawVisible(); })), (std::vector<int>{2, 30}));
  EXPECT_EQ(drawn, 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Only the projection changes, with no new compile: which parts are drawn depends on the
  // matrices in force at the call.
  glOrtho(0, 2000, 0, 2000, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  // In window pixels of the 64-pixel window: 2, 1000 and 30 over 2000.
  EXPECT_EQ(leftEdges(captureFeedback([&] { drawn = kovaLevelDrawVisible(); })), (std::vector<int>{0, 32, 1}));
  EXPECT_EQ(drawn, 3);
  // Turned away, nothing is drawn; the level's own list still draws every part.
  glLoadIdentity();
  // Moves the parts to x -4998 through -3990, left of a view that starts at 0.
  glTranslatef(-5000, 0, 0);
  EXPECT_TRUE(captureFeedback([&] { drawn = kovaLevelDrawVisible(); }).empty());
  EXPECT_EQ(drawn, 0);
  // Feedback records only what survives clipping, so the view has to be put back before the list's
  // triangles can be counted.
  glLoadIdentity();
  EXPECT_EQ(leftEdges(captureFeedback([] { glCallList(1); })).size(), 3u);
}

TEST_F(LevelCompile, CornersGoOutInTheOrderZeroTwoOne) {
  // The two materials name Walls\White.jpg and Other\WHITE.png. Both come down to this file,
  // because a base texture's folder, ending and letter case are dropped.
  ASSERT_TRUE(writeFile("textures/white.tga", solidTga(255, 255, 255)));
  ASSERT_TRUE(writeFile("textures/lightmaps/hall_lm1.tga", solidTga(0, 0, 255)));
  ASSERT_EQ(read(kTwoTriangles), DMF_NO_ERROR);
  int triangles = 0;
  compile(nullptr, nullptr, &triangles);
  EXPECT_EQ(triangles, 2);
  pixelProjection();
  std::vector<FeedbackPrimitive> prims = captureFeedback([] { glCallList(1); });
  ASSERT_EQ(prims.size(), 2u);
  // The file gives A, B, C as (4, 4), (28, 4), (4, 60), and the list sends A, C, B, which reverses
  // the winding. Texture coordinates must swap along with the positions: 0.1, 0.2, 0.3 in the file
  // come out as 0.1, 0.3, 0.2.
  const float xs[2][3] = {{4, 4, 28}, {36, 36, 60}};  // A, C, B
  const float ys[2][3] = {{4, 60, 4}, {4, 60, 4}};
  const float ss[2][3] = {{0.1f, 0.3f, 0.2f}, {0.4f, 0.6f, 0.5f}};
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(prims[p].vertices.size(), 3u);
    for (int c = 0; c < 3; ++c) {
      const FeedbackVertex& v = prims[p].vertices[c];
      EXPECT_NEAR(v.x, xs[p][c], 0.01f) << p << " " << c;
      EXPECT_NEAR(v.y, ys[p][c], 0.01f) << p << " " << c;
      // Feedback returns the coordinates of unit 0. The light-mapped triangle has 0.4 to 0.6 for
      // layer 0 and 0.7 to 0.9 for its light map, so mixed-up layers would show here.
      EXPECT_NEAR(v.s, ss[p][c], 1e-5f) << "unit 0 carries layer 0, triangle " << p << " corner " << c;
      // Feedback colours are taken before texturing, so even the triangle with the red light map
      // reports plain white.
      EXPECT_FLOAT_EQ(v.r, 1.0f);
      EXPECT_FLOAT_EQ(v.b, 1.0f);
    }
  }
}

TEST_F(LevelCompile, LightMapMultipliesOnUnitOneAndTheListLeavesUnitOneOff) {
  ASSERT_TRUE(writeFile("textures/white.tga", solidTga(255, 255, 255)));
  ASSERT_TRUE(writeFile("textures/lightmaps/hall_lm1.tga", solidTga(0, 0, 255)));
  ASSERT_EQ(read(kTwoTriangles), DMF_NO_ERROR);
  compile();
  pixelProjection();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(1);
  EXPECT_EQ(pixelAt(10, 20), (std::vector<unsigned char>{255, 255, 255})) << "base texture only";
  EXPECT_EQ(pixelAt(42, 20), (std::vector<unsigned char>{255, 0, 0})) << "white base times red light map";

  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE1_ARB);
  // GL_TEXTURE_2D is enabled per unit and queried on the active one. The list ends with unit 1
  // active, so this reads unit 1, and unit 0 must be selected before it can be checked. Code that
  // draws after the list has to select unit 0 in the same way.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  kova_glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// Texture changes between triangles reach the unit they belong to: the base changes on unit 0
// after a light-mapped triangle (had it gone to unit 1, the one-layer yellow would show white).
TEST_F(LevelCompile, BaseTextureChangesAfterALightMappedTriangleLandOnUnitZero) {
  ASSERT_TRUE(writeFile("textures/white.tga", solidTga(255, 255, 255)));
  ASSERT_TRUE(writeFile("textures/yellow.tga", solidTga(0, 255, 255)));
  ASSERT_TRUE(writeFile("textures/lightmaps/red.tga", solidTga(0, 0, 255)));
  // Three separate triangles in three texture states: white alone, white with the red light map,
  // yellow alone. Going from the second to the third must change the base texture and switch off
  // the light map.
  ASSERT_EQ(read("DeleD Map File;Version 1.0;m;0;0;"
                 "3;0;white;c;0;1;0,white.jpg,1;1;lit;c;0;4;0,white.jpg,1;;;0,LightMaps\\red.png,3;"
                 "2;yellow;c;0;1;0,yellow.jpg,1;"
                 "1;tris;0;0;0;0;0;0;t;9;4;4;0;20;4;0;4;60;0;24;4;0;40;4;0;24;60;0;44;4;0;60;4;0;44;60;0;"
                 "3;3;0;0;1;2;0;0;1;0;0;1;3;1;3;4;5;0;0;1;0;0;1;0;0;1;0;0;1;3;2;6;7;8;0;0;1;0;0;1;0;"),
            DMF_NO_ERROR);
  compile();
  pixelProjection();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(1);
  // Each point lies 4 right of and 6 above its triangle's right-angled corner, well inside the
  // slanted edge.
  EXPECT_EQ(pixelAt(8, 10), (std::vector<unsigned char>{255, 255, 255}));
  EXPECT_EQ(pixelAt(28, 10), (std::vector<unsigned char>{255, 0, 0}));
  EXPECT_EQ(pixelAt(48, 10), (std::vector<unsigned char>{255, 255, 0})) << "yellow base, no light map";
  std::vector<FeedbackPrimitive> prims = captureFeedback([] { glCallList(1); });
  EXPECT_EQ(prims.size(), 3u);
}

// One-layer triangles draw with unit 1 off, wherever they stand in the list and whatever the
// caller left on unit 1 and in the blend state: the frame calls the list with unit 1 enabled
// (holding the last light map) and the fade veil's blend function still set.
TEST_F(LevelCompile, OneLayerTrianglesIgnoreTheLightMapOnUnitOne) {
  ASSERT_TRUE(writeFile("textures/white.tga", solidTga(255, 255, 255)));
  ASSERT_TRUE(writeFile("textures/lightmaps/red.tga", solidTga(0, 0, 255)));
  ASSERT_EQ(read("DeleD Map File;Version 1.0;m;0;0;"
                 "2;0;plain;c;0;1;0,white.jpg,1;1;lit;c;0;4;0,white.jpg,1;;;0,LightMaps\\red.png,3;"
                 "1;tris;0;0;0;0;0;0;t;9;4;4;0;20;4;0;4;60;0;24;4;0;40;4;0;24;60;0;44;4;0;60;4;0;44;60;0;"
                 "3;3;0;0;1;2;0;0;1;0;0;1;3;1;3;4;5;0;0;1;0;0;1;0;0;1;0;0;1;3;0;6;7;8;0;0;1;0;0;1;0;"),
            DMF_NO_ERROR);
  compile();
  pixelProjection();
  glClearColor(0, 0, 0, 1);
  // The second call starts from what the first left behind, so it also shows that the list can be
  // called frame after frame.
  for (int call = 0; call < 2; ++call) {
    glClear(GL_COLOR_BUFFER_BIT);
    // Unit 1 has to be active before the enable below, which would otherwise switch on texturing
    // for unit 0.
    kova_glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // This function gives the old pixel times one minus the new colour. Over the black clear that
    // is 0 for any colour, so a triangle drawn with blending still on would read back black.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glCallList(1);
    EXPECT_EQ(pixelAt(8, 10), (std::vector<unsigned char>{255, 255, 255})) << "first, plain; call " << call;
    EXPECT_EQ(pixelAt(28, 10), (std::vector<unsigned char>{255, 0, 0})) << "light-mapped; call " << call;
    EXPECT_EQ(pixelAt(48, 10), (std::vector<unsigned char>{255, 255, 255})) << "plain after lit; call " << call;
  }
}

// A two-layer material whose second layer is a colour, and one whose layer 0 is empty:
// both draw, the first binds no light map, and the empty base draws untextured.
TEST_F(LevelCompile, MaterialsWithoutLightMapOrBaseDrawSafely) {
  ASSERT_TRUE(writeFile("textures/red.tga", solidTga(0, 0, 255)));
  ASSERT_TRUE(writeFile("textures/lightmaps/none.tga", solidTga(255, 255, 255)));
  // Material 0 has a file layer and the colour FFFFFFFF, material 1 an empty layer and a light
  // map. Both have two layers, so each triangle carries six coordinate pairs.
  ASSERT_EQ(read("DeleD Map File;Version 1.1;m;0;0;"
                 "2;0;colour;c;0;2;0,red.jpg,1;1,FFFFFFFF,3;1;nobase;c;0;4;;;;0,LightMaps\\none.png,3;"
                 "1;tris;0;0;0;0;0;0;t;6;4;4;0;28;4;0;4;60;0;36;4;0;60;4;0;36;60;0;"
                 "2;3;0;0;1;2;0;0;1;0;0;1;0;0;1;0;0;1;3;1;3;4;5;0;0;1;0;0;1;0;"),
            DMF_NO_ERROR);
  compile();
  pixelProjection();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(1);
  EXPECT_EQ(pixelAt(10, 20), (std::vector<unsigned char>{255, 0, 0}));
  // The light map is white as well, so the product stays white only if the empty base adds no
  // colour of its own.
  EXPECT_EQ(pixelAt(42, 20), (std::vector<unsigned char>{255, 255, 255})) << "no base: untextured white";
}

TEST_F(LevelCompile, TrianglesAreCountedAndTheWorldFitsTheBodyWithAMargin) {
  // Two objects of 3 and 5 triangles spanning x -500..500, y 0..100, z -250..250 before
  // the fifth scaling.
  std::string verts = "8;-500;0;-250;500;0;-250;500;100;-250;-500;100;250;500;0;250;-500;0;250;0;0;0;0;100;0;";
  // The map's only material has no layers, so a polygon is just its corner count, material and
  // vertex indices, with no texture coordinates.
  std::string tri = "3;0;0;1;2;";
  std::string map = "DeleD Map File;Version 1.1;m;0;0;1;0;none;c;0;0;2;a;0;0;0;0;0;0;t;" + verts + "3;" + tri +
                    tri + tri + "b;0;0;0;0;0;0;t;" + verts + "4;" + tri + tri + tri + "4;0;3;4;5;6;" + "0;";
  ASSERT_EQ(read(map), DMF_NO_ERROR);
  // Object b has three triangles and a four-cornered polygon. The polygon becomes two triangles
  // here, which makes 3 + 5 = 8 in the printed count.
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  ASSERT_EQ(ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, -1.0f), DMF_NO_ERROR);
  int bodies = physicsWorldBodyCount(world);
  float low[3], high[3];
  EXPECT_EQ(compile(low, high), "numpoly : 8\n");
  // The whole level becomes one body, not one for each object.
  EXPECT_EQ(physicsWorldBodyCount(world), bodies + 1);
  // Scaling by 0.2 gives x -100..100, y 0..20 and z -50..50. The level offset moves y down by 60
  // to -60..-40, and a margin of 10 on every side gives these bounds. Flipping z changes nothing,
  // since the range is symmetric.
  const float wantLow[3] = {-110, -70, -60}, wantHigh[3] = {110, -30, 60};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(low[i], wantLow[i], 0.05f) << i;
    EXPECT_NEAR(high[i], wantHigh[i], 0.05f) << i;
  }
}

namespace {
// A file-level variable, because the callback is a plain function with no object to write to. It
// is set back to 2 before each ray, beyond the ray's end at 1, so a miss cannot pass for a hit.
float nearestHit = 2.0f;
// Keeping the smallest fraction makes the result independent of the order in which hits are
// reported.
float keepNearest(PhysicsBody*, const float*, int, void*, float fraction) {
  if (fraction < nearestHit) nearestHit = fraction;
  return fraction;
}
}  // namespace

TEST_F(LevelCompile, CollisionFloorLiesAtTheLevelOffset) {
  ASSERT_EQ(read("DeleD Map File;Version 1.1;m;0;0;1;0;none;c;0;0;1;floor;0;0;0;0;0;0;t;"
                 "4;-500;0;-500;500;0;-500;500;0;500;-500;0;500;1;4;0;0;1;2;3;0;"),
            DMF_NO_ERROR);
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  ASSERT_EQ(ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, 1.0f), DMF_NO_ERROR);
  EXPECT_EQ(compile(), "numpoly : 2\n");
  // The square floor, 100 to each side after scaling, is split into two triangles. At z 20 these
  // two x values lie on opposite sides of either diagonal, so each triangle is hit once.
  for (float x : {-50.0f, 30.0f}) {
    nearestHit = 2.0f;
    const float start[3] = {x, 40.0f, 20.0f}, end[3] = {x, -160.0f, 20.0f};
    physicsWorldRayCast(world, start, end, keepNearest, nullptr);
    EXPECT_NEAR(nearestHit, 0.5f, 1e-3f) << "a ray from 40 down to -160 meets the floor at -60, x " << x;
  }
}

TEST_F(LevelCompile, EmptyMapGivesAnEmptyListAndNoFaces) {
  ASSERT_EQ(read("DeleD Map File;Version 1.1;m;0;0;0;0;0;"), DMF_NO_ERROR);
  float low[3], high[3];
  EXPECT_EQ(compile(low, high), "numpoly : 0\n");
  pixelProjection();
  EXPECT_TRUE(captureFeedback([] { glCallList(1); }).empty());
  // With no vertices the height is zero, leaving the offset of -60 with the margin of 10 below and
  // above.
  EXPECT_NEAR(low[1], -70.0f, 1e-4f);
  EXPECT_NEAR(high[1], -50.0f, 1e-4f);
}

TEST_F(LevelCompile, PublicCompileTakesTheMapByValueAndLeavesItAlone) {
  ASSERT_EQ(read(kTwoTriangles, nullptr), DMF_NO_ERROR);
  dmf_file_t before = df;
  float x = df.objectList[0].vertices[1].x;
  testing::internal::CaptureStdout();
  kovaCompileDmf(df, 1, world, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "numpoly : 2\n");
  // This compares the struct itself. A copy by value may still share the data it points to, so a
  // vertex is read back as well.
  EXPECT_EQ(std::memcmp(&before, &df, sizeof df), 0);
  EXPECT_FLOAT_EQ(df.objectList[0].vertices[1].x, x);
}

/*
==============================================================================

TEXTURE AND PROGRESS CALLBACKS

==============================================================================
*/

namespace {
// The layer holds the caller's pointer, so the name must stay alive for as long as the layer is in
// use.
dmf_layer_t layerNaming(const char* texture) {
  dmf_layer_t layer = {0, 1, const_cast<char*>(texture), 0};
  return layer;
}

// Returns the id and what was printed, since the print shows how the id came about: two lines for
// a load, one for a texture found in its slot.
unsigned loadTexture(const char* name, std::string* printed) {
  dmf_layer_t layer = layerNaming(name);
  testing::internal::CaptureStdout();
  unsigned id = TextureLoadCallback(&layer);
  *printed = testing::internal::GetCapturedStdout();
  return id;
}
}  // namespace

TEST_F(LevelCompile, BaseTexturesLoadOnceByTheirTgaNameIntoFreeSlots) {
  ASSERT_TRUE(writeFile("textures/brick.tga", solidTga(1, 2, 3)));
  // With 0 and 1 held, the first free slot is 2, which is the id expected below.
  kovaTexManSetTexture(0, "font.tga", 0);  // slots other loaders hold stay theirs
  kovaTexManSetTexture(1, "sky.tga", 1);
  std::string out;
  EXPECT_EQ(loadTexture("Walls\\Brick.jpg", &out), 2u);
  // The first line keeps the map's spelling with the ending replaced; the second gives the
  // lower-case name under which the slot is stored.
  EXPECT_EQ(out, "texture Brick.tga\nbrick.tga #success1 #texid 2\n");
  EXPECT_STREQ(textureSlot[2].texName, "brick.tga");
  EXPECT_EQ(loadTexture("Other/BRICK.png", &out), 2u);
  EXPECT_EQ(out, "texture BRICK.tga\n") << "found by its name: nothing loaded or printed";
}

// Real maps name one light map from dozens of materials: each file takes one slot, and a
// base texture of the same name outside the light-map folder is another file.
TEST_F(LevelCompile, LightMapsLoadFromTheirFolderOnceEach) {
  // Two files with one name: the light map is read from lightmaps/, the base texture from the
  // folder above it, and each must get its own slot.
  ASSERT_TRUE(writeFile("textures/lightmaps/hall_lm1.tga", solidTga(1, 2, 3)));
  ASSERT_TRUE(writeFile("textures/hall_lm1.tga", solidTga(4, 5, 6)));
  std::string out;
  EXPECT_EQ(loadTexture("LightMaps\\Hall_lm1.png", &out), 0u);
  EXPECT_EQ(out, "lightmap LightMaps\\Hall_lm1.tga\nHall_lm1 #success1 #texid 0\n");
  EXPECT_EQ(loadTexture("LightMaps\\HALL_lm1.jpg", &out), 0u);
  EXPECT_EQ(out, "lightmap LightMaps\\HALL_lm1.tga\n") << "shared: nothing loaded or printed";
  EXPECT_EQ(loadTexture("Walls\\hall_lm1.jpg", &out), 1u);
  EXPECT_EQ(out, "texture hall_lm1.tga\nhall_lm1.tga #success1 #texid 1\n");
  // The path begins with LightMaps, so it counts as a light map. The printed name is cut at the
  // dot inside the folder name, while the slot takes x, the part after the separator. No such file
  // exists, but the slot is used up.
  EXPECT_EQ(loadTexture("LightMaps.old\\x.bmp", &out), 2u) << "the name runs to its first dot";
  EXPECT_EQ(out, "lightmap LightMaps.tga\nx #success0 #texid 2\n");
  // Two layers share the light map. The base texture of the same name went to slot 1 and does not
  // count here.
  EXPECT_EQ(textureSlot[0].texUsers, 2);
}

TEST_F(LevelCompile, AColourLayerLoadsNoTexture) {
  dmf_layer_t colour = {1, 3, const_cast<char*>("FFFFFFFF"), 0};
  EXPECT_EQ(TextureLoadCallback(&colour), KOVA_LEVEL_NO_TEXTURE);
  // Slot 0 is still free: the colour was turned away before a slot was taken.
  EXPECT_EQ(kovaTexManGetFreeId(), 0);
  std::string out;
  // Its stem is eight hex digits, like a colour, and its type matches the colour layer's too. The
  // ending is what makes it a file.
  dmf_layer_t named = {1, 1, const_cast<char*>("abcdef12.jpg"), 0};  // a file, whatever its type
  testing::internal::CaptureStdout();
  EXPECT_EQ(TextureLoadCallback(&named), 0u);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "texture abcdef12.tga\nabcdef12.tga #success0 #texid 0\n");
}

TEST_F(LevelCompile, FailedLoadsKeepTheirSlotAndAFullTableGivesNoTexture) {
  std::string out;
  EXPECT_EQ(loadTexture("missing.jpg", &out), 0u);
  EXPECT_EQ(out, "texture missing.tga\nmissing.tga #success0 #texid 0\n");
  EXPECT_EQ(textureSlot[0].texLoaded, 1) << "the failed layer's slot is not handed out again";
  EXPECT_EQ(loadTexture("MISSING.bmp", &out), 0u);
  EXPECT_EQ(out, "texture MISSING.tga\n");

  std::string longName = "Walls\\" + std::string(60, 'w') + ".jpg";
  EXPECT_EQ(loadTexture(longName.c_str(), &out), 1u);
  // The compared tail is exactly 20 characters long, which leaves open how the overlong name in
  // front of it is printed.
  EXPECT_EQ(out.substr(out.size() - 20), " #success0 #texid 1\n");
  EXPECT_EQ(loadTexture(longName.c_str(), &out), 1u) << "an overlong name finds its earlier failure";

  // The two failed loads hold slots 0 and 1, so filling from 2 leaves none free. Base textures and
  // light maps must then both be refused.
  for (int i = 2; i < MAX_TEX_SLOTS; ++i) kovaTexManSetTexture(i, ("held" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(loadTexture("new.jpg", &out), KOVA_LEVEL_NO_TEXTURE);
  EXPECT_EQ(loadTexture("LightMaps\\new.jpg", &out), KOVA_LEVEL_NO_TEXTURE);
  EXPECT_EQ(kovaTexManGetFreeId(), -1);
}

TEST_F(LevelCompile, ProgressPrintsOneLinePerCall) {
  const char* map =
      "DeleD Map File;Version 1.1;m;0;0;2;0;a;c;0;0;1;b;c;0;0;1;o;0;0;0;0;0;0;t;0;0;"
      "1;7;0;0;0;0;0;0;0;0;0;0;0;0;0;l;";
  ASSERT_TRUE(writeFile("map.dmf", map));
  testing::internal::CaptureStdout();
  ASSERT_EQ(ReadDMF(&df, "map.dmf", ProgressCallback, nullptr), DMF_NO_ERROR);
  // A stage the callback has no name for prints nothing, so the expected text ends with the one
  // light. The two materials give two lines.
  ProgressCallback(9, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "header\nmaterials\nmaterials\nobjects\nlights\n");
}

/*
==============================================================================

REAL MAPS

==============================================================================
*/

TEST_F(LevelCompile, RealMapsCompile) {
  KOVA_SKIP_WITHOUT_REAL_DATA();
  const struct {
    const char* file;
    const char* printed;
  } maps[] = {{"ri7_testmap.dmf", "numpoly : 2\n"}, {"world1_1.dmf", nullptr}};
  ASSERT_TRUE(copyFolder(realDataDir() + "/dmf", "dmf"));
  for (const auto& m : maps) {
    std::string path = std::string("dmf/") + m.file;
    // A map missing from the data folder is passed over rather than failed.
    if (readFile(path).empty()) continue;
    // Keeps the progress and texture lines out of the test output, and ends before compile opens
    // its own capture.
    testing::internal::CaptureStdout();
    ASSERT_EQ(ReadDMF(&df, path.c_str(), ProgressCallback, TextureLoadCallback), DMF_NO_ERROR) << m.file;
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
    // Maps from version 1.1 on have z flipped, older ones do not.
    ASSERT_EQ(ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, df.version >= DMF_VERSION_1_1 ? -1.0f : 1.0f), DMF_NO_ERROR);
    float low[3], high[3];
    int triangles = 0;
    std::string printed = compile(low, high, &triangles);
    if (m.printed) {
      EXPECT_EQ(printed, m.printed);
    }
    EXPECT_GT(triangles, 0) << m.file;
    for (int i = 0; i < 3; ++i) EXPECT_LT(low[i], high[i]) << m.file;
    // GL keeps an error until it is asked for, so this one check covers the GL calls made while
    // loading and compiling the map.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << m.file;
    FreeDMF(&df);
    // Slots are released per map, so the next one starts with an empty texture table.
    kovaTexManFreeList();
  }
}
