// kovaparticles2.cpp -- particle streams: reading them from the definition files, creating
// their particles and the dynamic copies of presets, and releasing the lists.
#include "effects/kovaparticles2.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/kovaalloc.h"
#include "core/kovalog.h"
#include "core/kovaxml.h"
#include "core/random_fl.h"

float colors[COLORMAXNUM][3] = {
    {1.0f, 0.5f, 0.5f},  {1.0f, 0.75f, 0.5f}, {1.0f, 1.0f, 0.5f},  {0.75f, 1.0f, 0.5f},
    {0.5f, 1.0f, 0.5f},  {0.5f, 1.0f, 0.75f}, {0.5f, 1.0f, 1.0f},  {0.5f, 0.75f, 1.0f},
    {0.5f, 0.5f, 1.0f},  {0.75f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f},  {1.0f, 0.5f, 0.75f},
    {1.0f, 1.0f, 1.0f},  {0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.0f},
};

int iPStm = 0;
unsigned int dynPStmNum = 0;
particleStm* FirstDynPStm = nullptr;

static particles* allocParticles(int nbpart, const char* failure) {
  return kovaNewArrayOrDie<particles>(nbpart < 0 ? 0 : static_cast<size_t>(nbpart), failure);
}

particleStm* kovaAddPStmSlot(particleStm* last, int nbpart) {
  particleStm* stream = kovaNewRecordOrDie<particleStm>("out of memory on Static PStm alloc\n");
  stream->partList = allocParticles(nbpart, "out of memory on Static PartList alloc\n");
  stream->partSysNext = nullptr;
  if (last) last->partSysNext = stream;
  return stream;
}

int kova_particleInit(particleStm* PStm, particles* particle) {
  for (int i = 0; i < PStm->nbpart; ++i) {
    particles& p = particle[i];
    p.active = 1;
    p.life = 1.0f;
    p.fade = (1.0f - PStm->duration) + static_cast<float>(kovaRand()) / KOVA_RAND_MAX;
    // Up to 12 particles spread their first colours over the rainbow rows; more all take row 0.
    const float* row = colors[i * (12 / PStm->nbpart)];
    p.r = row[0];
    p.g = row[1];
    p.b = row[2];
    p.xi = static_cast<float>(((kovaRand() % 50) - 26) * 2);
    p.yi = static_cast<float>(((kovaRand() % 50) - 25) * 2);
    p.zi = static_cast<float>(((kovaRand() % 50) - 25) * 2);
    p.xg = PStm->gx;
    p.yg = PStm->gy;
    p.zg = PStm->gz;
    p.rot = 360.0f * static_cast<float>(kovaRand()) / KOVA_RAND_MAX;
    p.x = PStm->x;
    p.y = PStm->y;
    p.z = PStm->z;
  }
  return 1;
}

// -1 cycles through the table; any other value picks a fixed row. A negative remainder is
// folded back into the first 12 rows so the row always lies inside the table.
static void readColor(particleStm* stream, int color) {
  if (color == -1) {
    stream->col = 0;
    stream->rainbow = 1;
    return;
  }
  int row = color % 12;
  if (row < 0) row += 12;
  stream->col = static_cast<unsigned int>(row);
  stream->rainbow = 0;
}

// The settings shared by static streams and presets.
static void readStream(const pugi::xml_node& element, particleStm* stream, bool withType) {
  auto real = [&](const char* name) { return static_cast<float>(kovaXmlToReal(kovaXmlText(element, name))); };
  if (withType) stream->type = kovaXmlToInt(kovaXmlText(element, "type"));
  stream->x = real("posx");
  stream->y = real("posy");
  stream->z = real("posz");
  stream->duration = real("duration");
  stream->alpha = real("alpha");
  stream->time = real("time");
  stream->size = real("size");
  stream->Cslowdown = real("slowdown");
  stream->Cxspeed = real("cx");
  stream->Cyspeed = real("cy");
  stream->Czspeed = real("cz");
  stream->gx = real("gx");
  stream->gy = real("gy");
  stream->gz = real("gz");
  readColor(stream, kovaXmlToInt(kovaXmlText(element, "color")));
  stream->delay = 25;
  stream->accum = 0;
  stream->bindId = -1;
}

