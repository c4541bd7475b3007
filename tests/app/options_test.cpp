// options_test.cpp -- the game's command line: what each option sets, and the lines refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kovaoptions.h"

namespace {

// One row of the table: the words after the program name, the status expected from them and the
// values expected in the options. Rows that end with a status other than -1 still fill in the last
// three fields, but those are not compared.
struct Line {
  std::vector<std::string> args;
  int status;  // -1: the game starts
  std::string dataDir;
  std::string level;
  KovaScreenChoice screen;
};

// The strings in words own the characters and argv only points into them, so words must be
// complete before the first pointer is taken. The closing null pointer is not counted:
// {"--window"} gives a count of 2 and argv {"kova", "--window", null}.
int read(const std::vector<std::string>& args, KovaOptions* options) {
  std::vector<std::string> words = {"kova"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return kovaReadOptions(static_cast<int>(words.size()), argv.data(), options);
}

TEST(Options, EachOptionSetsItsValueAndBadLinesEndWithStatus2) {
  const std::string lvl1 = "def/lvl1.xml";
  // The --version rows fix the precedence: a bad option after --version still gives 2, so the rest
  // of the line is read before the status is settled.
  const Line lines[] = {
      {{}, -1, "", lvl1, KovaScreenChoice::Ask},
      {{"--data", "mods/x"}, -1, "mods/x", lvl1, KovaScreenChoice::Ask},
      {{"--data=mods/y", "--level", "def/lvl3.xml"}, -1, "mods/y", "def/lvl3.xml", KovaScreenChoice::Ask},
      {{"--window"}, -1, "", lvl1, KovaScreenChoice::Window},
      {{"--fullscreen", "--level=def/a.xml"}, -1, "", "def/a.xml", KovaScreenChoice::Fullscreen},
      {{"--wind"}, -1, "", lvl1, KovaScreenChoice::Window},  // getopt takes an unambiguous prefix
      {{"--help"}, 0, "", lvl1, KovaScreenChoice::Ask},
      {{"--version", "--bogus-after"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--window", "--version"}, 0, "", lvl1, KovaScreenChoice::Ask},
      {{"--bogus"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"-w"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--data"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--data="}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--level", ""}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--window", "--fullscreen"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"mod"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--window", "mod"}, 2, "", lvl1, KovaScreenChoice::Ask},
      {{"--window=yes"}, 2, "", lvl1, KovaScreenChoice::Ask},
  };
  for (const Line& line : lines) {
    std::string shown;
    for (const std::string& a : line.args) shown += " " + a;
    // A new object for each row, so an expected default cannot be a leftover from the row before.
    KovaOptions options;
    EXPECT_EQ(read(line.args, &options), line.status) << "kova" << shown;
    if (line.status != -1) continue;
    EXPECT_EQ(options.dataDir, line.dataDir) << "kova" << shown;
    EXPECT_EQ(options.level, line.level) << "kova" << shown;
    EXPECT_EQ(options.screen, line.screen) << "kova" << shown;
  }
}

// A second reading starts afresh: nothing of the first line lingers in getopt's state.
TEST(Options, ReadingTwiceForgetsTheFirstLine) {
  KovaOptions options;
  // The bad word comes first, with --window still behind it. The same options object is then read
  // into again, so both getopt's position and the stored values are put to the test.
  EXPECT_EQ(read({"--bogus", "--window"}, &options), 2);
  EXPECT_EQ(read({"--level", "def/b.xml"}, &options), -1);
  EXPECT_EQ(options.level, "def/b.xml");
  EXPECT_EQ(options.screen, KovaScreenChoice::Ask);
}

}  // namespace
