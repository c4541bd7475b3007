// dmf_test.cpp -- the map reader's tokenizer, error codes and records; triangulation and scaling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "level/dmf.h"
#include "testfiles.h"

namespace {

// The five header fields: magic, version, map name, ambient colour and shadow opacity. A complete
// map still needs three section counts after them, in the order materials, objects, lights, so
// kHeader + "0;0;0;" is the smallest whole map used here.
const std::string kHeader = "DeleD Map File;Version 1.1;map;FF000000;5;";

// The comparison covers the raw bytes of the record, padding included, which is why the reference
// is cleared with memset rather than by an initialiser. It passes only if the record was wiped as
// a block, not field by field.
bool isAllZero(const dmf_file_t& df) {
  dmf_file_t zero;
  std::memset(&zero, 0, sizeof zero);
  return std::memcmp(&df, &zero, sizeof df) == 0;
}

// Reads text as a map file; the record starts out dirty so that clearing is checked too.
unsigned readText(const std::string& text, dmf_file_t* df, dmf_progress_callback_t progress = nullptr,
                  dmf_texture_callback_t texture = nullptr) {
  EXPECT_TRUE(writeFile("map.dmf", text));
  // This overwrites pointers without freeing them, so a test that reads twice must call FreeDMF in
  // between or it loses the first map's memory.
  std::memset(df, 0x5a, sizeof *df);
  return ReadDMF(df, "map.dmf", progress, texture);
}

// The callback types carry no user pointer, so the recorders write to these globals. The fixture
// empties them before each test.
std::vector<std::pair<unsigned, unsigned>> progressCalls;
void recordProgress(unsigned stage, unsigned progress) { progressCalls.push_back({stage, progress}); }

std::vector<std::string> textureCalls;
// The index must still be zero when the callback runs, as its return value is what the reader
// stores there. Returning 100 plus the number of calls gives each layer its own value: the first
// call yields 101, the third 103.
unsigned recordTexture(dmf_layer_t* layer) {
  EXPECT_EQ(layer->textureIndex, 0u);
  textureCalls.push_back(std::string(layer->texture) + "|" + std::to_string(layer->type) + "|" +
                         std::to_string(layer->blendop));
  return 100 + static_cast<unsigned>(textureCalls.size());
}

// Holds the one map record that the tests fill, and pairs each test with a final FreeDMF. A test
// may therefore leave early through a failed ASSERT or a skip without leaking what was read.
class DmfReader : public ::testing::Test {
 protected:
  void SetUp() override {
    progressCalls.clear();
    textureCalls.clear();
    // TearDown frees the record even if the test ended before reading anything, so it has to start
    // out as a valid empty one.
    std::memset(&df, 0, sizeof df);
  }
  void TearDown() override { FreeDMF(&df); }
  TempDir dir;
  dmf_file_t df;
};

// A material with an unused layer 1 and 2 and a light map on layer 3, a pentagon, a
// degenerate polygon, and a light of each kind.
const std::string kFullMap =
    "xx DeleD Map File;\r\nVersion 1.0;\r\n Big Hall ;80FF2010;300;\n"
    "3;\n"
    "0;stone;Walls;-1;1;0,Walls\\Brick.jpg,1;\n"
    "2;lit;Walls;7;4;0,Walls\\Brick.jpg,1;;;\t2,LightMaps\\Hall_lm1.png,3;\n"
    "1;colour;Walls;0;2;0,x.jpg,1;1,FFFFFFFF,3;\n"
    "2;\n"
    "box;4;9;-1;1;-1;0;user tag;\n"
    "5;\n"
    "0;0;0; 1;0;0;1;1;0;0;1;0;0.5;0.5;1e1;\n"
    "2;\n"
    "5;2;0;1;2;3;4;0;0;1;0;1;1;0;1;0.5;0.5;10;10;11;10;11;11;10;11;10.5;10.5;\n"
    "2;0;3;4;0.1;0.1;0.2;0.2;\n"
    "empty;5;0;0;0;0;0;;0;0;\n"
    "3;\n"
    "1;1.5;0.5;0.25;100;1;2;3;0;1;255;256;257;10;20;30;300;2;point;\n"
    "2;0;-1;0;1;2;3;0;1;1;2;3;4;5;6;7;3;sun;\n"
    "7;4;5;6;1;0;9;9;9;8;8;8;1;8;;\n";

}  // namespace

