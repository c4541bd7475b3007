// kova-check on the generated campaign and on broken copies of it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

struct CheckRun {
  int status;
  std::string output;
};

CheckRun runChecker(const std::string& dir) {
  std::string command = std::string(KOVA_CHECK_PATH) + " '" + dir + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<std::string> listing(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

void replaceIn(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = readFile(file);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  ASSERT_TRUE(writeFile(file, text));
}

// Keeps the first n "particle" elements of a definition file.
void keepParticles(const std::string& file, int n) {
  std::string text = readFile(file);
  size_t at = 0;
  for (int i = 0; i <= n; i++) at = text.find("<particle>", i == 0 ? 0 : at + 1);
  size_t end = text.rfind("</particle>");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, end + 11 - at);
  ASSERT_TRUE(writeFile(file, text));
}

TEST(Checker, FindsNothingWrongWithTheGeneratedCampaignAndWritesNothing) {
  std::string data = campaignDataDir();
  if (data.empty()) GTEST_SKIP() << "the campaign has not been generated";
  std::vector<std::string> before = listing(data);
  CheckRun run = runChecker(data);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, data + ": the campaign is playable\n");
  EXPECT_EQ(listing(data), before);
  EXPECT_FALSE(fs::exists(data + "/kova.log"));
}

struct Breakage {
  const char* what;
  std::function<void()> breakIt;  // runs inside the copy
  const char* expected;           // a line of the report
};

class BrokenCampaign : public ::testing::TestWithParam<int> {};

const std::vector<Breakage>& breakages() {
  static const std::vector<Breakage> all = {
      {"a model deleted", [] { fs::remove("models/zumbiz.ms3d"); },
       "models/zumbiz.ms3d: missing: the game stops with \"Couldn't load the model data\""},
      {"a map cut short",
       [] { writeFile("maps/lvl2.dmf", readFile("maps/lvl2.dmf").substr(0, 5000)); },
       "maps/lvl2.dmf: refused by the map reader: the file ends before the map does"},
      {"a particle preset removed", [] { keepParticles("def/lvl2pre.xml", 3); },
       "def/lvl2pre.xml: particle preset 3 is missing (an enemy's death burst)"},
      {"a chain that loops", [] { replaceIn("def/lvl2.xml", "def/lvl3.xml", "def/lvl1.xml"); },
       "def/lvl2.xml: levelnext \"def/lvl1.xml\" leads back to a level already played"},
      {"a level file deleted", [] { fs::remove("def/lvl3.xml"); }, "def/lvl3.xml: missing: the level chain breaks"},
      {"a texture deleted", [] { fs::remove("textures/spark.tga"); }, "textures/spark.tga: missing (named by"},
      {"a light map deleted", [] { fs::remove("textures/lightmaps/lvl3_lm1.tga"); },
       "textures/lightmaps/lvl3_lm1.tga: missing (named by maps/lvl3.dmf)"},
      {"a sound that is not a sound", [] { writeFile("audio/fire.wav", "RIFF garbage"); },
       "audio/fire.wav: does not load as a sound sample"},
      {"a font cut short", [] { writeFile("textures/font.tga", readFile("textures/font.tga").substr(0, 4000)); },
       "textures/font.tga: refused by the font reader: the pixels are cut short"},
      {"a bonus kind removed from every preset file",
       [] {
         for (const char* f : {"def/lvl1pre.xml", "def/lvl2pre.xml", "def/lvl3pre.xml"})
           replaceIn(f, "<type>1</type><bontexname>", "<type>5</type><bontexname>");
       },
       "def/lvl1pre.xml: bonus type 1 is not defined"},
      {"too many enemies",
       [] {
         std::string text = readFile("def/lvl3ent.xml");
         size_t a = text.find("<enemy>"), b = text.find("</enemy>") + 8;
         std::string one = text.substr(a, b - a);
         text.insert(a, one + one + one + one + one);
         writeFile("def/lvl3ent.xml", text);
       },
       "def/lvl3ent.xml: 21 enemies: a level holds at most 20"},
      {"an enemy outside the map", [] { replaceIn("def/lvl1ent.xml", "<posx>300</posx>", "<posx>5000</posx>"); },
       "maps/lvl1.dmf: enemy 1 of def/lvl1ent.xml has no floor under it"},
      {"a map without floor under the start",
       [] {
         writeFile("maps/lvl1.dmf",
                   "DeleD Map File;Version 1.0;tiny;FF000000;0;\n1;0;m;c;0;1;0,Textures\\sand_floor.tga,1;\n"
                   "1;o;1;0;-1;1;-1;0;;3;0;300;0;10;300;0;0;300;10;1;3;0;0;1;2;0;0;1;0;0;1;\n0;\n");
       },
       "maps/lvl1.dmf: the player's start (100, 10, 0) has no floor under it"},
      {"a texture name too long for the game",
       [] { replaceIn("def/lvl1ent.xml", "<texture>", "<texture>an_overly_long_texture_name.tga</texture><texture>"); },
       "def/lvl1ent.xml: texture \"an_overly_long_texture_name.tga\" has a base name longer than the game's 20"},
  };
  return all;
}

TEST_P(BrokenCampaign, NamesTheProblemAndExitsWithOne) {
  std::string data = campaignDataDir();
  if (data.empty()) GTEST_SKIP() << "the campaign has not been generated";
  const Breakage& b = breakages()[GetParam()];
  TempDir dir;
  fs::copy(data, "copy", fs::copy_options::recursive);
  ASSERT_EQ(chdir("copy"), 0);
  b.breakIt();
  ASSERT_EQ(chdir(".."), 0);
  CheckRun run = runChecker(dir.path() + "/copy");
  EXPECT_EQ(run.status, 1) << b.what << "\n" << run.output;
  EXPECT_NE(run.output.find(b.expected), std::string::npos) << b.what << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Each, BrokenCampaign, ::testing::Range(0, int(breakages().size())));

TEST(Checker, ReportsAFolderThatIsNotThere) {
  CheckRun run = runChecker("/nonexistent/campaign");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "/nonexistent/campaign: cannot enter the folder\n");
}

}  // namespace
