// dmf_bench.cpp -- map reading throughput against its field-conversion floor, level compilation and drawing.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kovatexman.h"
#include "extern/glbuffers.h"
#include "extern/multitexture.h"
#include "extern/physics.h"
#include "extern/platform.h"
#include "level/dmf.h"
#include "level/kovalevel.h"
#include "benchsupport.h"

// The game reads maps only from inside its data folder (the working directory): main makes a
// scratch folder of this run's own, copies the real map in and works there, so every map and
// texture below is named relative to it.
static const char kRealMap[] = "world1_1.dmf";

static std::string realMap() { return kRealMap; }

// Gives -1 for a file that cannot be examined, so a caller testing for more than 0 rejects missing
// and empty files alike.
static long fileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Binary mode keeps bytes and CR LF ends exactly as given. A file that cannot be opened is passed
// over silently; for a map, checkMap then finds nothing and skips the case.
static void writeText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A 64 x 64 true-colour TGA of one colour with a darker checker, so mipmaps have work to do.
static void writeTexture(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
  // The 18-byte TGA header: type 2 is uncompressed true colour, bytes 12 and 14 are the low bytes
  // of width and height, and byte 16 is the bits per pixel. The rest stays zero.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 64;
  bytes[14] = 64;
  bytes[16] = 24;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Squares are 8 pixels wide and every other one is halved: at x 8, y 0 the sum is 1, so a
      // red of 200 is written as 100.
      int dark = ((x / 8 + y / 8) & 1) ? 2 : 1;
      // TGA stores each pixel as blue, green, red.
      bytes += static_cast<char>(b / dark);
      bytes += static_cast<char>(g / dark);
      bytes += static_cast<char>(r / dark);
    }
  writeText(path, bytes);
}

// A DeleD 1.1 style map of objects x 32 x 32 light-mapped and plain quads on a floor grid,
// written with the editor's separators and CR LF line ends.
static std::string generatedMap(int objects) {
  static std::string done[8];
  static int made[8];
  int slot = objects % 8;
  std::string path = "generated" + std::to_string(objects) + ".dmf";
  // The library may call a benchmark function several times, so a map already written in this run
  // is reused. The sizes registered here, 25, 100 and 200, fall in slots 1, 4 and 0; sizes sharing
  // a slot would evict each other. Size 0 would match an untouched slot, but mapFor sends 0 to the
  // real map.
  if (made[slot] == objects) return done[slot];
  mkdir("textures", 0755);
  mkdir("textures/lightmaps", 0755);
  writeTexture("textures/wall.tga", 200, 180, 150);
  writeTexture("textures/floor.tga", 120, 140, 160);
  writeTexture("textures/lightmaps/lm0.tga", 255, 230, 200);
  writeTexture("textures/lightmaps/lm1.tga", 160, 160, 255);

  const int side = 32;
  std::string text = "DeleD Map File;\r\nVersion 1.1;\r\ngenerated;00FFFFFF;75;\r\n4;\r\n";
  text += "0;wall;Walls;0;1;0,Walls\\wall.jpg,1;\r\n";
  text += "1;floor;Floors;0;1;0,Floors\\floor.jpg,1;\r\n";
  text += "2;litwall;Walls;0;4;0,Walls\\wall.jpg,1;;;0,LightMaps\\lm0.jpg,3;\r\n";
  text += "3;litfloor;Floors;0;4;0,Floors\\floor.jpg,1;;;0,LightMaps\\lm1.jpg,3;\r\n";
  text += std::to_string(objects) + ";\r\n";
  char number[64];
  for (int o = 0; o < objects; ++o) {
    // Objects stand ten to a row, 320 units apart, edges touching. The division by 10 is meant to
    // be whole: object 25 starts at x 1600, z 640.
    float ox = (o % 10) * side * 10.0f, oz = (o / 10) * side * 10.0f;
    text += "block" + std::to_string(o) + ";" + std::to_string(o) + ";9;-1;0;-1;0;User info;\r\n";
    // Quads share their corners within an object, so 32 x 32 quads need 33 x 33 = 1,089 vertices.
    text += std::to_string((side + 1) * (side + 1)) + ";\r\n";
    for (int z = 0; z <= side; ++z)
      for (int x = 0; x <= side; ++x) {
        // Heights step through 0 to 2 by halves, so the floor is uneven: in object 0, x 1, z 0
        // gives 7 % 5 = 2, a height of 1.
        float height = static_cast<float>(((x * 7 + z * 13 + o) % 5)) * 0.5f;
        std::snprintf(number, sizeof number, "%.7f;%.7f;%.7f;\r\n", ox + x * 10.0f, height, oz + z * 10.0f);
        text += number;
      }
    text += std::to_string(side * side) + ";\r\n";
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) {
        int material = (x / 8 + z / 8 + o) % 4;  // materials come in 8 x 8 patches, as on real maps
        int a = z * (side + 1) + x;
        // Corners go round the quad's edge, not row by row: the first quad is 0, 1, 34, 33. The
        // texture coordinates below rely on this order.
        int corners[4] = {a, a + 1, a + side + 2, a + side + 1};
        text += "4;" + std::to_string(material) + ";";
        for (int c : corners) text += std::to_string(c) + ";";
        // Materials 2 and 3 carry a light map as second layer, so their polygons must list a
        // second set of four coordinate pairs.
        int layers = material >= 2 ? 2 : 1;
        for (int l = 0; l < layers; ++l)
          for (int c = 0; c < 4; ++c) {
            float u = (c == 1 || c == 2) ? 1.0f : 0.0f, v = c >= 2 ? 1.0f : 0.0f;
            // The wall or floor texture repeats on every quad, while the light map is stretched
            // once over the whole object: the right edge of the quad at x 31 gets (31 + 1) / 32 =
            // 1.
            if (l == 1) {
              u = (x + u) / side;
              v = (z + v) / side;
            }
            std::snprintf(number, sizeof number, "%.7f;%.7f;", u, v);
            text += number;
          }
        text += "\r\n";
      }
  }
  text += "1;\r\n1;1;0;3.00000010611257E-6;1000;-4.0000000;438.3809000;2.0000000;0;-1;255;255;255;255;255;255;200;2;"
          "pointlight2;\r\n";
  writeText(path, text);
  made[slot] = objects;
  done[slot] = path;
  return path;
}

