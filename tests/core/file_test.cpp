#include <gtest/gtest.h>

#include "core/kovafile.h"
#include "testfiles.h"

TEST(DataFiles, EditorPathsOpenWhateverTheirSeparatorsAndCase) {
  TempDir dir;
  ASSERT_TRUE(writeFile("textures/lightmaps/hall_lm1.tga", "x"));
  struct Case {
    const char* asked;
    const char* opened;
  } cases[] = {
      {"textures/lightmaps/hall_lm1.tga", "textures/lightmaps/hall_lm1.tga"},
      {"textures\\LightMaps\\Hall_lm1.TGA", "textures/lightmaps/hall_lm1.tga"},
      {"./Textures/lightmaps/hall_lm1.tga", "./textures/lightmaps/hall_lm1.tga"},
      {"textures/lightmaps/missing.tga", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kovaResolvePath(c.asked), c.opened) << c.asked;
    FILE* f = kovaOpenFile(c.asked, "rb");
    EXPECT_EQ(f != nullptr, c.opened[0] != '\0') << c.asked;
    if (f) std::fclose(f);
  }
}
