// sound_test.cpp -- the sound slot table: loads by id from the resource folder, plays by id.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/kovatexman.h"
#include "extern/audio.h"
#include "gameplay/kovasound.h"
#include "soundfixtures.h"
#include "testfiles.h"

namespace {

class SoundSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(writeFile("audio/shot.wav", makeWav(0.3, 440, 0.5)));
    ASSERT_TRUE(writeFile("audio/step.wav", makeWav(0.1, 220, 0.5)));
    ASSERT_EQ(kovaSoundInit(), 0);
    kovaSetResDir("./audio/");
  }
  void TearDown() override { EXPECT_EQ(kovaSoundClose(), 0); }

  TempDir dir;
};

TEST_F(SoundSlotTest, LoadsFromTheResourceFolderIntoTheSlotOfItsId) {
  EXPECT_EQ(kovaSoundLoad("shot.wav", 13), 0);
  ASSERT_NE(soundSlot[13].sndPtr, nullptr);
  int channel = kovaSoundPlay(13);
  EXPECT_GE(channel, 0);
  EXPECT_EQ(audioIsPlaying(channel), 1);
  EXPECT_EQ(soundSlot[13].sndLoaded, 0);  // only the sample is kept
  EXPECT_EQ(soundSlot[13].sndId, 0);
  kovaSetResDir("./elsewhere/");
  EXPECT_EQ(kovaSoundLoad("step.wav", 10), 1);  // the folder is part of the path
}

// How long the sample of a slot sounds, in seconds.
double playLength(int sndId) {
  auto begin = std::chrono::steady_clock::now();
  int channel = kovaSoundPlay(sndId);
  while (audioIsPlaying(channel) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

TEST_F(SoundSlotTest, ReloadingAnIdKeepsTheNewestResult) {
  ASSERT_EQ(kovaSoundLoad("shot.wav", 13), 0);
  EXPECT_GT(playLength(13), 0.25);
  int channel = kovaSoundPlay(13);
  ASSERT_EQ(kovaSoundLoad("step.wav", 13), 0);  // the sample it replaces stops and goes
  EXPECT_EQ(audioIsPlaying(channel), 0);
  EXPECT_LT(playLength(13), 0.25);
  EXPECT_EQ(kovaSoundLoad("missing.wav", 13), 1);  // a failed load leaves the slot empty
  EXPECT_EQ(soundSlot[13].sndPtr, nullptr);
  EXPECT_EQ(kovaSoundPlay(13), -1);
}

TEST_F(SoundSlotTest, IdsOutsideTheTableAreRefusedUntouched) {
  ASSERT_EQ(kovaSoundLoad("shot.wav", 0), 0);
  ASSERT_EQ(kovaSoundLoad("shot.wav", 19), 0);
  KOVASOUND before[MAX_SOUND_SLOTS];
  std::memcpy(before, soundSlot, sizeof before);
  for (int id : {-1, 20, 1000, -2147483647 - 1}) {
    EXPECT_EQ(kovaSoundLoad("shot.wav", id), 1) << id;
    EXPECT_EQ(kovaSoundPlay(id), -1) << id;
  }
  EXPECT_EQ(std::memcmp(before, soundSlot, sizeof before), 0);
  EXPECT_EQ(kovaSoundPlay(5), -1);  // never loaded: plays nothing
}

TEST(SoundSlotsWithoutAudio, LoadsGiveNothingAndPlaysDoNothing) {
  TempDir dir;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_TRUE(writeFile("audio/shot.wav", makeWav(0.3, 440, 0.5)));
  EXPECT_EQ(kovaSoundInit(), 1);
  kovaSetResDir("./audio/");
  EXPECT_EQ(kovaSoundLoad("shot.wav", 13), 1);
  EXPECT_EQ(soundSlot[13].sndPtr, nullptr);
  EXPECT_EQ(kovaSoundPlay(13), -1);
  EXPECT_EQ(kovaSoundClose(), 0);
}

}  // namespace
