// audio.h -- sound effects on free channels and one looping music module, on SDL2_mixer.
// Volumes are the game's 0 to 255.
#pragma once

struct AudioSample;
struct AudioMusic;

// Starts the mixer (rate in Hz, number of channels); 1 on success. Without it every other
// call is harmless and silent.
int audioInit(int rate, int channels);
// Stops every sound and closes the mixer; samples and music still held must be freed by
// their owners (freeing them after this is harmless). audioInit may start it again.
void audioShutdown();

AudioSample* audioSampleLoad(const char* path);  // nullptr when the file cannot be loaded
void audioSampleFree(AudioSample* sample);
int audioPlaySound(AudioSample* sample);  // plays once from the start on a free channel; the channel or -1
int audioIsPlaying(int channel);
void audioSetSfxMasterVolume(int volume);  // all effects, current and later

AudioMusic* audioMusicLoad(const char* path);  // nullptr when missing or unreadable
void audioMusicSetMasterVolume(AudioMusic* music, int volume);
void audioMusicSetLooping(AudioMusic* music, int looping);
void audioMusicPlay(AudioMusic* music);
void audioMusicFree(AudioMusic* music);  // stops and releases