// Reads one map in which neighbouring fields mostly hold different values, so a field read one
// place too early or too late shows up as a wrong number. It also checks the order of both
// callbacks.
TEST_F(DmfReader, FullMapKeepsEveryFieldWhereItBelongs) {
  ASSERT_EQ(readText(kFullMap, &df, recordProgress, recordTexture), DMF_NO_ERROR);
  EXPECT_EQ(df.version, DMF_VERSION_1_0);
  // The line break before the name is dropped while the spaces around it are kept.
  EXPECT_STREQ(df.mapName, " Big Hall ");
  EXPECT_EQ(df.ambientLight.a, 0x80);
  EXPECT_EQ(df.ambientLight.r, 0xFF);
  EXPECT_EQ(df.ambientLight.g, 0x20);
  EXPECT_EQ(df.ambientLight.b, 0x10);
  EXPECT_EQ(df.shadowOpacity, 300u);
  EXPECT_EQ(df.glDisplayList, 0u);

  ASSERT_EQ(df.numMaterials, 3u);
  // Materials are stored by their id, not by their place in the file: "lit" comes second in the
  // text but has id 2.
  const dmf_material_t& lit = df.materialList[2];
  EXPECT_STREQ(lit.name, "lit");
  EXPECT_EQ(lit.id, 2u);
  EXPECT_EQ(lit.reserved, 0u);
  EXPECT_EQ(df.materialList[0].reserved, 0u) << "-1 in the reserved field is skipped";
  ASSERT_EQ(lit.numLayers, 4u);
  // An empty layer field marks the layer unused and takes up just that one field. A used layer
  // takes three: type, texture and blend mode.
  EXPECT_EQ(lit.layers[1].type, DMF_LAYER_TYPE_UNUSED);
  EXPECT_EQ(lit.layers[1].texture, nullptr);
  EXPECT_EQ(lit.layers[2].textureIndex, 0u);
  EXPECT_EQ(lit.layers[3].type, 2);
  EXPECT_STREQ(lit.layers[3].texture, "LightMaps\\Hall_lm1.png");
  EXPECT_EQ(lit.layers[3].blendop, 3);
  // The file order of the materials is 0, 2, 1, so the calls are stone's layer, lit's layer 0,
  // then lit's layer 3. The third call returned 103, and unused layers cause no call.
  EXPECT_EQ(lit.layers[3].textureIndex, 103u);
  EXPECT_STREQ(df.materialList[1].layers[1].texture, "FFFFFFFF");

  std::vector<std::string> textures = {"Walls\\Brick.jpg|0|1", "Walls\\Brick.jpg|0|1",
                                       "LightMaps\\Hall_lm1.png|2|3", "x.jpg|0|1", "FFFFFFFF|1|3"};
  EXPECT_EQ(textureCalls, textures) << "one call per used layer, in file order";

  ASSERT_EQ(df.numObjects, 2u);
  const dmf_object_t& box = df.objectList[0];
  EXPECT_STREQ(box.name, "box");
  EXPECT_STREQ(box.tag, "user tag");
  EXPECT_EQ(box.id, 4);
  EXPECT_EQ(box.type, 9);
  EXPECT_EQ(box.visible, -1);
  EXPECT_EQ(box.snap, 1);
  EXPECT_EQ(box.group, -1);
  EXPECT_EQ(box.auto_uv, 0);
  ASSERT_EQ(box.numVertices, 5u);
  EXPECT_FLOAT_EQ(box.vertices[1].x, 1.0f);
  EXPECT_FLOAT_EQ(box.vertices[4].z, 10.0f);
  // The two-corner polygon is kept by the reader; dropping degenerate polygons is left to
  // TriangulateDMF.
  ASSERT_EQ(box.numPolygons, 2u);
  const dmf_polygon_t& pent = box.polygons[0];
  EXPECT_EQ(pent.numVertices, 5u);
  EXPECT_EQ(pent.materialIndex, 2u);
  EXPECT_EQ(pent.indices[4], 4u);
  // The file holds coordinate sets just for the used layers of the polygon's material, one after
  // the other. Material 2 uses layers 0 and 3, so the five pairs starting at 0;0 go to slot 0 and
  // the five starting at 10;10 go to slot 3. This works because the materials are read before the
  // objects.
  ASSERT_NE(pent.texcoords[0], nullptr);
  ASSERT_NE(pent.texcoords[3], nullptr);
  EXPECT_EQ(pent.texcoords[1], nullptr);
  EXPECT_EQ(pent.texcoords[2], nullptr);
  EXPECT_FLOAT_EQ(pent.texcoords[0][4].x, 0.5f);
  EXPECT_FLOAT_EQ(pent.texcoords[3][0].x, 10.0f);
  EXPECT_FLOAT_EQ(pent.texcoords[3][4].y, 10.5f);
  EXPECT_EQ(df.objectList[1].numVertices, 0u);
  EXPECT_EQ(df.objectList[1].vertices, nullptr);
  EXPECT_STREQ(df.objectList[1].tag, "");

  ASSERT_EQ(df.numLights, 3u);
  const dmf_light_t& point = df.lightList[0];
  EXPECT_EQ(point.type, DMF_LIGHT_TYPE_POINT);
  EXPECT_FLOAT_EQ(point.constant, 1.5f);
  EXPECT_FLOAT_EQ(point.quadratic, 0.25f);
  EXPECT_EQ(point.range, 100);
  EXPECT_FLOAT_EQ(point.center[2], 3.0f);
  EXPECT_EQ(point.active, 1);
  EXPECT_EQ(point.diffuse[1], 0) << "colour components keep their low 8 bits";
  EXPECT_EQ(point.diffuse[2], 1);
  EXPECT_EQ(point.specular[2], 30);
  // The text says 300, and 300 - 256 = 44. Shadow opacity, also 300 in this map, is stored in
  // full.
  EXPECT_EQ(point.intensity, 44);
  EXPECT_STREQ(point.name, "point");
  EXPECT_FLOAT_EQ(df.lightList[1].direction[1], -1.0f);
  // A light of type 2 has a direction where a point light has its attenuation and range, so those
  // stay zero.
  EXPECT_FLOAT_EQ(df.lightList[1].constant, 0.0f);
  const dmf_light_t& other = df.lightList[2];
  EXPECT_EQ(other.type, 7u);
  EXPECT_FLOAT_EQ(other.center[0], 4.0f) << "a light of an unknown type has only the common fields";
  EXPECT_EQ(other.range, 0);
  EXPECT_EQ(other.id, 8u);
  EXPECT_STREQ(other.name, "");

  // Each section reports index * 100 / count, rounded down, before it reads an entry: three
  // materials give 0, 33 and 66. The value 100 is not reported, so a progress display must not
  // wait for it.
  std::vector<std::pair<unsigned, unsigned>> progress = {
      {DMF_LOAD_STAGE_HEADER, 0},  {DMF_LOAD_STAGE_MATERIALS, 0}, {DMF_LOAD_STAGE_MATERIALS, 33},
      {DMF_LOAD_STAGE_MATERIALS, 66}, {DMF_LOAD_STAGE_OBJECTS, 0}, {DMF_LOAD_STAGE_OBJECTS, 50},
      {DMF_LOAD_STAGE_LIGHTS, 0},  {DMF_LOAD_STAGE_LIGHTS, 33},  {DMF_LOAD_STAGE_LIGHTS, 66}};
  EXPECT_EQ(progressCalls, progress);
}

