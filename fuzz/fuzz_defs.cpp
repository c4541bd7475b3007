// fuzz_defs.cpp -- arbitrary bytes as a level definition, entity and preset file, through
// every reader of those files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kovatexman.h"
#include "fuzzfolder.h"
#include "effects/kovaparticles2.h"
#include "gameplay/kovacharmodel.h"
#include "gameplay/kovadefs.h"
#include "gameplay/kovaenemy.h"

// Each input is written to one scratch file and handed in turn to the level, resource, bonus,
// enemy, character model, start and particle readers, whatever it was meant to be. The lists they
// return are freed before the next input, so one process can run many.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzEnterScratchFolder("defs");
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();  // the readers' traces
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFile = "def/def.xml";
  if (!fuzzWriteInput(kFile, data, size)) return 0;

  // Starts one below zero and ends on KOVA_LVL_NODES itself, so both edges of the node range are
  // tried.
  for (int node = -1; node <= KOVA_LVL_NODES; ++node) kovaLoadLvlXmlCfg(kFile, node);
  kovaLoadResXmlCfg(kFile);
  kovaLoadBonusPresetXmlCfg(kFile);
  kovaFreeEnmList(kovaLoadEnmXmlCfg(kFile));
  CHARMODELSET looks;
  kovaCharModelDefaults(&looks);
  kovaLoadCharModelXmlCfg(kFile, &looks);
  float start[3] = {100, 10, 0}, heading = 0;
  kovaLoadLvlStart(kFile, start, &heading);

  particleStm* statics = kovaLoadPStmXmlCfg(kFile);
  particleStm* presets = kovaLoadPStmPresetXmlCfg(kFile);
  particleStm* last = nullptr;
  // A null result leaves last alone, so the next id still extends the chain.
  for (int id = -1; id < 5; ++id) {
    particleStm* stream = kovaAddDynPStmSlot(last, presets, id);
    if (stream) last = stream;
  }
  particleStm* dynamic = kovaGetDynPStm();
  kovaFreePStmList(statics);
  kovaFreePStmList(presets);
  kovaFreePStmList(dynamic);
  kovaTexManFreeList();
  return 0;
}
