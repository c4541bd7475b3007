// audio.cpp -- sound effects and one music module on SDL2_mixer, silent when no device opens.
#include "extern/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <utility>
#include <vector>

#include "core/kovafile.h"

struct AudioSample {
  Mix_Chunk* chunk;
};

struct AudioMusic {
  Mix_Music* music;
  int looping;
  std::vector<unsigned char> bytes;  // the mixer streams the module from here while it plays
};

static int audioReady;
static int channelCount;
static int sfxVolume = MIX_MAX_VOLUME;

// The game's 0..255 to the mixer's 0..128.
static int mixerVolume(int volume) {
  if (volume < 0) volume = 0;
  if (volume > 255) volume = 255;
  return (volume * MIX_MAX_VOLUME + 127) / 255;
}

// Only a file the data folder's rules let through reaches the mixer, and only from memory.
static bool readSound(const char* path, std::vector<unsigned char>* bytes) {
  return kovaReadDataFile(path, KovaFileKind::Tune, bytes) == KOVA_READ_OK;
}

int audioInit(int rate, int channels) {
  if (audioReady) return 1;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  Mix_Init(MIX_INIT_MOD);  // without the module decoder only music fails to load
  if (Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  channelCount = Mix_AllocateChannels(channels > 0 ? channels : 1);
  Mix_Volume(-1, sfxVolume);
  audioReady = 1;
  return 1;
}

void audioShutdown() {
  if (!audioReady) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioReady = 0;
  channelCount = 0;
}

// --- Effects ---

AudioSample* audioSampleLoad(const char* path) {
  if (!audioReady || !path) return nullptr;
  std::vector<unsigned char> bytes;
  if (!readSound(path, &bytes)) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) return nullptr;
  return new AudioSample{chunk};
}

// A sample still sounding stops first.
void audioSampleFree(AudioSample* sample) {
  if (!sample) return;
  if (sample->chunk) Mix_FreeChunk(sample->chunk);
  delete sample;
}

int audioPlaySound(AudioSample* sample) {
  if (!audioReady || !sample || !sample->chunk) return -1;
  return Mix_PlayChannel(-1, sample->chunk, 0);
}

int audioIsPlaying(int channel) {
  if (!audioReady || channel < 0 || channel >= channelCount) return 0;
  return Mix_Playing(channel) ? 1 : 0;
}

void audioSetSfxMasterVolume(int volume) {
  sfxVolume = mixerVolume(volume);
  if (audioReady) Mix_Volume(-1, sfxVolume);
}

// --- Music ---

AudioMusic* audioMusicLoad(const char* path) {
  if (!audioReady || !path) return nullptr;
  std::vector<unsigned char> bytes;
  if (!readSound(path, &bytes)) return nullptr;
  Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!music) return nullptr;
  return new AudioMusic{music, 0, std::move(bytes)};
}

void audioMusicSetMasterVolume(AudioMusic* music, int volume) {
  if (!audioReady || !music) return;
  Mix_VolumeMusic(mixerVolume(volume));
}

// Takes effect when the music is next played.
void audioMusicSetLooping(AudioMusic* music, int looping) {
  if (music) music->looping = looping ? 1 : 0;
}

void audioMusicPlay(AudioMusic* music) {
  if (!audioReady || !music) return;
  Mix_PlayMusic(music->music, music->looping ? -1 : 1);
}

void audioMusicFree(AudioMusic* music) {
  if (!music) return;
  Mix_FreeMusic(music->music);  // halts it first when it is the one playing
  delete music;
}