// The count says three materials, but the ids are 2, 0 and 0. Entry 1 is therefore never filled
// and keeps null pointers, which users of the list must expect. Of the two entries with id 0 the
// later one, "a", remains.
TEST_F(DmfReader, WithoutCallbacksIdsStayZeroAndIdsNotInTheFileLeaveEmptyMaterials) {
  ASSERT_EQ(readText(kHeader + "3;2;b;c;0;1;0,t.jpg,1;0;x;c;0;0;0;a;c;0;1;0,t.jpg,1;0;0;", &df), DMF_NO_ERROR);
  ASSERT_EQ(df.numMaterials, 3u);
  EXPECT_EQ(df.materialList[1].name, nullptr);
  EXPECT_EQ(df.materialList[1].layers, nullptr);
  EXPECT_STREQ(df.materialList[2].name, "b");
  EXPECT_EQ(df.materialList[2].layers[0].textureIndex, 0u);
  EXPECT_STREQ(df.materialList[0].name, "a");
}

TEST_F(DmfReader, LaterMaterialOfTheSameIdTakesTheEntry) {
  ASSERT_EQ(readText(kHeader + "2;0;first;c;0;1;0,a.jpg,1;0;second;c;0;0;0;0;", &df), DMF_NO_ERROR);
  EXPECT_STREQ(df.materialList[0].name, "second");
  // The first material had one layer and the second has none, so nothing of the replaced entry may
  // show through.
  EXPECT_EQ(df.materialList[0].numLayers, 0u);
}

// Each row: the text after the magic's field, or a whole file, and what it must give.
struct TokenCase {
  const char* what;
  std::string text;
  unsigned result;
};

