// textures.cpp -- the level surfaces, particle, bonus and effect pictures, and the six sky box faces.
#include "makedata.h"

#include <algorithm>
#include <cmath>

// Computes pictures texel by texel from formulas and seeded noise and writes them as TGA files.
// mdMakeTextures sends the SURFACES table through surfaceTexel for the opaque tiles, then
// makeEffects passes one lambda per picture to makeGlow, which runs it over a square from -1 to 1.
// mdMakeSkybox is a separate entry point: it turns the texels of six box faces into directions and
// asks skyColour what is seen there. Colours may pass 1 while they are being mixed; the last clamp
// comes on storing, in put or makeGlow.
static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// t is not limited here: outside 0..1 the result runs past a or b, so callers clamp the weight or
// keep its parts summing to at most 1.
static float mixf(float a, float b, float t) { return a + (b - a) * t; }

struct Rgb {
  float r, g, b;
};

static void put(MdImage& img, int x, int y, Rgb c) {
  float* p = img.at(x, y);
  p[0] = clamp01(c.r), p[1] = clamp01(c.g), p[2] = clamp01(c.b);
}

static Rgb shade(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
static Rgb mix(Rgb a, Rgb b, float t) { return {mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t)}; }

// Where (u, v) in [0,1) falls in a running-bond pattern: the distance to the nearest joint
// (in cell fractions) and a per-brick random value.
static void brickCell(float u, float v, int cols, int rows, bool offsetRows, float* joint, float* brickRand,
                      uint32_t seed) {
  float fy = v * rows;
  int row = int(fy);
  // Odd rows slide by half a brick, so an offset pattern needs an even number of rows to meet
  // itself at the top; the callers pass 8 and 4.
  float fx = u * cols + ((offsetRows && (row & 1)) ? 0.5f : 0.0f);
  // A slid row ends in half a brick: u = 0.99 with 4 columns gives fx 4.46 and col 4, which the
  // hash wraps to 0 so both halves share one random value.
  int col = int(std::floor(fx));
  float lx = fx - col, ly = fy - row;
  // dx is converted to row heights so that upright and level joints come out equally thick: with 4
  // columns and 8 rows, lx = 0.03 counts as 0.06.
  float dx = std::min(lx, 1 - lx) / cols * rows, dy = std::min(ly, 1 - ly);
  *joint = std::min(dx, dy);
  *brickRand = mdHash2(((col % cols) + cols) % cols, row, seed);
}

enum Pattern { BRICKS, FLAGSTONES, BLOCKS, PLANKS, MOSS, COBBLES, PLATE, PANELS, GRATE };

struct Surface {
  const char* file;
  Pattern pattern;
  Rgb base, alt, joint;
  uint32_t seed;
};

static const Surface SURFACES[] = {
    {"sand_floor.tga", FLAGSTONES, {0.78f, 0.66f, 0.46f}, {0.66f, 0.52f, 0.34f}, {0.35f, 0.28f, 0.2f}, 101},
    {"sand_wall.tga", BRICKS, {0.80f, 0.62f, 0.42f}, {0.62f, 0.45f, 0.30f}, {0.40f, 0.33f, 0.26f}, 102},
    {"sand_pillar.tga", BLOCKS, {0.72f, 0.64f, 0.52f}, {0.60f, 0.52f, 0.40f}, {0.30f, 0.26f, 0.22f}, 103},
    {"wood_ramp.tga", PLANKS, {0.55f, 0.36f, 0.20f}, {0.42f, 0.26f, 0.14f}, {0.15f, 0.09f, 0.05f}, 104},
    {"moss_floor.tga", MOSS, {0.25f, 0.42f, 0.16f}, {0.40f, 0.36f, 0.22f}, {0.1f, 0.15f, 0.05f}, 105},
    {"moss_wall.tga", BRICKS, {0.36f, 0.38f, 0.34f}, {0.22f, 0.34f, 0.16f}, {0.14f, 0.16f, 0.12f}, 106},
    {"moss_pillar.tga", COBBLES, {0.48f, 0.48f, 0.45f}, {0.30f, 0.40f, 0.22f}, {0.12f, 0.14f, 0.10f}, 107},
    {"iron_floor.tga", PLATE, {0.45f, 0.46f, 0.48f}, {0.32f, 0.33f, 0.35f}, {0.2f, 0.2f, 0.22f}, 108},
    {"iron_wall.tga", PANELS, {0.46f, 0.30f, 0.20f}, {0.30f, 0.22f, 0.18f}, {0.12f, 0.10f, 0.09f}, 109},
    {"iron_pillar.tga", PANELS, {0.38f, 0.40f, 0.44f}, {0.55f, 0.35f, 0.18f}, {0.10f, 0.10f, 0.11f}, 110},
    {"iron_grate.tga", GRATE, {0.50f, 0.50f, 0.52f}, {0.25f, 0.25f, 0.27f}, {0.05f, 0.05f, 0.06f}, 111},
};

