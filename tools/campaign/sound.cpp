// sound.cpp -- synthesized sound effects (16-bit mono WAV) and a looping ProTracker tune per level.
#include <cmath>

#include "makedata.h"
#include "soundwriter.h"

namespace {

const float PI = 3.14159265f;
const int RATE = 22050;

std::string wavBytes(const std::vector<float>& samples) {
  std::vector<int16_t> pcm;
  pcm.reserve(samples.size());
  for (float v : samples) pcm.push_back(int16_t((v > 1 ? 1 : (v < -1 ? -1 : v)) * 32000));
  return makeWavPcm16(pcm, RATE);
}

// Renders seconds of sound from f(t, i), faded in and out over a few milliseconds to avoid clicks.
template <typename F>
std::vector<float> render(float seconds, F f) {
  int n = int(seconds * RATE);
  std::vector<float> out(n);
  for (int i = 0; i < n; i++) {
    float t = float(i) / RATE, edge = std::fmin(1.0f, std::fmin(i, n - 1 - i) / (0.004f * RATE));
    out[i] = f(t, i) * edge;
  }
  return out;
}

// A one-pole low-pass over white noise, for thumps, whooshes and bangs.
struct Noise {
  MdRandom rnd;
  float state = 0;
  explicit Noise(uint32_t seed) : rnd(seed) {}
  float white() { return rnd.range(-1, 1); }
  float low(float k) { return state += k * (white() - state); }
};

}  // namespace

void mdMakeSounds() {
  Noise n1(1), n2(2), n3(3), n4(4), n5(5);
  // 10: a footstep, a soft thump.
  mdWriteFile("audio/step.wav", wavBytes(render(0.18f, [&](float t, int) {
    return (n1.low(0.08f) * 3.0f + std::sin(2 * PI * 90 * t) * 0.5f) * std::exp(-t * 30);
  })));
  // 11: the dash, a rising then falling whoosh.
  mdWriteFile("audio/dash.wav", wavBytes(render(0.55f, [&](float t, int) {
    float k = 0.05f + 0.4f * std::sin(PI * t / 0.55f);
    return n2.low(k) * 1.5f * std::sin(PI * t / 0.55f);
  })));
  // 12: the jump, a quick upward chirp.
  mdWriteFile("audio/jump.wav", wavBytes(render(0.22f, [&](float t, int) {
    float f = 220 + 900 * t;
    return 0.6f * (std::sin(2 * PI * f * t) > 0 ? 1.0f : -1.0f) * 0.5f * std::exp(-t * 9);
  })));
  // 13: a shot, a falling zap.
  mdWriteFile("audio/fire.wav", wavBytes(render(0.16f, [&](float t, int) {
    float f = 1400 * std::exp(-t * 18) + 120;
    return 0.7f * std::sin(2 * PI * f * t) * std::exp(-t * 14) + n3.white() * 0.1f * std::exp(-t * 40);
  })));
  // 16: an enemy dies, a low bang that rumbles away.
  mdWriteFile("audio/kill.wav", wavBytes(render(0.9f, [&](float t, int) {
    return n4.low(0.06f + 0.3f * std::exp(-t * 8)) * 2.5f * std::exp(-t * 4) +
           0.5f * std::sin(2 * PI * (70 - 30 * t) * t) * std::exp(-t * 5);
  })));
  // 17: a bonus is picked up, a bright arpeggio.
  mdWriteFile("audio/pickup.wav", wavBytes(render(0.36f, [&](float t, int) {
    const float notes[3] = {784, 988, 1319};
    int k = std::min(2, int(t / 0.08f));
    float local = t - k * 0.08f;
    return 0.45f * std::sin(2 * PI * notes[k] * t) * std::exp(-local * 12) +
           0.2f * std::sin(4 * PI * notes[k] * t) * std::exp(-local * 20);
  })));
  // 18: a bullet strikes a wall, a short crack.
  mdWriteFile("audio/impact.wav", wavBytes(render(0.12f, [&](float t, int) {
    return n5.low(0.6f) * std::exp(-t * 45) + 0.3f * std::sin(2 * PI * 420 * t) * std::exp(-t * 30);
  })));
}

// ---------------------------------------------------------------------------------------------
// ProTracker modules: 31 instruments, 4 channels, "M.K.".

