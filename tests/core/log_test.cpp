#include <gtest/gtest.h>
#include <sys/stat.h>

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
  kovalogf("- kova \tlog : Loading Res file ( %s )!\n", longName.c_str());
  std::string line = readFile("kova.log");
  EXPECT_EQ(line.size(), 199u);
  EXPECT_EQ(line.substr(0, 34), "- kova \tlog : Loading Res file ( x");
}
