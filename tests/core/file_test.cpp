/*
 * Puts the data-file reader through tables of paths against real files in a temporary folder,
 * comparing the result, the bytes, the reason for a refusal and what reaches stderr. The fixture
 * lays out its folders first and then steps into "game", so the relative paths in its tables start
 * there. Its two tests run much the same paths through the full reader and through the path-only
 * open, which must agree on where the boundary lies.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/kovafile.h"
#include "testfiles.h"

TEST(DataFiles, EditorPathsResolveWhateverTheirSeparatorsAndCase) {
  TempDir dir;
  ASSERT_TRUE(writeFile("textures/lightmaps/hall_lm1.tga", "x"));
  struct Case {
    const char* asked;
    // An empty string means no file is found, and the read must then report it missing. A leading
    // "./" is kept while the rest takes the spelling on disk.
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
    std::vector<unsigned char> bytes;
    EXPECT_EQ(kovaReadDataFile(c.asked, KovaFileKind::Picture, &bytes),
              c.opened[0] ? KOVA_READ_OK : KOVA_READ_MISSING)
        << c.asked;
    EXPECT_EQ(bytes.size(), c.opened[0] ? 1u : 0u) << c.asked;
  }
}

// A campaign folder "game" beside a folder "outside" that holds what a hostile campaign reaches for.
class HostileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeFile("outside/secret.txt", "secret"));
    ASSERT_TRUE(writeFile("game/maps/level.dmf", "map"));
    ASSERT_TRUE(writeFile("game/def/lvl1.xml", "<l/>"));
    ASSERT_EQ(mkdir("game/music", 0755), 0);
    // A blocking read-only open of a FIFO with no writer waits for one, so a reader that opened it
    // that way would hang here, not fail.
    ASSERT_EQ(mkfifo("game/music/fifo.xm", 0644), 0);
    ASSERT_EQ(mkdir("game/music/folder.xm", 0755), 0);
    // Link targets count from the link's own folder: from game/maps, two steps up reach the folder
    // holding "outside".
    ASSERT_EQ(symlink("../../outside/secret.txt", "game/maps/out.dmf"), 0);
    ASSERT_EQ(symlink("/dev/zero", "game/maps/zero.dmf"), 0);
    ASSERT_EQ(symlink("level.dmf", "game/maps/alias.dmf"), 0);
    // Here the path leaves through a folder in its middle, not through its last part.
    ASSERT_EQ(symlink("../../outside", "game/maps/away"), 0);
    // Sparse: one byte over the definition files' cap, without writing 16 MB.
    int fd = open("game/def/huge.xml", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The size follows the cap, but the expected message below spells out 16 MB, so a new cap
    // needs both to agree.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kovaFileCap(KovaFileKind::Definition) + 1)), 0);
    close(fd);
    ASSERT_EQ(chdir("game"), 0);
    outsideSecret = dir.path() + "/outside/secret.txt";
  }
  // Runs before dir is destroyed, so the process has left "game" by then.
  void TearDown() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }

  TempDir dir;
  std::string outsideSecret;
};

TEST_F(HostileFolder, OnlyRegularCappedFilesInsideTheFolderAreRead) {
  struct Case {
    std::string path;
    // The kind sets the cap, not the file's name: huge.xml is refused as a definition yet read as
    // a map.
    KovaFileKind kind;
    // Leaving the folder outranks being absent: ..\outside\none.txt does not exist, yet it is
    // refused, not missing.
    KovaReadResult result;
    const char* reason;  // part of the reason given, for refusals
  } cases[] = {
      {"maps/level.dmf", KovaFileKind::Map, KOVA_READ_OK, ""},
      {"maps/alias.dmf", KovaFileKind::Map, KOVA_READ_OK, ""},  // a link that stays inside
      {"maps/../maps/level.dmf", KovaFileKind::Map, KOVA_READ_OK, ""},
      {"MAPS\\Level.DMF", KovaFileKind::Map, KOVA_READ_OK, ""},
      {"maps/none.dmf", KovaFileKind::Map, KOVA_READ_MISSING, ""},
      {"maps/out.dmf", KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {"maps/zero.dmf", KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {"maps/away/secret.txt", KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {"../outside/secret.txt", KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {"..\\outside\\none.txt", KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {outsideSecret, KovaFileKind::Map, KOVA_READ_REFUSED, "outside the data folder"},
      {"/etc/passwd", KovaFileKind::Definition, KOVA_READ_REFUSED, "outside the data folder"},
      {"music/fifo.xm", KovaFileKind::Tune, KOVA_READ_REFUSED, "not a regular file"},
      {"music/folder.xm", KovaFileKind::Tune, KOVA_READ_REFUSED, "is a folder"},
      {"def/huge.xml", KovaFileKind::Definition, KOVA_READ_REFUSED, "larger than the 16 MB a definition file may take"},
      {"def/huge.xml", KovaFileKind::Map, KOVA_READ_OK, ""},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    std::string why;
    testing::internal::CaptureStderr();
    KovaReadResult result = kovaReadDataFile(c.path.c_str(), c.kind, &bytes, &why);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.path;
    // An empty reason is found in any text, so this only bites for refusals.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    if (result == KOVA_READ_REFUSED) {
      EXPECT_TRUE(bytes.empty()) << c.path;
      EXPECT_NE(said.find(c.path + ": "), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "") << c.path;
    }
  }
  // The plain helper can read the file, so the refusals above did not come from its absence.
  EXPECT_EQ(readFile("../outside/secret.txt"), "secret");
  std::string log = readFile("kova.log");
  EXPECT_NE(log.find("maps/zero.dmf: is outside the data folder"), std::string::npos) << log;
}

// The check used where the kernel has no openat2 must draw the same line.
TEST_F(HostileFolder, PathCheckWithoutOpenat2DrawsTheSameBoundary) {
  struct Case {
    std::string path;
    // Only the path is judged here, so the FIFO opens, though the full reader refuses it.
    int error;  // 0 for an open that succeeds
  } cases[] = {
      {"maps/level.dmf", 0},          {"maps/alias.dmf", 0},        {"maps/../maps/level.dmf", 0},
      {"music/fifo.xm", 0},           {"maps/none.dmf", ENOENT},    {"maps/out.dmf", EXDEV},
      {"maps/zero.dmf", EXDEV},       {"maps/away/secret.txt", EXDEV}, {"../outside/secret.txt", EXDEV},
      {outsideSecret, EXDEV},         {"/etc/passwd", EXDEV},
  };
  for (const Case& c : cases) {
    errno = 0;
    int fd = kovaOpenBeneathByPath(c.path.c_str());
    if (c.error == 0) {
      EXPECT_GE(fd, 0) << c.path << ": " << std::strerror(errno);
    } else {
      EXPECT_EQ(fd, -1) << c.path;
      EXPECT_EQ(errno, c.error) << c.path;
    }
    // Outside both branches, so a descriptor that should not have opened is closed too.
    if (fd >= 0) close(fd);
  }
}
