// maps.cpp -- turns the level layouts into DeleD maps with light maps baked from their point lights.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "levels.h"
#include "makedata.h"

namespace {

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The vector must not have zero length, as its length is the divisor.
V3 normalize(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// One polygon of the map, in world units, corners counter-clockwise seen from the front.
struct Face {
  std::vector<V3> corners;
  // u, v and normal are unit vectors at right angles, so a dot product with u or v gives a
  // distance in world units.
  V3 origin, u, v, normal;  // the face's plane frame: corner = origin + a*u + b*v
  float width, height;      // extent along u and v
  int material;
  int object;
  // Light map placement (texels), for light-mapped materials.
  int rectX = 0, rectY = 0;
};

// LM_PAD texels surround each face's rectangle on all four sides, so that filtering at a face's
// edge does not pick up its neighbour's light.
const int LM_SIZE = 256, LM_PAD = 2;
const float TILE = 24.0f;  // world units per repeat of a base texture

Face quad(V3 origin, V3 u, float w, V3 v, float h, int material, int object) {
  Face f;
  f.origin = origin, f.u = u, f.v = v, f.width = w, f.height = h;
  // The normal is not rescaled, so u and v must come in as perpendicular unit vectors, ordered so
  // that u x v points out of the front.
  f.normal = cross(u, v);
  f.corners = {origin, origin + u * w, origin + u * w + v * h, origin + v * h};
  f.material = material, f.object = object;
  return f;
}

Face triangle(V3 a, V3 b, V3 c, int material, int object) {
  Face f;
  f.corners = {a, b, c};
  f.origin = a;
  f.u = normalize(b - a);
  f.normal = normalize(cross(b - a, c - a));
  f.v = cross(f.normal, f.u);
  f.width = std::sqrt(dot(b - a, b - a));
  // The side from a to b lies along u, so the height is how far c stands from it along v.
  f.height = dot(c - a, f.v);
  f.material = material, f.object = object;
  return f;
}

void boxFaces(const MdBox& b, int object, std::vector<Face>& out) {
  V3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  float w = b.x1 - b.x0, h = b.y1 - b.y0, d = b.z1 - b.z0;
  // Each face picks its starting corner and axes so that u x v points out of the box. The top
  // starts at z1 and runs towards -z, because X x -Z is +Y, while X x Z would point down.
  if (b.faces & MD_FACE_PY) out.push_back(quad({b.x0, b.y1, b.z1}, X, w, Z * -1, d, b.material, object));
  if (b.faces & MD_FACE_NY) out.push_back(quad({b.x0, b.y0, b.z0}, X, w, Z, d, b.material, object));
  if (b.faces & MD_FACE_PX) out.push_back(quad({b.x1, b.y0, b.z1}, Z * -1, d, Y, h, b.material, object));
  if (b.faces & MD_FACE_NX) out.push_back(quad({b.x0, b.y0, b.z0}, Z, d, Y, h, b.material, object));
  if (b.faces & MD_FACE_PZ) out.push_back(quad({b.x0, b.y0, b.z1}, X, w, Y, h, b.material, object));
  if (b.faces & MD_FACE_NZ) out.push_back(quad({b.x1, b.y0, b.z0}, X * -1, w, Y, h, b.material, object));
}

void rampFaces(const MdRamp& r, int object, std::vector<Face>& out) {
  V3 slope{r.x1 - r.x0, r.h, 0};
  float len = std::sqrt(dot(slope, slope));
  // The quad is as long as the slope, not its footprint: a ramp 30 long and 10 high gives about
  // 31.6. The underside and the upright end at x1 get no faces.
  out.push_back(quad({r.x0, 0, r.z1}, normalize(slope), len, {0, 0, -1}, r.z1 - r.z0, MD_MAT_TRIM, object));
  out.push_back(triangle({r.x0, 0, r.z1}, {r.x1, 0, r.z1}, {r.x1, r.h, r.z1}, MD_MAT_TRIM, object));
  out.push_back(triangle({r.x0, 0, r.z0}, {r.x1, r.h, r.z0}, {r.x1, 0, r.z0}, MD_MAT_TRIM, object));
}

// Does the segment from p to q pass through a box?
bool blocked(const std::vector<MdBox>& boxes, V3 p, V3 q) {
  V3 d = q - p;
  for (const MdBox& b : boxes) {
    // Fractions of the way from p to q. Both ends are trimmed slightly, so contact right at the
    // surface point or at the light does not count.
    float t0 = 1e-3f, t1 = 1 - 1e-3f;
    const float lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
    const float o[3] = {p.x, p.y, p.z}, dir[3] = {d.x, d.y, d.z};
    bool hit = true;
    for (int k = 0; k < 3 && hit; k++) {
      // The segment runs parallel to this pair of planes, so there is no crossing to divide for:
      // it misses unless it lies strictly between them.
      if (std::fabs(dir[k]) < 1e-9f) {
        if (o[k] <= lo[k] || o[k] >= hi[k]) hit = false;
        continue;
      }
      // Where the segment enters and leaves this pair of planes; the box is hit if the three spans
      // overlap. From x = 0 to 10, a box from 2 to 4 gives 0.2 to 0.4.
      float a = (lo[k] - o[k]) / dir[k], c = (hi[k] - o[k]) / dir[k];
      if (a > c) std::swap(a, c);
      t0 = std::max(t0, a), t1 = std::min(t1, c);
      if (t0 >= t1) hit = false;
    }
    if (hit) return true;
  }
  return false;
}

// Shelf packing of the faces' texel rectangles at density texels per unit; false when they overflow.
bool pack(std::vector<Face*>& faces, float density) {
  // Tallest first, so the first face on a shelf sets its height and the later ones fit under it.
  // Only the caller's pointers are reordered, not the faces.
  std::sort(faces.begin(), faces.end(), [](Face* a, Face* b) { return a->height > b->height; });
  int x = 0, y = 0, shelf = 0;
  for (Face* f : faces) {
    int w = int(std::ceil(f->width * density)) + 2 * LM_PAD, h = int(std::ceil(f->height * density)) + 2 * LM_PAD;
    // A new shelf cannot help a face wider than the whole picture; only a lower density can.
    if (w > LM_SIZE) return false;
    if (x + w > LM_SIZE) x = 0, y += shelf, shelf = 0;
    if (y + h > LM_SIZE) return false;
    f->rectX = x, f->rectY = y;
    x += w, shelf = std::max(shelf, h);
  }
  return true;
}

MdImage bake(const MdLevel& l, const std::vector<Face*>& faces, float density) {
  MdImage img(LM_SIZE, LM_SIZE, 3);
  for (int i = 0; i < LM_SIZE * LM_SIZE * 3; i++) img.px[i] = l.ambient;
  for (const Face* f : faces) {
    // The same size formula as in pack: the density must be the one that packing succeeded with,
    // or faces would write over each other.
    int w = int(std::ceil(f->width * density)) + 2 * LM_PAD, h = int(std::ceil(f->height * density)) + 2 * LM_PAD;
    for (int ty = 0; ty < h; ty++)
      for (int tx = 0; tx < w; tx++) {
        // Samples at texel centres, held just inside the face, so the padding repeats the light at
        // the edge. At density 2, texel 0 would lie at -0.75 and is moved to 0.05, while texel 2
        // lies at 0.25.
        float a = std::clamp((tx - LM_PAD + 0.5f) / density, 0.05f, f->width - 0.05f);
        float b = std::clamp((ty - LM_PAD + 0.5f) / density, 0.05f, f->height - 0.05f);
        // Lifted a little off the surface, so that the face's own box does not shade it.
        V3 p = f->origin + f->u * a + f->v * b + f->normal * 0.05f;
        float rgb[3] = {l.ambient, l.ambient, l.ambient};
        for (const MdLight& light : l.lights) {
          V3 to = V3{light.x, light.y, light.z} - p;
          float dist = std::sqrt(dot(to, to));
          float lambert = dot(f->normal, to) / dist;
          // Lights behind the face or out of range are dropped before the costlier shadow test.
          if (lambert <= 0 || dist >= light.range) continue;
          float fall = (1 - dist / light.range) * (1 - dist / light.range);
          // Only the level's boxes cast shadows; ramps and the floor do not.
          if (blocked(l.boxes, p, {light.x, light.y, light.z})) continue;
          // A light straight ahead at half its range has a falloff of 0.25 and so adds 0.35 of its
          // colour.
          float k = 1.4f * lambert * fall;
          rgb[0] += light.r * k, rgb[1] += light.g * k, rgb[2] += light.b * k;
        }
        float* px = img.at(f->rectX + tx, f->rectY + ty);
        for (int c = 0; c < 3; c++) px[c] = std::min(1.0f, rgb[c]);
      }
  }
  return img;
}

std::string num(float v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.5f", double(v));
  return buf;
}

// World units to the editor's units: the game shrinks maps to a fifth and lowers them by 60.
V3 toMap(V3 w) { return {w.x / MD_MAP_SCALE, (w.y - MD_LEVEL_OFFSET_Y) / MD_MAP_SCALE, w.z / MD_MAP_SCALE}; }

struct Uv {
  float s, t;
};

void writeMap(const MdLevel& l, const std::vector<Face>& faces, const float density[MD_MAT_COUNT], int objects) {
  bool v11 = l.dmfVersion == 3;
  // A 1.1 map's v runs down the picture: the game negates it on load.
  auto fileV = [&](float t, bool lightMap) { return v11 ? (lightMap ? 1 - t : -t) : t; };
  std::string s = "DeleD Map File;\n";
  s += v11 ? "Version 1.1;\n" : "Version 1.0;\n";
  char amb[16];
  // An ambient of 0.35 gives 89, written as FF595959.
  int a = int(l.ambient * 255);
  snprintf(amb, sizeof amb, "FF%02X%02X%02X", a, a, a);
  s += l.name + ";" + amb + ";75;\n";
  static const char* names[MD_MAT_COUNT] = {"Floor", "Wall", "Pillar", "Trim"};
  s += std::to_string(MD_MAT_COUNT) + ";\n";
  for (int m = 0; m < MD_MAT_COUNT; m++) {
    s += std::to_string(m) + ";" + l.name + names[m] + ";" + names[m] + "s;0;";
    std::string base = "0,Textures\\" + l.textures[m] + ",1;";
    // The trim has one texture layer and no light map. The others name a light map whose number
    // must match the file that makeMap writes for that material.
    if (m == MD_MAT_TRIM) s += "1;" + base + "\n";
    else s += "4;" + base + ";;0,LightMaps\\" + l.name + "_lm" + std::to_string(m) + ".tga,3;\n";
  }
  s += std::to_string(objects) + ";\n";
  for (int o = 0; o < objects; o++) {
    std::vector<const Face*> mine;
    for (const Face& f : faces)
      if (f.object == o) mine.push_back(&f);
    s += "object" + std::to_string(o) + ";" + std::to_string(o + 1) + ";0;-1;1;-1;0;;\n";
    // Corners are not shared between faces: a box with five faces lists 20 vertices.
    size_t nv = 0;
    for (const Face* f : mine) nv += f->corners.size();
    s += std::to_string(nv) + ";\n";
    for (const Face* f : mine)
      for (const V3& c : f->corners) {
        // The floor's y = 0 becomes 300 in the map: 60 is added, then the sum is divided by 0.2.
        V3 m = toMap(c);
        s += num(m.x) + ";" + num(m.y) + ";" + num(m.z) + ";\n";
      }
    s += std::to_string(mine.size()) + ";\n";
    // Polygons index their own object's vertex list, so the count restarts with each object and
    // must follow the order the corners were written in.
    unsigned first = 0;
    for (const Face* f : mine) {
      size_t n = f->corners.size();
      // The game reverses the editor's winding: write the corners clockwise.
      std::vector<size_t> order;
      // Four corners come out as 0, 3, 2, 1. Both texture coordinate lists below use this order
      // too, so they stay matched to the indices.
      for (size_t k = 0; k < n; k++) order.push_back((n - k) % n);
      s += std::to_string(n) + ";" + std::to_string(f->material) + ";";
      for (size_t k : order) s += std::to_string(first + k) + ";";
      for (size_t k : order) {
        const V3& c = f->corners[k];
        // Measured from the world's origin, not the face's, so the pattern runs on across
        // neighbouring faces that lie in one plane.
        float u = dot(c, f->u) / TILE, t = dot(c, f->v) / TILE;
        s += num(u) + ";" + num(fileV(t, false)) + ";";
      }
      if (f->material != MD_MAT_TRIM) {
        for (size_t k : order) {
          V3 rel = f->corners[k] - f->origin;
          float ta = dot(rel, f->u), tb = dot(rel, f->v);
          // Measured from the face's origin and moved past the padding, to match the texels bake
          // filled. With rectX 0 and density 2, a face 10 units wide spans 2/256 to 22/256.
          float u = (f->rectX + LM_PAD + ta * density[f->material]) / LM_SIZE;
          float t = (f->rectY + LM_PAD + tb * density[f->material]) / LM_SIZE;
          s += num(u) + ";" + num(fileV(t, true)) + ";";
        }
      }
      s += "\n";
      first += unsigned(n);
    }
  }
  s += std::to_string(l.lights.size()) + ";\n";
  for (size_t i = 0; i < l.lights.size(); i++) {
    const MdLight& L = l.lights[i];
    V3 c = toMap({L.x, L.y, L.z});
    // The range is scaled like the positions, so 170 becomes 850; colours are cut down to whole
    // numbers from 0 to 255.
    s += "1;1.00000;0.00000;0.00001;" + std::to_string(int(L.range / MD_MAP_SCALE)) + ";" + num(c.x) + ";" +
         num(c.y) + ";" + num(c.z) + ";0;-1;" + std::to_string(int(L.r * 255)) + ";" + std::to_string(int(L.g * 255)) +
         ";" + std::to_string(int(L.b * 255)) + ";255;255;255;200;" + std::to_string(i + 1) + ";light" +
         std::to_string(i + 1) + ";\n";
  }
  mdWriteFile("maps/" + l.name + ".dmf", s);
}

void makeMap(const MdLevel& l) {
  std::vector<Face> faces;
  // Each box and ramp takes the next number from 0, which writeMap relies on when it gathers faces
  // by object.
  int object = 0;
  const float t = 6;
  // The floor reaches under the outer walls by their thickness, so t must match the one in
  // addOuterWalls. Only its top is drawn.
  MdBox floor{l.minX - t, -4, l.minZ - t, l.maxX + t, 0, l.maxZ + t, MD_MAT_FLOOR, MD_FACE_PY};
  boxFaces(floor, object++, faces);
  for (const MdBox& b : l.boxes) boxFaces(b, object++, faces);
  for (const MdRamp& r : l.ramps) rampFaces(r, object++, faces);
  float density[MD_MAT_COUNT] = {0, 0, 0, 0};
  for (int m = 0; m < MD_MAT_TRIM; m++) {
    // These pointers let pack store the placements in faces itself, where writeMap reads them
    // later; faces must not grow while they are in use.
    std::vector<Face*> mine;
    for (Face& f : faces)
      if (f.material == m) mine.push_back(&f);
    // Starts at 2 texels per unit and loses a tenth until everything fits. The first level's
    // floor, 312 units wide, would need 628 texels; after nine cuts, at about 0.775, it needs 246.
    float d = 2.0f;
    while (!pack(mine, d)) d *= 0.9f;
    density[m] = d;
    mdWriteTga("textures/lightmaps/" + l.name + "_lm" + std::to_string(m) + ".tga", bake(l, mine, d));
  }
  writeMap(l, faces, density, object);
}

}  // namespace

void mdMakeMaps() {
  for (int i = 0; i < MD_LEVELS; i++) makeMap(mdLevel(i));
}
