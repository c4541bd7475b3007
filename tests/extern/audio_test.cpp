// audio_test.cpp -- effects and music heard through SDL's disk driver, which writes the mix to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "extern/audio.h"
#include "soundfixtures.h"
#include "testfiles.h"

namespace {

// Plays effects and modules through the audio layer while SDL's disk driver records the mix, then
// measures the recording in 10 ms slices. The fixture writes test tones and opens the mixer; a
// test triggers sounds with real sleeps between them, and capture() closes the mixer and turns the
// file into one peak per slice. Slice numbers therefore serve as time: 20 slices are 0.2 s. Since
// capture() ends the mixer, a test that needs sound again afterwards has to call audioInit once
// more.
constexpr int RATE = 44100;
// 441 frames. At 440 Hz a slice holds more than four full periods, so its peak comes close to the
// tone's true amplitude.
constexpr int WINDOW = RATE / 100;  // 10 ms
// Sits well below the quietest tone meant to be heard: a half-scale tone at volume 64 still peaks
// near 4100.
constexpr int AUDIBLE = 1000;       // of 32767

void waitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outPath = dir.path() + "/mix.raw";
    // SDL picks its driver and output file when audio is opened, so both variables must be set
    // before audioInit. The final 1 replaces a value left by an earlier test.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outPath.c_str(), 1);
    ASSERT_TRUE(writeFile("tone.wav", makeWav(0.2, 440, 0.5)));
    ASSERT_TRUE(writeFile("long.wav", makeWav(1.0, 440, 0.5)));
    ASSERT_TRUE(writeFile("short.wav", makeWav(0.1, 440, 0.5)));
    ASSERT_EQ(audioInit(RATE, 32), 1);
  }
  // Runs even after capture() has already closed the mixer, so audioShutdown must tolerate a
  // second call.
  void TearDown() override { audioShutdown(); }

  // Closes the mixer (which flushes the file) and gives the loudest sample of every 10 ms
  // of the 16-bit stereo output.
  std::vector<int> capture() {
    audioShutdown();
    std::string raw = readFile(outPath);
    std::vector<int> peaks;
    // Two channels of two bytes each, making a slice 441 * 4 = 1764 bytes. An incomplete slice at
    // the end of the file is dropped.
    size_t frameBytes = 4;
    for (size_t start = 0; start + WINDOW * frameBytes <= raw.size(); start += WINDOW * frameBytes) {
      int peak = 0;
      for (size_t i = start; i < start + WINDOW * frameBytes; i += 2) {
        // Joins low byte and high byte. Going through uint8_t stops a negative char from
        // sign-extending and overwriting the high byte.
        int16_t value = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(value)));
      }
      peaks.push_back(peak);
    }
    return peaks;
  }

  // Gives the first slice at or after from that exceeds AUDIBLE, or -1 if there is none. Callers
  // assert on the result before using it as a range start, because -1 converted to size_t would be
  // huge.
  static int firstAudible(const std::vector<int>& peaks, size_t from = 0) {
    for (size_t i = from; i < peaks.size(); i++)
      if (peaks[i] > AUDIBLE) return static_cast<int>(i);
    return -1;
  }

  // Covers from up to but not including to, clipped to the recording; a range wholly past the end
  // gives 0.
  static int loudest(const std::vector<int>& peaks, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < peaks.size(); i++) peak = std::max(peak, peaks[i]);
    return peak;
  }

  TempDir dir;
  std::string outPath;
};

TEST_F(AudioTest, PlayedSampleIsHeardForItsLength) {
  AudioSample* tone = audioSampleLoad("tone.wav");
  ASSERT_NE(tone, nullptr);
  waitMs(100);
  EXPECT_GE(audioPlaySound(tone), 0);
  waitMs(500);
  std::vector<int> peaks = capture();
  int start = firstAudible(peaks);
  ASSERT_GE(start, 5);  // silence before the play
  // Half of full scale is about 16384, and 20 slices span the 0.2 s tone.
  EXPECT_NEAR(loudest(peaks, start, start + 20), 16384, 600);
  int heard = 0;
  // Counts over the whole recording, so a repeated play would show up as about 40 slices. The
  // tolerance of 2 allows for partly filled slices at the ends.
  for (int peak : peaks) heard += peak > AUDIBLE;
  EXPECT_NEAR(heard, 20, 2);  // 0.2 s, once
  audioSampleFree(tone);
}

TEST_F(AudioTest, EachPlayTakesAFreeChannelUntilNoneIsLeft) {
  // The one-second sample keeps the early plays sounding while the remaining channels are filled
  // and checked.
  AudioSample* tone = audioSampleLoad("long.wav");
  ASSERT_NE(tone, nullptr);
  std::vector<int> channels;
  for (int i = 0; i < 32; i++) channels.push_back(audioPlaySound(tone));
  for (int i = 0; i < 32; i++) {
    EXPECT_GE(channels[i], 0);
    for (int j = 0; j < i; j++) EXPECT_NE(channels[i], channels[j]);
    EXPECT_EQ(audioIsPlaying(channels[i]), 1);
  }
  EXPECT_EQ(audioPlaySound(tone), -1);  // all 32 busy: the play is dropped
  // Ids that name no channel, including the -1 of a dropped play, count as not playing.
  EXPECT_EQ(audioIsPlaying(-1), 0);
  EXPECT_EQ(audioIsPlaying(32), 0);
  audioSampleFree(tone);
}

