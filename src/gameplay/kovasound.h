// kovasound.h -- the 20 sound slots, addressed by the ids the definition files give.
#pragma once

struct AudioSample;

constexpr int MAX_SOUND_SLOTS = 20;

struct KOVASOUND {
  int sndId;
  char sndName[20];
  int sndLoaded;
  int sndChannel;
  AudioSample* sndPtr;
};

extern KOVASOUND soundSlot[MAX_SOUND_SLOTS];

int kovaSoundInit();  // 0 on success, 1 when there is no audio (the game runs silent)
// Loads kovaResDir + filename into slot sndId; 0 on success, 1 when no sample came back.
int kovaSoundLoad(const char* filename, int sndId);
int kovaSoundClose();  // 0
// Plays the sample of slot sndId on a free channel; the channel, or -1 when nothing plays.
int kovaSoundPlay(int sndId);

// Where kovaSoundPlay sends its requests: the mixer unless a test puts a recorder in its place.
// Returns the previous player; nullptr puts the mixer back.
using KovaSoundPlayer = int (*)(int sndId);
KovaSoundPlayer kovaSoundSetPlayer(KovaSoundPlayer player);