// Reads every "particle" element of filename into a new list; presets are numbered in file
// order and keep their particles unstarted.
static particleStm* loadStreams(const char* filename, bool presets) {
  pugi::xml_document doc;
  if (!kovaXmlLoadDefinition(filename, presets ? "particle presets" : "PStm", doc, false)) return nullptr;
  kovalog(presets ? "- kova \tlog : Creating Preset PStm List!\n" : "- kova \tlog : Creating Static PStm List!\n");
  particleStm* first = nullptr;
  particleStm* last = nullptr;
  int presetCount = 0;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node element = root.child("particle"); element; element = element.next_sibling("particle")) {
    int nbpart = kovaXmlToInt(kovaXmlText(element, "nbpart"));
    if (nbpart < 0 || nbpart > PARTICLEMAXNUM) {
      std::printf(" PStm skipped : #nbpart %d\n", nbpart);
      continue;
    }
    last = kovaAddPStmSlot(last, nbpart);
    last->nbpart = nbpart;
    last->id = presets ? presetCount++ : iPStm;
    readStream(element, last, !presets);
    std::string texname;
    last->texid = kovaXmlTexRef(kovaXmlText(element, "texname"), &texname);
    if (presets) {
      std::printf(" Alloc Preset PStm : #time.%f #presetid %d #texname %s\n", last->time, last->id, texname.c_str());
    } else {
      std::printf(" Alloc PStm : #time.%f #texid %d #texname %s\n", last->time, last->texid, texname.c_str());
      ++iPStm;
      kova_particleInit(last, last->partList);
    }
    if (!first) first = last;
  }
  return first;
}

particleStm* kovaLoadPStmXmlCfg(const char* filename) { return loadStreams(filename, false); }

particleStm* kovaLoadPStmPresetXmlCfg(const char* filename) { return loadStreams(filename, true); }

// Prints a stream's release trace and frees it with its particles.
static void releaseStream(particleStm* stream) {
  std::printf("#dealloc PStm : %d, pos #%f #%f #%f, #nb part %d\n", stream->id, stream->x, stream->y, stream->z,
              stream->nbpart);
  delete[] stream->partList;
  delete stream;
}

// Makes room for one more dynamic stream: the oldest goes once the list is full. The counters
// stay: they number the streams of the whole level.
static void retireOldestBeyondCap() {
  int alive = 0;
  for (const particleStm* s = FirstDynPStm; s; s = s->partSysNext) ++alive;
  if (alive < DYNPSTMMAXNUM) return;
  particleStm* oldest = FirstDynPStm;
  FirstDynPStm = oldest->partSysNext;
  releaseStream(oldest);
}

particleStm* kovaAddDynPStmSlot(particleStm* last, particleStm* preset, int presetNum) {
  while (preset && preset->id != presetNum) preset = preset->partSysNext;
  if (!preset) return nullptr;

  particleStm* stream = kovaNewRecordOrDie<particleStm>("out of memory on Dyn PStm alloc\n");
  particles* list = allocParticles(preset->nbpart, "out of memory on Dyn PartList alloc\n");
  *stream = *preset;
  ++iPStm;
  ++dynPStmNum;
  stream->partSysNext = nullptr;
  stream->partList = list;
  stream->id = static_cast<int>(dynPStmNum);
  stream->nbpart = preset->nbpart;
  std::printf(" Adding Dyn PStm : #nbpart %d #addr %lx #id %d\n", stream->nbpart,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stream)), stream->id);
  kova_particleInit(stream, stream->partList);
  // Always appended at the tail: a caller that lost its last stream (or passes one that is
  // not the tail) can neither cut the list nor orphan the streams already in it.
  if (!last) last = FirstDynPStm;
  if (!last) {
    FirstDynPStm = stream;
    return stream;
  }
  while (last->partSysNext) last = last->partSysNext;
  retireOldestBeyondCap();  // the tail found above is the newest, never the oldest
  last->partSysNext = stream;
  return stream;
}

particleStm* kovaGetDynPStm() { return FirstDynPStm; }

int kovaFreePStmList(particleStm* head) {
  while (head) {
    particleStm* next = head->partSysNext;
    releaseStream(head);
    head = next;
    iPStm = 0;
    dynPStmNum = 0;
    FirstDynPStm = nullptr;
  }
  return 0;
}
