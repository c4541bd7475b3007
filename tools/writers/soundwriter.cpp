// soundwriter.cpp -- the RIFF/WAVE and ProTracker byte layouts.
#include "soundwriter.h"

// Builds two sound formats as byte strings: a mono 16-bit WAVE file and a ProTracker module. Both
// are made by appending fields in file order through the small put functions, which keep the low
// bits of what they are given. WAVE numbers go low byte first through put16 and put32, module
// numbers high byte first through putBig16, so the two families must not be mixed.
static void put8(std::string& out, unsigned v) { out.push_back(static_cast<char>(v & 0xff)); }
static void put16(std::string& out, unsigned v) {
  put8(out, v);
  put8(out, v >> 8);
}
static void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
static void putBig16(std::string& out, unsigned v) {
  put8(out, v >> 8);
  put8(out, v);
}
static void putText(std::string& out, const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  out += field;
}

std::string makeWavPcm16(const std::vector<int16_t>& samples, int rate) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The size of what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // chunk's header, then the samples. Four samples give 36 + 8 = 44.
  put32(out, 36 + bytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<uint32_t>(rate));
  // Bytes per second, two for each mono sample: 22050 becomes 44100.
  put32(out, static_cast<uint32_t>(rate) * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, bytes);
  for (int16_t s : samples) put16(out, static_cast<unsigned>(s) & 0xffff);
  return out;
}

std::string makeModule(const std::string& title, const std::vector<ModSample>& samples,
                       const std::vector<std::vector<ModCell>>& patterns, const std::vector<int>& order) {
  std::string out;
  putText(out, title, 20);
  // The format has 31 sample headers, so unused ones are written empty to keep what follows in
  // place.
  for (int i = 0; i < 31; i++) {
    const ModSample* s = i < static_cast<int>(samples.size()) ? &samples[i] : nullptr;
    putText(out, s ? s->name : "", 22);
    // Lengths and loop points are stored in 2-byte words: 1000 bytes are written as 500.
    putBig16(out, s ? static_cast<unsigned>(s->data.size() / 2) : 0);
    put8(out, 0);  // finetune
    put8(out, s ? static_cast<unsigned>(s->volume) : 0);
    putBig16(out, s ? static_cast<unsigned>(s->loopStart / 2) : 0);
    // A loop length of 1 word is the format's way of saying that the sample does not loop.
    putBig16(out, s && s->loopLength ? static_cast<unsigned>(s->loopLength / 2) : 1);
  }
  put8(out, static_cast<unsigned>(order.size()));
  put8(out, 127);
  // The order table takes 128 bytes whatever its used length. Patterns have no count of their own;
  // readers take it from the highest number in this table.
  for (int i = 0; i < 128; i++) put8(out, i < static_cast<int>(order.size()) ? static_cast<unsigned>(order[i]) : 0);
  out += "M.K.";
  for (const std::vector<ModCell>& pattern : patterns)
    for (const ModCell& c : pattern) {
      // The sample number is split over two bytes. Sample 18 (0x12) with period 428 (0x1AC) and
      // effect 12 gives 11 AC 2C, then the parameter.
      put8(out, static_cast<unsigned>((c.sample & 0xf0) | ((c.period >> 8) & 0x0f)));
      put8(out, static_cast<unsigned>(c.period));
      put8(out, static_cast<unsigned>(((c.sample & 0x0f) << 4) | (c.effect & 0x0f)));
      put8(out, static_cast<unsigned>(c.param));
    }
  // Sample data follows in the order of the headers, which is how a reader tells where each one
  // starts.
  for (const ModSample& s : samples) out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
  return out;
}