static Rgb surfaceTexel(const Surface& s, float u, float v) {
  // The coordinate scale and the third argument go in pairs (16 and 16, 4 and 4); change them
  // together.
  float grain = mdTiledNoise(u * 16, v * 16, 16, 4, s.seed);
  float blot = mdTiledNoise(u * 4, v * 4, 4, 3, s.seed + 7);
  float joint = 1, id = 0;
  Rgb c = mix(s.base, s.alt, blot * 0.6f);
  switch (s.pattern) {
    case BRICKS:
      brickCell(u, v, 4, 8, true, &joint, &id, s.seed);
      c = mix(s.base, s.alt, id * 0.7f + blot * 0.3f);
      break;
    case FLAGSTONES:
      brickCell(u, v, 2, 2, false, &joint, &id, s.seed);
      c = mix(s.base, s.alt, id * 0.5f + blot * 0.5f);
      break;
    case BLOCKS:
      brickCell(u, v, 2, 4, true, &joint, &id, s.seed);
      c = mix(s.base, s.alt, id * 0.5f + blot * 0.4f);
      break;
    case PLANKS: {
      // u and v are swapped, so the six rows become planks side by side across u, running the full
      // length of v.
      brickCell(v, u, 1, 6, false, &joint, &id, s.seed);
      float ring = std::sin((u * 40 + mdTiledNoise(u * 8, v * 8, 8, 2, s.seed) * 6) * 3.14159f) * 0.5f + 0.5f;
      c = mix(s.base, s.alt, ring * 0.5f + id * 0.4f);
      break;
    }
    case MOSS:
      // Base colour up to a blot of 0.45, pure alt from 0.70, with a short blend between, which
      // makes patches instead of a haze.
      c = mix(s.base, s.alt, clamp01((blot - 0.45f) * 4));
      joint = 1;
      break;
    case COBBLES: {
      // Rounded stones from a jittered grid: distance to the nearest and second nearest centre.
      float best = 9, second = 9;
      int n = 6;
      // The grid runs one cell past each side, with hashes taken from the wrapped cell, so stones
      // cut by an edge continue on the opposite one.
      for (int cy = -1; cy <= n; cy++)
        for (int cx = -1; cx <= n; cx++) {
          int wx = (cx + n) % n, wy = (cy + n) % n;
          float px = (cx + 0.2f + 0.6f * mdHash2(wx, wy, s.seed)) / n;
          float py = (cy + 0.2f + 0.6f * mdHash2(wx, wy, s.seed + 1)) / n;
          float d = std::hypot(u - px, v - py);
          // The old best must move to second before it is overwritten, or the gap measured below
          // would be lost.
          if (d < best) second = best, best = d, id = mdHash2(wx, wy, s.seed + 2);
          else if (d < second) second = d;
        }
      // Zero where two centres are equally near, which draws the joint between stones. A
      // difference of 0.02 gives 0.02 * 6 * 0.5 = 0.06, the limit where the joint colour ends.
      joint = (second - best) * n * 0.5f;
      c = mix(s.base, s.alt, id * 0.6f + blot * 0.3f);
      break;
    }
    case PLATE: {
      float du = std::fmod(u * 16 + (int(v * 16) & 1) * 0.5f, 1.0f), dv = std::fmod(v * 16, 1.0f);
      // Scaling dv by 2.5 squeezes the round bump into a stud that is long in u and short in v.
      float bump = std::max(0.0f, 1 - std::hypot(du - 0.5f, (dv - 0.5f) * 2.5f) * 3);
      c = shade(mix(s.base, s.alt, blot * 0.5f), 0.85f + bump * 0.35f);
      // A single cell puts the seam round the border of the whole tile; id is not read afterwards.
      brickCell(u, v, 1, 1, false, &joint, &id, s.seed);
      break;
    }
    case PANELS: {
      brickCell(u, v, 2, 2, false, &joint, &id, s.seed);
      float rust = clamp01((mdTiledNoise(u * 8, v * 8, 8, 4, s.seed + 3) - 0.5f) * 3);
      c = mix(s.base, s.alt, rust);
      float ru = std::fmod(u * 2, 1.0f), rv = std::fmod(v * 2, 1.0f);
      for (float cu : {0.08f, 0.92f})
        for (float cv : {0.08f, 0.92f})
          if (std::hypot(ru - cu, rv - cv) < 0.025f) c = shade(c, 1.5f);
      break;
    }
    case GRATE: {
      float gu = std::fmod(u * 8, 1.0f), gv = std::fmod(v * 8, 1.0f);
      // Bars fill the first quarter of each of 8 cells, 8 of 32 texels at the size used; the holes
      // take the joint colour directly, so the joint blend is kept off below.
      bool bar = gu < 0.25f || gv < 0.25f;
      c = bar ? mix(s.base, s.alt, blot * 0.5f) : s.joint;
      joint = 1;
      break;
    }
  }
  c = shade(c, 0.8f + 0.4f * grain);
  // Pure joint colour at 0, half surface just under 0.06, then a jump to full surface that keeps
  // the edge crisp. It follows the grain shading, so the joint colour itself stays even.
  if (joint < 0.06f) c = mix(s.joint, c, joint / 0.06f * 0.5f);
  return c;
}

