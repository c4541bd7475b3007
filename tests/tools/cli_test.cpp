// The tools' command lines: --help and --version on standard output, a bad line refused with
// status 2 and the usage on standard error, and kova-makedata keeping out of a folder that is
// someone's unless told --force.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// Runs both tools through the shell and keeps their two output streams apart: standard output
// comes through a pipe, standard error through a file in the working directory. Each test
// therefore creates a TempDir before its first call of run. One test walks a table of command
// lines; the other takes kova-makedata through occupied, empty and forced output folders and looks
// at what is left on disk.
struct ToolRun {
  int status;
  std::string out;  // standard output
  std::string err;  // standard error
};

// args goes to the shell unquoted, so "one two" arrives as two arguments and "" as none.
ToolRun run(const std::string& program, const std::string& args) {
  // The redirection empties stderr.txt at each run, so nothing from an earlier command is carried
  // over.
  const std::string command = program + " " + args + " 2>stderr.txt";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "", ""};
  std::string out;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  const int status = pclose(pipe);
  // The file is read after pclose has waited for the tool, when its messages are complete.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, readFile("stderr.txt")};
}

TEST(ToolLines, HelpVersionAndBadLines) {
  TempDir dir;
  const struct {
    const char* program;
    const char* args;
    int status;
    const char* onOut;  // "" when standard output must stay empty
    const char* onErr;
  } lines[] = {
      {KOVA_CHECK_PATH, "--help", 0, "usage: kova-check [OPTION]... [DATA_DIR]", ""},
      {KOVA_CHECK_PATH, "--version", 0, "kova-check ", ""},
      {KOVA_CHECK_PATH, "--bogus", 2, "", "usage: kova-check"},
      {KOVA_CHECK_PATH, "-x", 2, "", "usage: kova-check"},
      {KOVA_CHECK_PATH, "one two", 2, "", "unexpected argument 'two'"},
      {KOVA_MAKEDATA_PATH, "--help", 0, "usage: kova-makedata [OPTION]... [OUTDIR]", ""},
      {KOVA_MAKEDATA_PATH, "--version", 0, "kova-makedata ", ""},
      {KOVA_MAKEDATA_PATH, "--bogus out", 2, "", "unrecognized option '--bogus'"},
      {KOVA_MAKEDATA_PATH, "--icon", 2, "", "requires an argument"},
      {KOVA_MAKEDATA_PATH, "", 2, "", "usage: kova-makedata"},
      {KOVA_MAKEDATA_PATH, "a b", 2, "", "unexpected argument 'b'"},
  };
  for (const auto& line : lines) {
    const std::string shown = std::string(line.program) + " " + line.args;
    const ToolRun r = run(line.program, line.args);
    EXPECT_EQ(r.status, line.status) << shown;
    // The two empty strings differ: an empty onOut demands that standard output be empty, while an
    // empty onErr leaves standard error unchecked.
    if (line.onOut[0]) {
      EXPECT_NE(r.out.find(line.onOut), std::string::npos) << shown << ": " << r.out;
    } else {
      EXPECT_EQ(r.out, "") << shown;
    }
    if (line.onErr[0]) {
      EXPECT_NE(r.err.find(line.onErr), std::string::npos) << shown << ": " << r.err;
    }
  }
  // No line above wrote a campaign: the folder holds the captured standard error only.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename(), "stderr.txt") << "left behind: " << e.path();
}

TEST(ToolLines, MakedataKeepsOutOfAFolderThatIsNotEmptyUnlessForced) {
  TempDir dir;
  // This one file makes the folder count as occupied, and its text shows later whether the tool
  // touched it.
  ASSERT_TRUE(writeFile("mine/notes.txt", "the player's own file"));
  ToolRun r = run(KOVA_MAKEDATA_PATH, "mine");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("mine exists and is not an empty folder"), std::string::npos) << r.err;
  // The refusal has to come before any output: a def folder here would mean a half-written
  // campaign.
  EXPECT_FALSE(fs::exists("mine/def"));
  ASSERT_TRUE(writeFile("plain", "a file, not a folder"));
  // An output path that is a plain file is refused as well, and its contents must survive.
  EXPECT_EQ(run(KOVA_MAKEDATA_PATH, "plain").status, 1);
  EXPECT_EQ(readFile("plain"), "a file, not a folder");

  fs::create_directory("empty");
  // A folder that exists but holds nothing needs no --force.
  EXPECT_EQ(run(KOVA_MAKEDATA_PATH, "empty").status, 0);
  EXPECT_TRUE(fs::exists("empty/def/lvl1.xml"));
  // Options stand on both sides of the folder name, so the tool must accept them in either place.
  r = run(KOVA_MAKEDATA_PATH, "--force mine --icon icon.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists("mine/def/lvl1.xml"));
  // --force adds the campaign to the folder without clearing it first.
  EXPECT_EQ(readFile("mine/notes.txt"), "the player's own file");
  // The eight bytes with which each PNG file begins.
  EXPECT_EQ(readFile("icon.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