static std::string mapFor(int arg) { return arg == 0 ? realMap() : generatedMap(arg); }

// SkipWithError does not leave the benchmark function, so callers must return when this gives
// false.
static bool checkMap(benchmark::State& state, const std::string& path) {
  if (fileSize(path) > 0) return true;
  state.SkipWithError("map file absent");
  return false;
}

// Reads the map once more, outside the timed loop, to report its size beside the timings. If that
// read fails the counters are simply left out.
static void countPolygons(benchmark::State& state, const std::string& path) {
  dmf_file_t df;
  if (ReadDMF(&df, path.c_str(), nullptr, nullptr) != DMF_NO_ERROR) return;
  double polygons = 0;
  for (unsigned i = 0; i < df.numObjects; ++i) polygons += df.objectList[i].numPolygons;
  FreeDMF(&df);
  state.counters["polygons"] = polygons;
  state.counters["MB"] = fileSize(path) / 1e6;
}

/*
==============================================================================

READING

==============================================================================
*/

static void BM_ReadDMF(benchmark::State& state) {
  std::string path = mapFor(static_cast<int>(state.range(0)));
  if (!checkMap(state, path)) return;
  for (auto _ : state) {
    dmf_file_t df;
    // No texture callback is passed here, unlike in readLevel, so the figure is for reading the
    // map alone.
    unsigned err = ReadDMF(&df, path.c_str(), nullptr, nullptr);
    if (err != DMF_NO_ERROR) state.SkipWithError("read failed");
    FreeDMF(&df);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
  countPolygons(state, path);
}
// 0: the real city map; n: a generated map of n x 1,024 quads.
BENCHMARK(BM_ReadDMF)->Arg(0)->Arg(25)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The floor: read the file, split it into fields by the same rules, convert every field with
// the C library.
static void BM_FieldFloor(benchmark::State& state) {
  std::string path = mapFor(static_cast<int>(state.range(0)));
  if (!checkMap(state, path)) return;
  double sink = 0;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<char> data;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
    std::fclose(file);
    char field[2048];
    int length = 0;
    // Runs one step past the end and treats that as a semicolon, so a last field without a
    // separator is converted too.
    for (size_t i = 0; i <= data.size(); ++i) {
      char c = i < data.size() ? data[i] : ';';
      // Line ends and tabs are dropped without ending a field; only a comma or semicolon does
      // that. A CR is dropped only before LF, and a lone one stays in the field.
      if (c == '\n' || c == '\t' || (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) continue;
      if (c == ',' || c == ';') {
        field[length] = '\0';
        // Names go through the conversion too and give 0, so text fields are also paid for. The
        // sum exists to keep the compiler from removing the work.
        sink += std::strtof(field, nullptr);
        length = 0;
        continue;
      }
      // Longer fields are cut at 2,047 characters, leaving room for the terminator.
      if (length < 2047) field[length++] = c;
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_FieldFloor)->Arg(0)->Arg(25)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

/*
==============================================================================

COMPILATION AND DRAWING

==============================================================================
*/

// Runs work with standard output sent to /dev/null: the loader and compiler trace every texture.
template <typename Work>
static void quietly(Work work) {
  // Text already buffered must go out before descriptor 1 is redirected, and the trace must be
  // flushed before it is restored; otherwise each would end up in the wrong place. If /dev/null
  // cannot be opened, work still runs, with its output visible.
  std::fflush(stdout);
  int saved = dup(1), sink = open("/dev/null", O_WRONLY);
  if (sink >= 0) dup2(sink, 1);
  work();
  std::fflush(stdout);
  if (saved >= 0) dup2(saved, 1);
  if (sink >= 0) close(sink);
  if (saved >= 0) close(saved);
}

static bool openWindow() {
  static int opened = -1;
  // The window is tried once per run and the outcome kept, so after a failure later cases skip at
  // once.
  if (opened < 0) {
    opened = platformInit() && platformOpenWindow(800, 600, 0, 1) && kovaLoadMultitexture() &&
             kovaLoadBufferObjects();
    glViewport(0, 0, 800, 600);
  }
  return opened == 1;
}

static bool readLevel(const std::string& path, dmf_file_t* df) {
  kovaSetResDir("textures/");
  unsigned err = DMF_FILE_ERROR;
  quietly([&] { err = ReadDMF(df, path.c_str(), nullptr, TextureLoadCallback); });
  return err == DMF_NO_ERROR;
}

static void prepare(dmf_file_t* df) {
  TriangulateDMF(df);
  ScaleDMF(df, 0.2f, 0.2f, 0.2f, 1.0f, df->version >= DMF_VERSION_1_1 ? -1.0f : 1.0f);
}

static void BM_TriangulateScaleCompile(benchmark::State& state) {
  std::string path = mapFor(static_cast<int>(state.range(0)));
  if (!checkMap(state, path)) return;
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  double triangles = 0;
  for (auto _ : state) {
    // Prepare alters the level, so each pass needs a freshly read one. Reading, the physics world
    // and the clean-up are kept off the clock, leaving triangulation, scaling and compilation.
    state.PauseTiming();
    dmf_file_t df;
    bool ok = readLevel(path, &df);
    PhysicsWorld* world = physicsCreateWorld();
    state.ResumeTiming();
    if (ok) {
      prepare(&df);
      quietly([&] { triangles = kovaCompileDmfLevel(df, 1, world, nullptr, nullptr); });
    }
    state.PauseTiming();
    physicsDestroyWorld(world);
    // Display list 1 is the number handed to kovaCompileDmfLevel above.
    glDeleteLists(1, 1);
    FreeDMF(&df);
    kovaTexManFreeList();
    state.ResumeTiming();
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_TriangulateScaleCompile)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

// One call of the level's list at 800 x 600, the whole level in view, as the frame draws it.
static void BM_DrawLevel(benchmark::State& state) {
  std::string path = mapFor(static_cast<int>(state.range(0)));
  if (!checkMap(state, path)) return;
  if (!openWindow()) {
    state.SkipWithError("no display");
    return;
  }
  dmf_file_t df;
  if (!readLevel(path, &df)) {
    state.SkipWithError("read failed");
    return;
  }
  prepare(&df);
  PhysicsWorld* world = physicsCreateWorld();
  float low[3], high[3];
  int triangles = 0;
  quietly([&] { triangles = kovaCompileDmfLevel(df, 1, world, low, high); });

  float cx = (low[0] + high[0]) / 2, cz = (low[2] + high[2]) / 2;
  // The camera distance follows the wider of the two ground extents. The generated map of 100
  // objects is 3,200 units wide, 640 once scaled, which puts the eye 512 above the top and 576
  // behind the centre, with the far plane at 6,400.
  float span = high[0] - low[0] > high[2] - low[2] ? high[0] - low[0] : high[2] - low[2];
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 800.0 / 600.0, 1.0, 10.0 * span);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(cx, high[1] + span * 0.8, cz + span * 0.9, cx, low[1], cz, 0, 1, 0);
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Saving and restoring the matrix keeps the level offset from adding up frame after frame.
    glPushMatrix();
    glTranslatef(0, KOVA_LEVEL_OFFSET_Y, 0);
    glCallList(1);
    glPopMatrix();
    // Waits until the drawing is complete, so the time covers rendering and not just issuing the
    // call.
    glFinish();
  }
  state.counters["triangles"] = triangles;
  physicsDestroyWorld(world);
  glDeleteLists(1, 1);
  FreeDMF(&df);
  kovaTexManFreeList();
}
BENCHMARK(BM_DrawLevel)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  BenchScratch scratch;
  const std::filesystem::path real = std::filesystem::path(KOVA_REALDATA_DIR) / "dmf" / kRealMap;
  std::error_code absent;  // without the real map its cases report "map file absent"
  // The copy comes before chdir, so a relative data path still resolves from the starting folder.
  // The scratch folder lasts until main returns, after the last benchmark has used it.
  std::filesystem::copy_file(real, scratch.root / kRealMap, absent);
  if (chdir(scratch.root.c_str()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