static void makeSurfaces() {
  const int N = 256;
  for (const Surface& s : SURFACES) {
    MdImage img(N, N, 3);
    // Sampling at texel centres keeps u and v strictly between 0 and 1, so the cell numbers stay
    // in range.
    for (int y = 0; y < N; y++)
      for (int x = 0; x < N; x++) put(img, x, y, surfaceTexel(s, (x + 0.5f) / N, (y + 0.5f) / N));
    mdWriteTga(std::string("textures/") + s.file, img);
  }
}

// Glow pictures: white-ish colour in RGB, the shape in alpha, drawn additively.
template <typename F>
static void makeGlow(const char* file, int n, F shape) {
  MdImage img(n, n, 4);
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      float rgba[4];
      // rgba starts uninitialised, so a shape has to set all four values.
      shape(u, v, rgba);
      float* p = img.at(x, y);
      for (int k = 0; k < 4; k++) p[k] = clamp01(rgba[k]);
    }
  mdWriteTga(std::string("textures/") + file, img);
}

static void makeEffects() {
  makeGlow("particle.tga", 64, [](float u, float v, float* o) {
    float d = std::hypot(u, v), a = std::pow(clamp01(1 - d), 2.0f);
    o[0] = o[1] = o[2] = 1.0f, o[3] = a;
  });
  makeGlow("spark.tga", 64, [](float u, float v, float* o) {
    float d = std::hypot(u, v);
    // Two crossed arms, each fading to nothing at 1/12 from its axis and also towards its tip.
    float star = std::max(clamp01(1 - std::fabs(u) * 12) * clamp01(1 - std::fabs(v)),
                          clamp01(1 - std::fabs(v) * 12) * clamp01(1 - std::fabs(u)));
    float a = std::max(star, std::pow(clamp01(1 - d * 2.5f), 2.0f));
    o[0] = 1, o[1] = 0.95f, o[2] = 0.8f, o[3] = a;
  });
  makeGlow("smoke.tga", 64, [](float u, float v, float* o) {
    float d = std::hypot(u, v);
    float n = mdFractal(u * 3 + 5, v * 3 + 5, 4, 55);
    float a = clamp01(1 - d) * clamp01(n * 1.6f - 0.2f);
    o[0] = o[1] = o[2] = 0.7f + 0.3f * n, o[3] = a;
  });
  makeGlow("impact.tga", 64, [](float u, float v, float* o) {
    float d = std::hypot(u, v), ang = std::atan2(v, u);
    // The absolute cosine of four times the angle peaks eight times a turn; the eighth power thins
    // those peaks into rays.
    float rays = std::pow(std::fabs(std::cos(ang * 4)), 8.0f) * clamp01(1 - d);
    float core = std::pow(clamp01(1 - d * 2.2f), 1.5f);
    float a = std::max(rays, core);
    o[0] = 1, o[1] = mixf(0.5f, 1.0f, core), o[2] = mixf(0.1f, 0.8f, core), o[3] = a;
  });
  makeGlow("ring_blue.tga", 128, [](float u, float v, float* o) {
    // Bell curves around radius 0.8 and, at a quarter of the strength, 0.55. At radius 1 alpha is
    // down to about 0.002, so the ring is not visibly cut off.
    float d = std::hypot(u, v), a = std::exp(-std::pow((d - 0.8f) / 0.08f, 2.0f));
    a += 0.25f * std::exp(-std::pow((d - 0.55f) / 0.05f, 2.0f));
    o[0] = 0.3f + 0.5f * a, o[1] = 0.6f + 0.3f * a, o[2] = 1, o[3] = a;
  });
  makeGlow("spawn_flash.tga", 64, [](float u, float v, float* o) {
    float d = std::hypot(u, v), ang = std::atan2(v, u);
    float a = clamp01(1 - d) * (0.5f + 0.5f * std::pow(std::fabs(std::sin(ang * 3)), 2.0f));
    o[0] = 1, o[1] = 1, o[2] = 0.7f, o[3] = a;
  });
  // Bonus skins: a red cross for life, a blue bolt for dash, on a bright gem.
  makeGlow("bonus_life.tga", 64, [](float u, float v, float* o) {
    // The cross comes out white and the rest red, with alpha 1 throughout.
    bool cross = (std::fabs(u) < 0.22f && std::fabs(v) < 0.65f) || (std::fabs(v) < 0.22f && std::fabs(u) < 0.65f);
    float sheen = 0.6f + 0.4f * (1 - std::hypot(u + 0.3f, v - 0.3f));
    o[0] = cross ? 1.0f : 0.9f * sheen, o[1] = cross ? 1.0f : 0.15f * sheen, o[2] = cross ? 1.0f : 0.15f * sheen;
    o[3] = 1;
  });
  makeGlow("bonus_dash.tga", 64, [](float u, float v, float* o) {
    // A zig-zag bolt: three slanted bands.
    float x = u + v * 0.35f;
    // The upper and lower bands test the sheared x and so lean, while the middle one tests u and
    // stays level. Their v ranges overlap slightly, which leaves no gaps in the bolt.
    bool bolt = (v > 0.1f && v < 0.75f && x > -0.05f && x < 0.2f) || (v > -0.1f && v < 0.15f && u > -0.25f && u < 0.3f) ||
                (v > -0.75f && v < -0.05f && x > -0.15f && x < 0.1f);
    float sheen = 0.6f + 0.4f * (1 - std::hypot(u + 0.3f, v - 0.3f));
    o[0] = bolt ? 1.0f : 0.15f * sheen, o[1] = bolt ? 0.95f : 0.4f * sheen, o[2] = bolt ? 0.4f : 0.95f * sheen;
    o[3] = 1;
  });
}