// Runs small whole files through the reader and checks the code, the time taken and the state of
// the record. Format errors come from values that are present but not allowed, token errors mostly
// from the text running out.
TEST_F(DmfReader, TokenizerAndErrorCodes) {
  // The number still fits a signed 32-bit integer, so it is not refused as negative. The read has
  // to fail because the fields run out.
  const std::string big = "2000000000;";
  std::string materials100;
  // Each material is its id followed by four empty fields: name, category, reserved and layer
  // count. An empty count reads as 0, so no layer fields follow.
  for (int i = 0; i < 100; ++i) materials100 += std::to_string(i) + ";;;;;";
  // A separator at the end of the text leaves one more empty field behind it. With kHeader +
  // "0;0;" the light count is that empty field and reads as 0; with "0;0" the object count itself
  // ends the file and the light count is missing. Ids and corner indices must be below their
  // counts: with three vertices, corner 2 passes and corner 3 is refused. A negative vertex count
  // gives the token error, unlike negative material, object, light and layer counts.
  const std::vector<TokenCase> cases = {
      {"empty file: one empty field without the magic", "", DMF_FORMAT_ERROR},
      {"eight fields, ending in a separator", kHeader + "0;0;0;", DMF_NO_ERROR},
      {"eight fields, the last running into the end", kHeader + "0;0;0", DMF_NO_ERROR},
      {"only line breaks and tabs after the last separator", kHeader + "0;0;0;\n\t\n", DMF_NO_ERROR},
      {"one field early after a separator: lights count empty", kHeader + "0;0;", DMF_NO_ERROR},
      {"one field early with line breaks after it", kHeader + "0;0;\r\n\r\n", DMF_NO_ERROR},
      {"one field early, running into the end", kHeader + "0;0", DMF_TOKEN_ERROR},
      {"two fields early", kHeader + "0;", DMF_TOKEN_ERROR},
      {"commas separate like semicolons", "DeleD Map File,Version 1.1,m,0,0,0,0,0", DMF_NO_ERROR},
      {"magic split across lines", "Dele\nD Map File;Version 1.1;m;0;0;0;0;0;", DMF_NO_ERROR},
      {"magic split by a tab", "DeleD Map\t File;Version 1.1;m;0;0;0;0;0;", DMF_NO_ERROR},
      {"magic broken by a space", "DeleD  Map File;Version 1.1;m;0;0;0;0;0;", DMF_FORMAT_ERROR},
      {"text before the magic", "Map: DeleD Map File!;Version 1.1;m;0;0;0;0;0;", DMF_NO_ERROR},
      {"lower-case magic", "deleD Map File;Version 1.1;m;0;0;0;0;0;", DMF_FORMAT_ERROR},
      {"unknown version", "DeleD Map File;Version 2.0;m;0;0;0;0;0;", DMF_VERSION_ERROR},
      {"version without its word", "DeleD Map File;1.1;m;0;0;0;0;0;", DMF_VERSION_ERROR},
      {"magic alone", "DeleD Map File", DMF_TOKEN_ERROR},
      {"negative material count", kHeader + "-1;0;0;", DMF_FORMAT_ERROR},
      {"negative object count", kHeader + "0;-1;0;", DMF_FORMAT_ERROR},
      {"negative light count", kHeader + "0;0;-1;", DMF_FORMAT_ERROR},
      {"material id equal to the count", kHeader + "1;1;m;c;0;0;0;0;", DMF_FORMAT_ERROR},
      {"negative material id", kHeader + "1;-1;m;c;0;0;0;0;", DMF_FORMAT_ERROR},
      {"five layers", kHeader + "1;0;m;c;0;5;;;;;;0;0;", DMF_FORMAT_ERROR},
      {"negative layer count", kHeader + "1;0;m;c;0;-1;0;0;", DMF_FORMAT_ERROR},
      {"polygon of a material that does not exist",
       kHeader + "1;0;m;c;0;0;1;o;0;0;0;0;0;0;t;3;0;0;0;1;0;0;0;1;0;1;3;1;0;1;2;0;", DMF_FORMAT_ERROR},
      {"polygon corner past the vertex list",
       kHeader + "1;0;m;c;0;0;1;o;0;0;0;0;0;0;t;3;0;0;0;1;0;0;0;1;0;1;3;0;0;1;3;0;", DMF_FORMAT_ERROR},
      {"polygon corners inside the vertex list",
       kHeader + "1;0;m;c;0;0;1;o;0;0;0;0;0;0;t;3;0;0;0;1;0;0;0;1;0;1;3;0;0;1;2;0;", DMF_NO_ERROR},
      {"a hundred objects of ten empty fields each", kHeader + "0;100;" + std::string(1000, ';') + "0;", DMF_NO_ERROR},
      {"a hundred materials of five empty fields each", kHeader + "100;" + materials100 + "0;0;", DMF_NO_ERROR},
      {"material count far beyond the file", kHeader + big + "0;m;c;0;0;", DMF_TOKEN_ERROR},
      {"object count far beyond the file", kHeader + "0;" + big + "o;0;0;0;0;0;0;t;0;0;", DMF_TOKEN_ERROR},
      {"light count far beyond the file", kHeader + "0;0;" + big + "1;1;0;0;0;", DMF_TOKEN_ERROR},
      {"vertex count far beyond the file", kHeader + "0;1;o;0;0;0;0;0;0;t;" + big + "0;0;0;", DMF_TOKEN_ERROR},
      {"negative vertex count", kHeader + "0;1;o;0;0;0;0;0;0;t;-1;0;0;0;", DMF_TOKEN_ERROR},
      {"polygon count far beyond the file", kHeader + "1;0;m;c;0;0;1;o;0;0;0;0;0;0;t;0;" + big + "0;0;",
       DMF_TOKEN_ERROR},
      {"corner count far beyond the file",
       kHeader + "1;0;m;c;0;0;1;o;0;0;0;0;0;0;t;1;0;0;0;1;" + big + "0;0;0;", DMF_TOKEN_ERROR},
  };
  for (const TokenCase& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readText(c.text, &df), c.result) << c.what;
    // The huge counts must fail soon after the last field. A reader that looped through two
    // billion entries, or cleared memory for them first, would exceed this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    // A failed read must leave no half-filled lists, so a caller can drop or free the record
    // without knowing how far the reader got.
    if (c.result != DMF_NO_ERROR) {
      EXPECT_TRUE(isAllZero(df)) << c.what;
    }
    FreeDMF(&df);
  }
}

TEST_F(DmfReader, MissingFileIsAFileErrorWithAnEmptyRecord) {
  // The record is dirtied by hand because readText would create the file that has to be missing.
  std::memset(&df, 0x5a, sizeof df);
  EXPECT_EQ(ReadDMF(&df, "no/such.dmf", nullptr, nullptr), DMF_FILE_ERROR);
  EXPECT_TRUE(isAllZero(df));
}

// The name differs from the one on disk in its separator and in the case of folder, file and
// extension, and must still open.
TEST_F(DmfReader, EditorPathsWithBackslashesOpen) {
  ASSERT_TRUE(writeFile("maps/Level1.dmf", kHeader + "0;0;0;"));
  EXPECT_EQ(ReadDMF(&df, "Maps\\level1.DMF", nullptr, nullptr), DMF_NO_ERROR);
}

