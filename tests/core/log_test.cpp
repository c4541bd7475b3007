/*
 * These tests drive the run log through its public calls and read back kova.log, a relative name,
 * so each begins with a TempDir. They follow one flag, kovaLogIsCreated(): a successful first line
 * starts the file and sets it, later lines append, and a failed open clears it so that the next
 * success starts over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/kovalog.h"
#include "testfiles.h"

TEST(Log, FirstLineOfARunReplacesTheOldLogAndLaterLinesAppendUnchanged) {
  TempDir dir;
  ASSERT_TRUE(writeFile("kova.log", "an earlier run\n"));
  kovalog("- kova \tSTART : Starting Application !\n");
  kovalog("no newline ");
  kovalog("joined\n");
  EXPECT_EQ(readFile("kova.log"), "- kova \tSTART : Starting Application !\nno newline joined\n");
}

TEST(Log, EmptyFirstStringLeavesAnEmptyLog) {
  TempDir dir;
  kovalog("");
  // A successful stat proves that the file exists, so an empty log is told apart from no log.
  struct stat info;
  ASSERT_EQ(stat("kova.log", &info), 0);
  EXPECT_EQ(info.st_size, 0);
}

TEST(Log, UnwritableFolderDropsLinesAndTheNextSuccessStartsTheFileAnew) {
  TempDir dir;
  kovalog("before\n");
  ASSERT_EQ(kovaLogIsCreated(), 1);
  // A folder in the log's place makes the open fail.
  ASSERT_EQ(std::remove("kova.log"), 0);
  ASSERT_EQ(mkdir("kova.log", 0700), 0);
  kovalog("lost\n");
  EXPECT_EQ(kovaLogIsCreated(), 0);
  ASSERT_EQ(rmdir("kova.log"), 0);
  kovalog("after\n");
  EXPECT_EQ(readFile("kova.log"), "after\n");
}

TEST(Log, ComposedLinesAreCutAt199Characters) {
  TempDir dir;
  std::string longName(300, 'x');
  // The text before the name takes 33 characters, so 166 of the 300 x's fit and the closing
  // bracket and newline are lost.
  kovalogf("- kova \tlog : Loading Res file ( %s )!\n", longName.c_str());
  std::string line = readFile("kova.log");
  EXPECT_EQ(line.size(), 199u);
  EXPECT_EQ(line.substr(0, 34), "- kova \tlog : Loading Res file ( x");
}

// Whatever a campaign folder puts under the log's name, nothing but a plain kova.log is written,
// and the player hears of it once.
TEST(Log, LinksAndSpecialFilesNamedKovaLogAreNeverWrittenAndWarnedAboutOnce) {
  TempDir dir;
  ASSERT_TRUE(writeFile("target.txt", "keep me"));
  struct Case {
    const char* name;
    int (*make)();
  } cases[] = {
      {"symbolic link", [] { return symlink("target.txt", "kova.log"); }},
      {"dangling link", [] { return symlink("made-by-the-log.txt", "kova.log"); }},
      {"hard link", [] { return link("target.txt", "kova.log"); }},
      {"fifo", [] { return mkfifo("kova.log", 0644); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.make(), 0) << c.name;
    testing::internal::CaptureStderr();
    kovalog("first\n");
    kovalog("second\n");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kovaLogIsCreated(), 0) << c.name;
    EXPECT_EQ(readFile("target.txt"), "keep me") << c.name;
    struct stat info;
    EXPECT_NE(stat("made-by-the-log.txt", &info), 0) << c.name;
    // One warning for the whole run, however many lines are lost.
    size_t warnings = 0;
    // Each mention of the name counts, so the warning must contain it exactly once.
    for (size_t at = said.find("kova.log"); at != std::string::npos; at = said.find("kova.log", at + 1)) ++warnings;
    // Only the first case may warn, because the warning is given once per process. The loop must
    // bind c by reference for this address test to match.
    EXPECT_EQ(warnings, &c == &cases[0] ? 1u : 0u) << c.name << ": " << said;
    ASSERT_EQ(unlink("kova.log"), 0) << c.name;
  }
}