void mdMakeTextures() {
  makeSurfaces();
  makeEffects();
}

// The sky seen along a direction (y up): dusk gradient, a sun, drifting clouds and far hills.
static Rgb skyColour(float x, float y, float z) {
  float len = std::sqrt(x * x + y * y + z * z);
  // The direction may have any length except zero; the box points passed in always have one
  // coordinate on a face.
  x /= len, y /= len, z /= len;
  float el = y;  // sine of the elevation
  Rgb horizon{0.95f, 0.62f, 0.40f}, zenith{0.12f, 0.22f, 0.50f}, ground{0.18f, 0.15f, 0.14f};
  // The square root lifts the colour quickly off the horizon: at el = 0.25 it is already halfway
  // to the zenith. It needs el >= 0, hence the split.
  Rgb c = el >= 0 ? mix(horizon, zenith, std::pow(el, 0.5f)) : mix(horizon, ground, clamp01(-el * 4));
  float sx = 0.6f, sy = 0.25f, sz = 0.76f, sl = std::sqrt(sx * sx + sy * sy + sz * sz);
  float sd = (x * sx + y * sy + z * sz) / sl;
  // Clamping matters because both powers are even: a negative cosine would light a second sun on
  // the opposite side. Power 600 gives the small disc, power 12 the wide halo.
  float sun = std::pow(clamp01(sd), 600.0f) * 2 + std::pow(clamp01(sd), 12.0f) * 0.35f;
  c = {c.r + sun, c.g + sun * 0.85f, c.b + sun * 0.6f};
  if (el > 0.02f) {
    // Projects the view onto a flat cloud layer, so clouds shrink towards the horizon. The 0.15
    // limits the stretch, and the offset of 10 below keeps the noise coordinates positive.
    float px = x / (el + 0.15f), pz = z / (el + 0.15f);
    float n = mdFractal(px * 1.5f + 10, pz * 1.5f + 10, 5, 321);
    float cover = clamp01((n - 0.5f) * 3) * clamp01(el * 6);
    c = mix(c, mix(Rgb{1.0f, 0.85f, 0.75f}, Rgb{0.45f, 0.40f, 0.50f}, clamp01(n * 1.4f - 0.3f)), cover * 0.8f);
  }
  float azimuth = std::atan2(x, z);
  // The second noise coordinate is fixed, so the ridge height depends on the azimuth alone.
  float hill = 0.02f + 0.08f * mdFractal(azimuth * 3 + 20, 1.5f, 4, 99);
  // Comes last so that the hills hide the sun glow and clouds behind them.
  if (el < hill) c = mix(Rgb{0.20f, 0.20f, 0.26f}, ground, clamp01((hill - el) * 3));
  return c;
}