// The version text is searched for inside the field, so "Version 1.05" counts as 1.0 because it
// contains "Version 1.0", and extra words around the text do no harm.
TEST_F(DmfReader, VersionTextsAreFoundByContainmentInOrder) {
  const std::pair<const char*, unsigned> versions[] = {{"Version 0.91", DMF_VERSION_0_9_1},
                                                       {"Version 1.0", DMF_VERSION_1_0},
                                                       {"Version 1.05", DMF_VERSION_1_0},
                                                       {"Version 1.1", DMF_VERSION_1_1},
                                                       {"x Version 1.1 beta", DMF_VERSION_1_1}};
  for (const auto& v : versions) {
    ASSERT_EQ(readText(std::string("DeleD Map File;") + v.first + ";m;0;0;0;0;0;", &df), DMF_NO_ERROR) << v.first;
    EXPECT_EQ(df.version, v.second) << v.first;
    FreeDMF(&df);
  }
}

// A field without a leading number reads as 0 instead of failing the map. "0x1F" stops at the x
// and gives 0, a number too large for a signed integer is clamped to 2147483647, and -1 becomes
// the largest unsigned value when stored as shadow opacity.
TEST_F(DmfReader, NumbersStopAtTheFirstCharacterThatDoesNotFit) {
  // Shadow opacity takes integers, the one vertex takes decimals.
  const std::pair<const char*, unsigned> integers[] = {{"12.7", 12}, {"  12", 12}, {"", 0},     {"x5", 0},
                                                       {"+7z", 7},   {"0x1F", 0},  {"-1", ~0u}, {"99999999999", 2147483647u}};
  for (const auto& n : integers) {
    ASSERT_EQ(readText(std::string("DeleD Map File;Version 1.1;m;0;") + n.first + ";0;0;0;", &df), DMF_NO_ERROR);
    EXPECT_EQ(df.shadowOpacity, n.second) << "'" << n.first << "'";
    FreeDMF(&df);
  }
  // An exponent without digits is ignored, so "1e" is 1, and the words inf and nan are not taken
  // as numbers.
  const std::pair<const char*, float> decimals[] = {{"1.5", 1.5f}, {" -2.5e1", -25.0f}, {".5", 0.5f}, {"3.0E-6", 3e-6f},
                                                    {"1e", 1.0f},  {"", 0.0f},          {"0x10", 0.0f}, {"inf", 0.0f},
                                                    {"nan", 0.0f}, {"7,5", 7.0f}};
  for (const auto& n : decimals) {
    std::string text = kHeader + "0;1;o;0;0;0;0;0;0;t;1;" + n.first + ";0;0;0;0;";
    // The comma separates fields, so this text supplies x = 7 and y = 5. One zero fewer follows:
    // z, the polygon count and the light count.
    if (std::string(n.first) == "7,5") text = kHeader + "0;1;o;0;0;0;0;0;0;t;1;7,5;0;0;0;";
    ASSERT_EQ(readText(text, &df), DMF_NO_ERROR) << n.first;
    EXPECT_FLOAT_EQ(df.objectList[0].vertices[0].x, n.second) << "'" << n.first << "'";
    FreeDMF(&df);
  }
}

// The text is cut into four two-character pairs, and each is read as hex by itself. "1z  -1AB"
// splits into "1z", two spaces, "-1" and "AB", giving alpha 1, red 0, green 0 and blue 0xAB. A bad
// or missing pair does not disturb the others.
TEST_F(DmfReader, AmbientColourIsReadPairByPair) {
  const struct {
    const char* text;
    // The initialisers below are in the order r, g, b, a, while the text puts alpha first.
    dmf_rgba_t rgba;
  } colours[] = {{"80FF2010", {0xFF, 0x20, 0x10, 0x80}}, {"00ffffff", {0xFF, 0xFF, 0xFF, 0}},
                 {"F", {0, 0, 0, 0xF}},                  {"zz1A2B3C", {0x1A, 0x2B, 0x3C, 0}},
                 {"1z  -1AB", {0, 0, 0xAB, 1}}};
  for (const auto& c : colours) {
    ASSERT_EQ(readText(std::string("DeleD Map File;Version 1.1;m;") + c.text + ";0;0;0;0;", &df), DMF_NO_ERROR);
    EXPECT_EQ(df.ambientLight.a, c.rgba.a) << c.text;
    EXPECT_EQ(df.ambientLight.r, c.rgba.r) << c.text;
    EXPECT_EQ(df.ambientLight.g, c.rgba.g) << c.text;
    EXPECT_EQ(df.ambientLight.b, c.rgba.b) << c.text;
    FreeDMF(&df);
  }
}