TEST_F(AudioTest, TwoPlaysAtOnceAreMixed) {
  AudioSample* tone = audioSampleLoad("tone.wav");
  ASSERT_NE(tone, nullptr);
  int first = audioPlaySound(tone);
  // Must follow the first play directly: a delay between them would shift the phases, and the
  // peaks would no longer add up to about 2 * 16384.
  int second = audioPlaySound(tone);
  EXPECT_NE(first, second);
  EXPECT_EQ(audioIsPlaying(first) + audioIsPlaying(second), 2);
  waitMs(400);
  std::vector<int> peaks = capture();
  int start = firstAudible(peaks);
  ASSERT_GE(start, 0);
  EXPECT_GT(loudest(peaks, start, start + 20), 30000);  // the two in phase add up
  audioSampleFree(tone);
}

TEST_F(AudioTest, PlayingTurnsFalseWhenTheSampleEnds) {
  AudioSample* tone = audioSampleLoad("short.wav");
  ASSERT_NE(tone, nullptr);
  auto begin = std::chrono::steady_clock::now();
  int channel = audioPlaySound(tone);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(audioIsPlaying(channel), 1);
  while (audioIsPlaying(channel) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(3)) waitMs(5);
  // The loop above also gives up after 3 s, so a channel that never stops fails the next check
  // instead of hanging the test.
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(audioIsPlaying(channel), 0);
  EXPECT_GT(took, 0.08);
  EXPECT_LT(took, 1.0);
  audioSampleFree(tone);
}

// One volume for every effect: later plays and the ones still sounding.
TEST_F(AudioTest, EffectsVolumeScalesWhatIsHeard) {
  AudioSample* tone = audioSampleLoad("tone.wav");
  AudioSample* longTone = audioSampleLoad("long.wav");
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(longTone, nullptr);
  audioSetSfxMasterVolume(255);
  audioPlaySound(tone);
  // Outlasts the 0.2 s tone by about 200 ms, and that silence separates this play from the next in
  // the recording.
  waitMs(400);
  audioSetSfxMasterVolume(64);
  audioPlaySound(tone);
  waitMs(400);
  audioSetSfxMasterVolume(255);
  audioPlaySound(longTone);
  waitMs(300);
  audioSetSfxMasterVolume(0);  // the one-second tone goes quiet halfway
  waitMs(400);
  std::vector<int> peaks = capture();
  int loud = firstAudible(peaks);
  ASSERT_GE(loud, 0);
  // 25 slices skip the 20 of the first tone and land in the gap before the second, which starts
  // about 40 slices after the first.
  int quiet = firstAudible(peaks, loud + 25);
  ASSERT_GT(quiet, loud);
  int full = loudest(peaks, loud, loud + 20);
  // 64 / 255 is about 0.251.
  EXPECT_NEAR(static_cast<double>(loudest(peaks, quiet, quiet + 20)) / full, 0.25, 0.02);
  int last = firstAudible(peaks, quiet + 25);
  ASSERT_GT(last, quiet);
  EXPECT_NEAR(loudest(peaks, last, last + 20), full, 600);
  // The volume drops about 30 slices into the tone; starting at 45 leaves 150 ms for audio already
  // buffered.
  EXPECT_EQ(loudest(peaks, last + 45, last + 90), 0);  // cut, though the tone ran on
  audioSampleFree(tone);
  audioSampleFree(longTone);
}

// A module whose song lasts 0.32 s: looping keeps it sounding, without looping it stops.
TEST_F(AudioTest, ModuleLoadsPlaysAndLoops) {
  ASSERT_TRUE(writeFile("song.mod", makeMod(16)));
  for (int looping : {1, 0}) {
    SCOPED_TRACE(looping);
    if (!looping) {
      // The first pass's capture() closed the mixer, so the second pass needs a new one, which
      // also starts a new recording.
      audioShutdown();
      ASSERT_EQ(audioInit(RATE, 32), 1);
    }
    AudioMusic* music = audioMusicLoad("song.mod");
    ASSERT_NE(music, nullptr);
    audioMusicSetMasterVolume(music, 255);
    audioMusicSetLooping(music, looping);
    audioMusicPlay(music);
    waitMs(1200);
    std::vector<int> peaks = capture();
    int start = firstAudible(peaks);
    ASSERT_GE(start, 0);
    // 0.6 to 1.0 s after the start: a single 0.32 s pass is long over, while a looping song is in
    // its second to fourth.
    int late = loudest(peaks, start + 60, start + 100);
    if (looping)
      EXPECT_GT(late, AUDIBLE);
    else
      EXPECT_LT(late, AUDIBLE);
    audioMusicFree(music);
  }
}