void mdMakeSkybox() {
  const int N = 256;
  // Face name, then the point of the box for (s, t): the box is drawn 1000 x 600 x 1000.
  struct Face {
    const char* file;
    int id;
  } faces[] = {{"skyfront.tga", 0}, {"skyback.tga", 1}, {"skyup.tga", 2},
               {"skydown.tga", 3},  {"skyleft.tga", 4}, {"skyright.tga", 5}};
  for (const Face& f : faces) {
    MdImage img(N, N, 3);
    for (int j = 0; j < N; j++)
      for (int i = 0; i < N; i++) {
        float s = (i + 0.5f) / N, t = (j + 0.5f) / N;
        float a = 2 * s - 1, b = 2 * t - 1, x = 0, y = 0, z = 0;
        // Signs are chosen so neighbouring faces agree along shared edges: front at a = 1 and left
        // at a = -1 both give x = -1, z = 1. Flipping one sign breaks the picture at that edge.
        switch (f.id) {
          case 0: x = -a, y = b, z = 1; break;       // front, z = z1
          case 1: x = a, y = b, z = -1; break;       // back, z = z0
          case 2: x = -a, y = 1, z = -b; break;      // up, y = y1
          case 3: x = -a, y = -1, z = b; break;      // down, y = y0
          case 4: x = -1, y = b, z = -a; break;      // left, x = x0
          case 5: x = 1, y = b, z = a; break;        // right, x = x1
        }
        // Half the box's size on each axis, so the colour matches the direction from the centre of
        // the box to that texel.
        put(img, i, j, skyColour(x * 500, y * 300, z * 500));
      }
    mdWriteTga(std::string("skybox/") + f.file, img);
  }
}
