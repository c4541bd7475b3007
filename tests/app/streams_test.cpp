// Particle streams in play: Insert held for many frames stays within the cap, and the level's
// end releases every stream it made, each once.
#include <gtest/gtest.h>

#include <string>

#include "app/kovagame.h"
#include "app/kovasetup.h"
#include "effects/kovaparticles2.h"
#include "extern/platform.h"
#include "playfixture.h"

namespace {

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int lengthOf(const particleStm* list) {
  int n = 0;
  for (; list; list = list->partSysNext) ++n;
  return n;
}

class Streams : public Playtest {};

TEST_F(Streams, HeldInsertStaysWithinTheCapAndTheLevelEndReleasesEveryStream) {
  loadLevel({{1, 100.0f, 10.0f, 400.0f}});
  settle();
  // Insert sprays 60 streams a second; the frames here are 0.01 s long.
  const int wanted = DYNPSTMMAXNUM + 40;
  const int frames = wanted * 100 / 60 + 2;
  testing::internal::CaptureStdout();
  platformScriptKey(KOVA_KEY_INSERT, KOVA_PRESS);
  for (int i = 0; i < frames; ++i) {
    this->frames(1);
    ASSERT_LE(lengthOf(kovaGetDynPStm()), DYNPSTMMAXNUM) << "frame " << i;
  }
  platformScriptKey(KOVA_KEY_INSERT, KOVA_RELEASE);
  const std::string play = testing::internal::GetCapturedStdout();
  const int added = countOf(play, " Adding Dyn PStm : ");
  ASSERT_GE(added, wanted) << "Insert sprays 60 streams a second";
  EXPECT_EQ(lengthOf(kovaGetDynPStm()), DYNPSTMMAXNUM);
  EXPECT_EQ(countOf(play, "#dealloc PStm : "), added - DYNPSTMMAXNUM) << "the oldest retired as new ones came";

  const int fixed = lengthOf(kovaLevel.StaticPStm) + lengthOf(kovaLevel.PresetPStm);
  testing::internal::CaptureStdout();
  kovaLevelTeardown();
  const std::string end = testing::internal::GetCapturedStdout();
  EXPECT_EQ(countOf(end, "#dealloc PStm : "), fixed + DYNPSTMMAXNUM) << "static, preset and live dynamic streams";
  EXPECT_EQ(kovaGetDynPStm(), nullptr);
  EXPECT_EQ(kovaLevel.DynPStm, nullptr);
}

}  // namespace
