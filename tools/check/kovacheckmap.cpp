// kovacheckmap.cpp -- the checker's look at a level map: the game's map reader, the textures its
// layers name, and a floor under the player's start and every enemy.
#include "kovacheckmap.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "core/kovafile.h"
#include "core/kovatexman.h"
#include "kovareport.h"
#include "level/dmf.h"

namespace {

// Reads a level map, checks the picture behind each texture layer, and keeps the map's triangles
// in world units so that points can be tested for a floor. The triangles are stored by file name,
// so checkMap() must have read a map before checkMapSpot() can judge a point on it. The texture
// callback receives nothing but a layer, so the map's name and the set of files found reach it
// through shared variables that checkMap() resets.
const float LEVEL_SCALE = 0.2f, LEVEL_OFFSET_Y = -60.0f;

struct Triangle {
  float a[3], b[3], c[3];
};
// Triangles of every map read so far, in world units, by map file.
std::map<std::string, std::vector<Triangle>> worlds;

std::string currentMap;
std::set<std::string> layerFiles;  // each takes one shared slot

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// DeleD's colour layer (type 1, "FFFFFFFF"): the game loads nothing for it.
bool colourLayer(const dmf_layer_t& layer) {
  // The caller has already ruled out a null texture, which std::string could not take. "FF8000A0"
  // passes as a colour, while "wall.tga", also eight characters long, fails on its first letter.
  if (layer.type != 1 || std::string(layer.texture).size() != 8) return false;
  for (const char* p = layer.texture; *p; ++p)
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Names a layer's texture the way the level's texture callback does, and checks that file.
unsigned checkLayer(dmf_layer_t* layer) {
  if (!layer->texture || colourLayer(*layer)) return 0;
  std::string text = layer->texture, name;
  // Light maps keep their folder: "LightMaps/room_0.bmp" becomes "LightMaps/room_0.tga". Other
  // names lose folder and extension, so "C:\art\Brick.v2.jpg" is cut at its first dot to "Brick"
  // and checked as "brick.tga".
  if (text.compare(0, 9, "LightMaps") == 0) {
    name = text.substr(0, text.find('.')) + ".tga";
  } else {
    size_t slash = text.find_last_of("/\\");
    std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
    base = base.substr(0, base.find('.'));
    if (base.size() > size_t(KOVA_BASE_NAME_MAX)) {
      report(Severity::Warning, currentMap, 0,
             "texture \"" + text + "\" has a base name longer than the game's " + std::to_string(KOVA_BASE_NAME_MAX) +
                 " characters",
             "the game draws a checker in its place; rename the picture to at most " +
                 std::to_string(KOVA_BASE_NAME_MAX) + " characters before its extension, in the map and in textures/");
      // The layer takes a slot even though its picture cannot be named, so it still counts.
      layerFiles.insert(lower(base));
      return 0;
    }
    name = base + ".tga";
  }
  layerFiles.insert(lower(kovaPortablePath(name.c_str())));
  checkPicture("textures", lower(name), currentMap);
  return 0;
}

void keepTriangles(const std::string& file, const dmf_file_t& dmf) {
  std::vector<Triangle>& out = worlds[file];
  // Emptied first, so a map used by two levels does not store its triangles twice.
  out.clear();
  for (unsigned o = 0; o < dmf.numObjects; o++) {
    const dmf_object_t& obj = dmf.objectList[o];
    for (unsigned p = 0; p < obj.numPolygons; p++) {
      const dmf_polygon_t& poly = obj.polygons[p];
      if (poly.numVertices != 3) continue;
      Triangle t;
      float* corner[3] = {t.a, t.b, t.c};
      for (int k = 0; k < 3; k++) {
        const dmf_vector3_t& v = obj.vertices[poly.indices[k]];
        corner[k][0] = v.x, corner[k][1] = v.y + LEVEL_OFFSET_Y, corner[k][2] = v.z;
      }
      out.push_back(t);
    }
  }
}

// Does the vertical line through (x, z) meet the triangle below height y?
bool under(const Triangle& t, double x, double y, double z) {
  // Each value tells on which side of one edge the point lies, seen from above. Mixed signs mean
  // outside; all of one sign means inside, whatever the winding, and a zero puts the point on an
  // edge, which counts as inside.
  double d1 = (x - t.b[0]) * (t.a[2] - t.b[2]) - (t.a[0] - t.b[0]) * (z - t.b[2]);
  double d2 = (x - t.c[0]) * (t.b[2] - t.c[2]) - (t.b[0] - t.c[0]) * (z - t.c[2]);
  double d3 = (x - t.a[0]) * (t.c[2] - t.a[2]) - (t.c[0] - t.a[0]) * (z - t.a[2]);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  if (neg && pos) return false;
  // Height of the triangle's plane at (x, z).
  double ux = t.b[0] - t.a[0], uy = t.b[1] - t.a[1], uz = t.b[2] - t.a[2];
  double vx = t.c[0] - t.a[0], vy = t.c[1] - t.a[1], vz = t.c[2] - t.a[2];
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  if (std::fabs(ny) < 1e-9) return false;  // a wall seen edge-on
  // Solves the plane equation for height. With corners (0,0,0), (10,0,0) and (0,5,10), the point x
  // = 2, z = 4 gives n = (0, -100, 50) and h = 0 - 200 / -100 = 2.
  double h = t.a[1] - (nx * (x - t.a[0]) + nz * (z - t.a[2])) / ny;
  return h <= y;
}

}  // namespace

int checkMap(const std::string& file, const float start[3]) {
  currentMap = file;
  layerFiles.clear();
  dmf_file_t dmf = {};
  unsigned code = ReadDMF(&dmf, file.c_str(), nullptr, checkLayer);
  if (code != DMF_NO_ERROR) {
    report(Severity::Error, file, 0,
           std::string("refused by the map reader: ") + DMFErrorText(code) + " (the game stops: DMF loading failed)",
           code == DMF_FILE_ERROR ? "add the map as a regular file inside the campaign, or correct <leveldmf>"
                                  : "save the map again from DeleD, format 1.0 or 1.1");
    // No triangles are stored on this path, and the count covers the layers seen before the reader
    // gave up.
    return int(layerFiles.size());
  }
  for (unsigned m = 0; m < dmf.numMaterials; m++) {
    const dmf_material_t& mat = dmf.materialList[m];
    // The layer count is tested first, so layers[3] is looked at only when a material has four or
    // more.
    if (mat.numLayers > 1 && (mat.numLayers < 4 || mat.layers[3].type == DMF_LAYER_TYPE_UNUSED))
      report(Severity::Warning, file, 0, "a material has several layers but no light map in layer 4",
             "the game draws it without one; give the material one layer, or bake its light map into layer 4", "material " + std::to_string(m));
  }
  // Must come before keepTriangles(), which skips polygons that do not have exactly three corners.
  TriangulateDMF(&dmf);
  ScaleDMF(&dmf, LEVEL_SCALE, LEVEL_SCALE, LEVEL_SCALE, 1.0f, dmf.version >= DMF_VERSION_1_1 ? -1.0f : 1.0f);
  keepTriangles(file, dmf);
  if (worlds[file].empty())
    report(Severity::Error, file, 0, "holds no polygon of three corners or more: the level has no floor",
           "build the level's floor in the map");
  FreeDMF(&dmf);
  char where[96];
  std::snprintf(where, sizeof where, "the player's start (%g, %g, %g)", start[0], start[1], start[2]);
  checkMapSpot(file, start[0], start[1], start[2], where);
  return int(layerFiles.size());
}

void checkMapSpot(const std::string& file, double x, double y, double z, const std::string& who) {
  auto it = worlds.find(file);
  // Stays silent here, so a broken map gives one error instead of one more for each enemy.
  if (it == worlds.end() || it->second.empty()) return;  // the map itself was reported
  for (const Triangle& t : it->second)
    if (under(t, x, y, z)) return;
  char where[96];
  snprintf(where, sizeof where, "(%g, %g, %g)", x, y, z);
  // The advice inverts the scale of 0.2 and the shift of -60: a world height of 10 is 5 * 10 + 300
  // = 350 in the editor, and 350 * 0.2 - 60 is 10 again.
  report(Severity::Error, file, 0, who + " has no floor under it at " + where + ": it falls out of the level",
         "move it over the floor: a point (x, y, z) of the definition files is (5x, 5y + 300, 5z) in the DeleD editor");
}