TEST_F(AudioTest, MusicVolumeScalesTheModule) {
  ASSERT_TRUE(writeFile("song.mod", makeMod(64)));
  AudioMusic* music = audioMusicLoad("song.mod");
  ASSERT_NE(music, nullptr);
  audioMusicSetMasterVolume(music, 255);
  audioMusicPlay(music);
  waitMs(300);
  audioMusicSetMasterVolume(music, 0);
  waitMs(300);
  std::vector<int> peaks = capture();
  int start = firstAudible(peaks);
  ASSERT_GE(start, 0);
  int loud = loudest(peaks, start, start + 25);
  // Also keeps the limit below meaningful: with loud above 5000, loud / 50 is at least 100.
  EXPECT_GT(loud, 5000);
  EXPECT_LT(loudest(peaks, start + 40, start + 55), loud / 50);  // the decoder keeps a faint tail
  audioMusicFree(music);
}

TEST_F(AudioTest, RealTrackerModulesLoadAndPlay) {
  std::string root = realDataDir();
  KOVA_SKIP_WITHOUT_REAL_DATA();
  for (const char* name : {"warp_LotusII.mod", "warp_projectx.mod", "chibi_lits.xm"}) {
    SCOPED_TRACE(name);
    audioShutdown();
    ASSERT_EQ(audioInit(RATE, 32), 1);
    ASSERT_TRUE(copyFolder(root + "/music", "music"));
    AudioMusic* music = audioMusicLoad((std::string("music/") + name).c_str());
    ASSERT_NE(music, nullptr);
    audioMusicSetMasterVolume(music, 150);
    audioMusicSetLooping(music, 1);
    audioMusicPlay(music);
    waitMs(1500);
    // Freed while the mixer is still open and the module is playing, whereas the other module
    // tests free after capture().
    audioMusicFree(music);
    EXPECT_GE(firstAudible(capture()), 0);
  }
}

TEST_F(AudioTest, MissingFilesChangeNothing) {
  ASSERT_TRUE(writeFile("broken.mod", "this is not a module"));
  AudioSample* missing = audioSampleLoad("nowhere.wav");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(audioSampleLoad("broken.mod"), nullptr);
  // The null from the failed load is passed on deliberately: playing it must report -1, and the
  // calls below must accept null too.
  EXPECT_EQ(audioPlaySound(missing), -1);
  audioSampleFree(missing);
  for (const char* name : {"nowhere.mod", "broken.mod"}) {
    AudioMusic* music = audioMusicLoad(name);
    EXPECT_EQ(music, nullptr) << name;
    audioMusicSetMasterVolume(music, 150);
    audioMusicSetLooping(music, 1);
    audioMusicPlay(music);
    audioMusicFree(music);
  }
  waitMs(200);
  std::vector<int> peaks = capture();
  // Shows that the mixer was running and recording, so the -1 below means silence and not an empty
  // file.
  EXPECT_FALSE(peaks.empty());
  EXPECT_EQ(firstAudible(peaks), -1);
}

// Names written by the editors differ in case from the files on disk.
TEST_F(AudioTest, FilesAreFoundWhateverTheCaseOfTheirName) {
  ASSERT_TRUE(writeFile("audio/Shot.WAV", makeWav(0.1, 440, 0.5)));
  // Differs from the stored path in the case of the folder, the name and the extension, and adds a
  // leading "./".
  AudioSample* shot = audioSampleLoad("./Audio/shot.wav");
  EXPECT_NE(shot, nullptr);
  audioSampleFree(shot);
}

// Does not use the fixture, whose SetUp requires audioInit to succeed.
TEST(AudioWithoutDevice, EveryCallIsHarmless) {
  TempDir dir;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Both files are valid, so the null results below come from the missing device and not from bad
  // input.
  ASSERT_TRUE(writeFile("tone.wav", makeWav(0.2, 440, 0.5)));
  ASSERT_TRUE(writeFile("song.mod", makeMod(16)));
  EXPECT_EQ(audioInit(RATE, 32), 0);
  AudioSample* tone = audioSampleLoad("tone.wav");
  EXPECT_EQ(tone, nullptr);
  EXPECT_EQ(audioPlaySound(tone), -1);
  EXPECT_EQ(audioIsPlaying(0), 0);
  audioSetSfxMasterVolume(100);
  audioSampleFree(tone);
  AudioMusic* music = audioMusicLoad("song.mod");
  EXPECT_EQ(music, nullptr);
  audioMusicSetMasterVolume(music, 100);
  audioMusicSetLooping(music, 1);
  audioMusicPlay(music);
  audioMusicFree(music);
  audioShutdown();
}

}  // namespace