// A field past the cut limit would shift every later field, and a number past the float range
// would put infinities into the level: both refuse the map, each with its own code.
TEST_F(DmfReader, OverlongFieldsAndInfiniteNumbersRefuseTheMap) {
  // One character too many: a field may have at most DMF_MAX_TOKEN_SIZE - 1 characters. The row
  // that uses substr(1) tests the longest field that is still accepted.
  const std::string longField(DMF_MAX_TOKEN_SIZE, 'n');
  const std::string vertexMap = kHeader + "0;1;o;0;0;0;0;0;0;t;1;";  // then x;y;z;0 polygons;0 lights;
  const std::string lightMap = kHeader + "0;0;1;1;1;1;1;100;";     // a point light, then its centre
  struct Case {
    const char* name;
    std::string text;
    unsigned result;
  } cases[] = {
      {"overlong map name", "DeleD Map File;Version 1.1;" + longField + ";80FF0000;7;0;0;0;", DMF_FIELD_ERROR},
      {"overlong last field", vertexMap + "1;2;" + longField, DMF_FIELD_ERROR},
      {"overlong texture name", kHeader + "1;0;m;c;0;1;0," + longField + ",1;0;0;", DMF_FIELD_ERROR},
      {"field of exactly 2047", "DeleD Map File;Version 1.1;" + longField.substr(1) + ";0;7;0;0;0;", DMF_NO_ERROR},
      {"infinite vertex", vertexMap + "1e39;0;0;0;0;", DMF_NUMBER_ERROR},
      {"infinite negative vertex", vertexMap + "0;-1e39;0;0;0;", DMF_NUMBER_ERROR},
      {"endless digits", vertexMap + "0;0;" + std::string(60, '9') + ";0;0;", DMF_NUMBER_ERROR},
      {"infinite light centre", lightMap + "0;1e40;0;0;1;1;1;1;1;1;1;1;0;l;", DMF_NUMBER_ERROR},
      {"largest float", vertexMap + "3.4e38;0;0;0;0;", DMF_NO_ERROR},
      {"too small to matter", vertexMap + "1e-50;0;0;0;0;", DMF_NO_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readText(c.text, &df), c.result) << c.name;
    if (c.result != DMF_NO_ERROR) {
      EXPECT_EQ(df.objectList, nullptr) << c.name;
    }
    FreeDMF(&df);
  }
  EXPECT_STRNE(DMFErrorText(DMF_FIELD_ERROR), DMFErrorText(DMF_NUMBER_ERROR));
}

// Line feeds and tabs are removed wherever they occur, even inside a field, so "1\t2" reads as 12.
// A carriage return goes only together with the line feed after it; alone it stays in the text.
TEST_F(DmfReader, LineEndsVanishButCarriageReturnsAloneStay) {
  ASSERT_EQ(readText("DeleD Map File;\r\nVersion 1.1;\r\nBig\r\n Hall;0;\r\n1\t2;0;0;0;", &df), DMF_NO_ERROR);
  EXPECT_STREQ(df.mapName, "Big Hall");
  EXPECT_EQ(df.shadowOpacity, 12u);
  FreeDMF(&df);
  ASSERT_EQ(readText("DeleD Map File;Version 1.1;a\rb;0;0;0;0;0;", &df), DMF_NO_ERROR);
  EXPECT_STREQ(df.mapName, "a\rb");
}

// A count of zero leaves the list pointer null, so code that walks a list has to go by the count.
TEST_F(DmfReader, EmptySectionsMakeNoProgressCalls) {
  ASSERT_EQ(readText(kHeader + "0;0;0;", &df, recordProgress, recordTexture), DMF_NO_ERROR);
  EXPECT_EQ(progressCalls, (std::vector<std::pair<unsigned, unsigned>>{{DMF_LOAD_STAGE_HEADER, 0}}));
  EXPECT_EQ(df.materialList, nullptr);
  EXPECT_EQ(df.objectList, nullptr);
  EXPECT_EQ(df.lightList, nullptr);
  EXPECT_STREQ(df.mapName, "map");
}

TEST_F(DmfReader, FreeIsSafeOnFullPartialAndEmptyRecords) {
  ASSERT_EQ(readText(kFullMap, &df), DMF_NO_ERROR);
  EXPECT_EQ(FreeDMF(&df), DMF_NO_ERROR);
  EXPECT_TRUE(isAllZero(df));
  // Freeing clears the record, which makes a second call harmless.
  EXPECT_EQ(FreeDMF(&df), DMF_NO_ERROR);
  // Every cut of the full map fails or succeeds with nothing left behind (the sanitizer
  // build checks for leaks and double frees).
  for (size_t length = 0; length < kFullMap.size(); length += 7) {
    unsigned err = readText(kFullMap.substr(0, length), &df);
    if (err != DMF_NO_ERROR) {
      EXPECT_TRUE(isAllZero(df)) << length;
    }
    FreeDMF(&df);
  }
}

/*
==============================================================================

TRIANGULATION AND SCALING

==============================================================================
*/