namespace {

// Amiga periods for C-1 .. B-3 (finetune 0).
const int PERIODS[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

using Sample = ModSample;

// One cycle repeated: at C-2 (about 8287 Hz) a 32-byte cycle sounds near middle C.
Sample toneSample(const char* name, int cycles, float (*wave)(float), int volume) {
  Sample s{name, {}, volume, 0, 0};
  for (int c = 0; c < cycles; c++)
    for (int i = 0; i < 32; i++) s.data.push_back(int8_t(std::lround(wave(i / 32.0f) * 100)));
  s.data[0] = s.data[1] = 0;
  s.loopStart = 32, s.loopLength = 32 * (cycles - 1);
  return s;
}

float squareWave(float p) { return p < 0.5f ? 0.8f : -0.8f; }
float sawWave(float p) { return 1 - 2 * p; }
float triWave(float p) { return p < 0.5f ? 4 * p - 1 : 3 - 4 * p; }

Sample drumSample(const char* name, bool snare) {
  Sample s{name, {}, 64, 0, 0};
  MdRandom r(snare ? 77 : 78);
  int n = snare ? 2400 : 3000;
  float phase = 0;
  for (int i = 0; i < n; i++) {
    float t = i / 8287.0f, v;
    if (snare) {
      v = r.range(-1, 1) * std::exp(-t * 18) + 0.3f * std::sin(2 * PI * 180 * t) * std::exp(-t * 25);
    } else {
      phase += 2 * PI * (140 * std::exp(-t * 20) + 45) / 8287.0f;
      v = std::sin(phase) * std::exp(-t * 9);
    }
    s.data.push_back(int8_t(std::lround(std::fmax(-1, std::fmin(1, v)) * 120)));
  }
  s.data[0] = s.data[1] = 0;
  return s;
}

struct Note {
  int sample = 0;  // 1-based instrument, 0 none
  int pitch = -1;  // index into PERIODS
  int effect = 0, param = 0;
};

std::string modBytes(const std::string& title, const std::vector<Sample>& samples,
                     const std::vector<std::vector<Note>>& patterns, const std::vector<int>& order) {
  std::vector<std::vector<ModCell>> cells;
  for (const auto& pattern : patterns) {
    cells.emplace_back();
    for (const Note& n : pattern) cells.back().push_back({n.sample, n.pitch >= 0 ? PERIODS[n.pitch] : 0, n.effect, n.param});
  }
  return makeModule(title, samples, cells, order);
}

// A level's tune: a four-chord loop with bass, an arpeggiated lead and a beat.
void makeTune(int level) {
  std::vector<Sample> samples = {toneSample("bass", 8, squareWave, 48), toneSample("lead", 8, sawWave, 36),
                                 toneSample("pad", 8, triWave, 40), drumSample("kick", false),
                                 drumSample("snare", true)};
  // Chord roots (semitones above C-1) and minor/major thirds per level.
  static const int roots[3][4] = {{9, 5, 0, 7}, {2, 10, 5, 0}, {4, 0, 7, 2}};
  static const int speeds[3] = {6, 5, 4};
  MdRandom rnd(900 + level);
  std::vector<std::vector<Note>> patterns;
  for (int p = 0; p < 4; p++) {
    std::vector<Note> pat(64 * 4);
    int root = roots[level][p];
    bool minor = (p % 2) == 0;
    int chord[3] = {root, root + (minor ? 3 : 4), root + 7};
    for (int row = 0; row < 64; row++) {
      Note* ch = &pat[row * 4];
      if (row % 8 == 0 || row % 8 == 6) ch[0] = {1, root + (row % 16 == 6 ? 12 : 0), 0, 0};
      if (row % 2 == 0) {
        int k = (row / 2 + p) % 3, lift = (row % 16 < 8) ? 12 : 24;
        int pitch = chord[k] + lift;
        if (pitch > 35) pitch -= 12;
        if (rnd.unit() < 0.8f) ch[1] = {2, pitch, 0xC, 28 + int(rnd.unit() * 12)};
      }
      if (row == 0 || row == 32) ch[2] = {3, chord[(row / 32 + 1) % 3] + 12, 0, 0};
      if (row % 8 == 0) ch[3] = {4, 12, 0, 0};
      else if (row % 8 == 4) ch[3] = {5, 12, 0, 0};
      else if (level == 2 && row % 2 == 0) ch[3] = {5, 24, 0xC, 16};
    }
    if (p == 0) pat[2].effect = 0xF, pat[2].param = speeds[level];  // tempo on the first row
    patterns.push_back(pat);
  }
  std::string title = "kova level " + std::to_string(level + 1);
  mdWriteFile("music/lvl" + std::to_string(level + 1) + ".mod", modBytes(title, samples, patterns, {0, 1, 2, 3}));
}

}  // namespace

void mdMakeMusic() {
  for (int i = 0; i < MD_LEVELS; i++) makeTune(i);
}
