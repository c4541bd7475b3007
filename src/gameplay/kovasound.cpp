// kovasound.cpp -- the sound slot table: samples loaded by id from the resource folder, played by id.
#include "gameplay/kovasound.h"

#include <string>

#include "core/kovatexman.h"
#include "extern/audio.h"

KOVASOUND soundSlot[MAX_SOUND_SLOTS];

// Ids come from the definition files as free text.
static bool validId(int sndId) { return sndId >= 0 && sndId < MAX_SOUND_SLOTS; }

int kovaSoundInit() { return audioInit(44100, 32) ? 0 : 1; }

// Every level loads its ids again: the sample it replaces is released, so the table never
// holds more samples than it has slots. An id outside the table is refused untouched.
int kovaSoundLoad(const char* filename, int sndId) {
  if (!validId(sndId) || !filename) return 1;
  std::string path = std::string(kovaResDir) + filename;
  AudioSample* sample = audioSampleLoad(path.c_str());
  audioSampleFree(soundSlot[sndId].sndPtr);
  soundSlot[sndId].sndPtr = sample;
  return sample ? 0 : 1;
}

// Releases every sample and closes the mixer: shutdown leaves nothing behind.
int kovaSoundClose() {
  for (KOVASOUND& slot : soundSlot) {
    audioSampleFree(slot.sndPtr);
    slot.sndPtr = nullptr;
  }
  audioShutdown();
  return 0;
}

static int playOnMixer(int sndId) {
  if (!validId(sndId)) return -1;
  return audioPlaySound(soundSlot[sndId].sndPtr);
}

static KovaSoundPlayer soundPlayer = playOnMixer;

int kovaSoundPlay(int sndId) { return soundPlayer(sndId); }

KovaSoundPlayer kovaSoundSetPlayer(KovaSoundPlayer player) {
  KovaSoundPlayer previous = soundPlayer;
  soundPlayer = player ? player : playOnMixer;
  return previous;
}