namespace {

// Collects the corner indices of each triangle in list order, so that one comparison covers both
// the fan and the order of the polygons.
std::vector<std::vector<unsigned>> cornersOf(const dmf_object_t& obj) {
  std::vector<std::vector<unsigned>> out;
  for (unsigned p = 0; p < obj.numPolygons; ++p) {
    EXPECT_EQ(obj.polygons[p].numVertices, 3u);
    out.push_back({obj.polygons[p].indices[0], obj.polygons[p].indices[1], obj.polygons[p].indices[2]});
  }
  return out;
}

// Material 0 uses layers 0 and 3 only; material 1 uses layer 0 only.
const std::string kShapes = kHeader +
                            "2;0;lit;c;0;4;0,a.jpg,1;;;0,LightMaps\\l.png,3;1;plain;c;0;1;0,b.jpg,1;"
                            "2;"
                            "shapes;0;0;0;0;0;0;t;6;0;0;0;1;0;0;1;1;0;0;1;0;2;2;2;10;20;-5;"
                            "4;"
                            "3;1;0;1;2;0.1;0.2;0.3;0.4;0.5;0.6;"
                            "4;0;0;1;2;3;0;0;1;0;1;1;0;1;0.25;0.75;0.5;0.5;0.6;0.6;0.7;0.7;"
                            "2;1;4;5;0;0;1;1;"
                            "5;1;0;1;2;3;4;0;0;1;1;2;2;3;3;4;4;"
                            "flat;0;0;0;0;0;0;t;3;0;0;0;1;1;1;2;2;2;"
                            "2;2;1;0;1;0;0;1;1;1;0;2;0;0;0;0;";

}  // namespace

// A polygon of n corners gives n - 2 triangles, each starting at corner 0, and fewer than three
// corners give none. Here that makes 1 + 2 + 0 + 3 = 6, so the quad fills entries 1 and 2 and the
// pentagon entries 3 to 5.
TEST_F(DmfReader, TriangulationFansAroundCornerZeroInPolygonOrder) {
  ASSERT_EQ(readText(kShapes, &df), DMF_NO_ERROR);
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  const dmf_object_t& shapes = df.objectList[0];
  std::vector<std::vector<unsigned>> expected = {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  EXPECT_EQ(cornersOf(shapes), expected) << "triangle, quad, dropped two-corner polygon, pentagon";
  EXPECT_EQ(shapes.numVertices, 6u) << "vertices stay as they were";
  EXPECT_EQ(shapes.polygons[0].materialIndex, 1u);
  EXPECT_FLOAT_EQ(shapes.polygons[0].texcoords[0][2].y, 0.6f);
  EXPECT_EQ(shapes.polygons[0].texcoords[3], nullptr);

  // The quad (a, b, c, d) of the light-mapped material: (a, b, c) then (a, c, d).
  const dmf_polygon_t& acd = shapes.polygons[2];
  EXPECT_EQ(acd.materialIndex, 0u);
  ASSERT_NE(acd.texcoords[0], nullptr);
  ASSERT_NE(acd.texcoords[3], nullptr);
  EXPECT_EQ(acd.texcoords[1], nullptr);
  EXPECT_EQ(acd.texcoords[2], nullptr);
  EXPECT_FLOAT_EQ(acd.texcoords[0][1].x, 1.0f);  // corner c
  EXPECT_FLOAT_EQ(acd.texcoords[0][2].y, 1.0f);  // corner d = (0, 1)
  // Coordinates follow their corners into the new triangles for each used layer: slot 0 of (a, c,
  // d) comes from corner a and slot 2 from corner d, whose light map u is 0.7.
  EXPECT_FLOAT_EQ(acd.texcoords[3][0].x, 0.25f);
  EXPECT_FLOAT_EQ(acd.texcoords[3][2].x, 0.7f);
  EXPECT_FLOAT_EQ(shapes.polygons[5].texcoords[0][2].x, 4.0f);

  EXPECT_EQ(df.objectList[1].numPolygons, 0u) << "an object of degenerate polygons ends empty";
  EXPECT_EQ(df.objectList[1].polygons, nullptr);
  EXPECT_EQ(FreeDMF(&df), DMF_NO_ERROR);
}

TEST_F(DmfReader, ScalingMovesPositionsUsedCoordinatesAndLightCentresOnly) {
  ASSERT_EQ(readText(kShapes + "1;2;0;-5;0;10;20;-5;0;1;1;1;1;1;1;1;1;1;l;", &df), DMF_NO_ERROR);
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  ASSERT_EQ(df.version, DMF_VERSION_1_1);
  ASSERT_EQ(ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, -1.0f), DMF_NO_ERROR);
  // References into the lists are taken after triangulation, since that changes the polygon list
  // from four entries to six.
  const dmf_object_t& shapes = df.objectList[0];
  // No triangle uses vertex 5 any more, so this shows that scaling goes through the vertex list
  // and not through polygon corners: (10, 20, -5) * 0.2 = (2, 4, -1).
  EXPECT_FLOAT_EQ(shapes.vertices[5].x, 2.0f);
  EXPECT_FLOAT_EQ(shapes.vertices[5].y, 4.0f);
  EXPECT_FLOAT_EQ(shapes.vertices[5].z, -1.0f);
  const dmf_polygon_t& abc = shapes.polygons[1];
  EXPECT_FLOAT_EQ(abc.texcoords[3][0].x, 0.25f);
  // Corner a is in both triangles of the quad. If they shared their coordinates, v would be
  // negated twice and come out as 0.75 again.
  EXPECT_FLOAT_EQ(abc.texcoords[3][0].y, -0.75f);
  EXPECT_FLOAT_EQ(abc.texcoords[0][2].y, -1.0f);
  const dmf_light_t& sun = df.lightList[0];
  EXPECT_FLOAT_EQ(sun.center[0], 2.0f);
  EXPECT_FLOAT_EQ(sun.center[1], 4.0f);
  EXPECT_FLOAT_EQ(sun.center[2], -1.0f);
  EXPECT_FLOAT_EQ(sun.direction[1], -5.0f) << "directions are not scaled";
  // Scaling works on the current values: x was 10, is now 2, and becomes 2 * 0.5 = 1. Callers must
  // therefore scale a map once.
  ASSERT_EQ(ScaleDMF(&df, 0.5f, 1.0f, 1.0f, 2.0f, 1.0f), DMF_NO_ERROR);
  EXPECT_FLOAT_EQ(shapes.vertices[5].x, 1.0f) << "a second pass applies the factors again";
  EXPECT_FLOAT_EQ(abc.texcoords[3][0].x, 0.5f);
}

/*
==============================================================================

REAL MAPS MADE WITH THE EDITOR

==============================================================================
*/

TEST_F(DmfReader, RealTestMapReads) {
  KOVA_SKIP_WITHOUT_REAL_DATA();
  // The map is copied into the test's own folders first and read from there by a relative path.
  ASSERT_TRUE(copyFolder(realDataDir() + "/dmf", "dmf"));
  ASSERT_EQ(ReadDMF(&df, "dmf/ri7_testmap.dmf", recordProgress, recordTexture), DMF_NO_ERROR);
  EXPECT_EQ(df.version, DMF_VERSION_1_1);
  EXPECT_STREQ(df.mapName, "new scene");
  EXPECT_EQ(df.shadowOpacity, 75u);
  ASSERT_EQ(df.numMaterials, 19u);
  EXPECT_EQ(textureCalls.size(), 20u);
  const dmf_material_t& lit = df.materialList[18];
  ASSERT_EQ(lit.numLayers, 4u);
  EXPECT_EQ(lit.layers[1].type, DMF_LAYER_TYPE_UNUSED);
  EXPECT_EQ(lit.layers[2].type, DMF_LAYER_TYPE_UNUSED);
  EXPECT_STREQ(lit.layers[3].texture, "LightMaps\\testmap\\testmap_LightMap0.bmp");
  EXPECT_EQ(df.materialList[16].reserved, 0u);
  ASSERT_EQ(df.numObjects, 1u);
  const dmf_polygon_t& quad = df.objectList[0].polygons[0];
  EXPECT_EQ(quad.numVertices, 4u);
  EXPECT_FLOAT_EQ(quad.texcoords[3][3].y, 0.0605469f);
  ASSERT_EQ(df.numLights, 1u);
  EXPECT_FLOAT_EQ(df.lightList[0].constant, 1.0f);
  // The editor writes small attenuation factors with an exponent, so a number parser without
  // exponent support would read 3 here.
  EXPECT_FLOAT_EQ(df.lightList[0].quadratic, 3.00000010611257E-6f);
  EXPECT_EQ(df.lightList[0].range, 1000);
  EXPECT_STREQ(df.lightList[0].name, "pointlight2");
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  // A quad gives 4 - 2 = 2 triangles.
  EXPECT_EQ(df.objectList[0].numPolygons, 2u);
}

TEST_F(DmfReader, RealCityMapReads) {
  KOVA_SKIP_WITHOUT_REAL_DATA();
  ASSERT_TRUE(copyFolder(realDataDir() + "/dmf", "dmf"));
  std::string path = "dmf/world1_1.dmf";
  // This map may be absent even where the other real data is present, so it has a skip of its own.
  if (readFile(path).empty()) GTEST_SKIP() << "world1_1.dmf absent";
  ASSERT_EQ(ReadDMF(&df, path.c_str(), nullptr, recordTexture), DMF_NO_ERROR);
  EXPECT_EQ(df.version, DMF_VERSION_1_1);
  EXPECT_STREQ(df.mapName, "level1");
  EXPECT_EQ(df.numMaterials, 520u);
  EXPECT_EQ(df.numObjects, 457u);
  EXPECT_EQ(df.numLights, 19u);
  // Totals over the whole map stand in for checking single fields: a reader that lost its place in
  // the text would hardly reach the same sums.
  unsigned polygons = 0, twoLayer = 0;
  for (unsigned i = 0; i < df.numObjects; ++i) polygons += df.objectList[i].numPolygons;
  for (unsigned i = 0; i < df.numMaterials; ++i) twoLayer += df.materialList[i].numLayers == 2;
  EXPECT_EQ(polygons, 5962u);
  EXPECT_EQ(twoLayer, 2u);
  // The texture field of such a layer holds a colour as text. The reader keeps it as it stands, so
  // code that loads textures must not take it for a file name.
  EXPECT_STREQ(df.materialList[78].layers[1].texture, "FFFFFFFF");
  ASSERT_EQ(TriangulateDMF(&df), DMF_NO_ERROR);
  ASSERT_EQ(ScaleDMF(&df, 0.2f, 0.2f, 0.2f, 1.0f, -1.0f), DMF_NO_ERROR);
}
