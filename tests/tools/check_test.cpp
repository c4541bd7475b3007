// kova-check on the generated campaign and on broken copies of it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// Runs the checker as a child process and judges it by its exit status and the text it prints. The
// generated campaign must pass untouched, while each row of breakages() damages a fresh copy in
// one way and states the report lines and status that must follow. checkBroken makes the copy,
// applies the damage and hands the folder to runChecker; expectWellFormed then checks the form of
// the whole report. Statuses 0, 1 and 2 stand for playable, an error found and a bad command line.
// Tests that need the generated campaign skip themselves when campaignDataDir() is empty.
struct CheckRun {
  int status;
  std::string output;
};

// The argument reaches the shell in single quotes, so spaces in a path survive but dir must hold
// no single quote itself. An option such as "--help" can be passed the same way, since the shell
// strips the quotes. Standard error is merged into the output, so the tests see one stream.
CheckRun runChecker(const std::string& dir) {
  std::string command = std::string(KOVA_CHECK_PATH) + " '" + dir + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // No row or test expects -1, so a checker that could not be started fails the status comparison.
  if (!pipe) return {-1, ""};
  std::string out;
  char buf[4096];
  // Reading goes on until fread returns 0, before pclose: a child with more output than the pipe
  // holds would otherwise wait for a reader.
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, and WEXITSTATUS has a meaning only after a
  // normal exit. A checker killed by a signal therefore gives -1 and cannot pass for status 1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Sorted because directory iteration has no fixed order and two listings are compared element by
// element. It holds paths only, so it shows files added or removed, not changed contents.
std::vector<std::string> listing(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Changes the first match only. A missing match fails the test, so a row cannot silently run on an
// undamaged copy; the ASSERT leaves this function alone, and the caller still goes on to run the
// checker.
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
  // Runs n + 1 times to land on the first element to drop. With n = 3 it steps through elements 0,
  // 1 and 2 and stops at the start of element 3.
  for (int i = 0; i <= n; i++) at = text.find("<particle>", i == 0 ? 0 : at + 1);
  size_t end = text.rfind("</particle>");
  ASSERT_NE(at, std::string::npos);
  // 11 is the length of "</particle>", so the cut runs through the end of the last element and
  // leaves what follows it in place.
  text.erase(at, end + 11 - at);
  ASSERT_TRUE(writeFile(file, text));
}

TEST(Checker, FindsNothingWrongWithTheGeneratedCampaignAndWritesNothing) {
  std::string data = campaignDataDir();
  if (data.empty()) GTEST_SKIP() << "the campaign has not been generated";
  std::vector<std::string> before = listing(data);
  CheckRun run = runChecker(data);
  EXPECT_EQ(run.status, 0) << run.output;
  // The whole output is compared, so even one extra warning on the generated campaign fails here.
  EXPECT_EQ(run.output, data + ": the campaign is playable\n");
  EXPECT_EQ(listing(data), before);
  // A log already there before the run would be in both listings, so its absence is checked
  // separately.
  EXPECT_FALSE(fs::exists(data + "/kova.log"));
}

// Unlike replaceIn, this changes each match. The search resumes behind the inserted text, so a
// replacement that contains the search text is not matched again.
void replaceAll(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = readFile(file);
  size_t found = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++found)
    text.replace(at, from.size(), to);
  ASSERT_GT(found, 0u) << from << " in " << file;
  ASSERT_TRUE(writeFile(file, text));
}

// Runs the checker on a copy of the generated campaign, broken by breakIt inside the copy.
CheckRun checkBroken(const std::function<void()>& breakIt) {
  // The copy goes to a relative path and is later checked under dir.path(), so this relies on
  // TempDir making its folder the working directory. dir must also outlive the checker's run.
  TempDir dir;
  fs::copy(campaignDataDir(), "copy", fs::copy_options::recursive);
  // breakIt uses paths relative to the campaign, such as "def/lvl1.xml", so it has to run inside
  // the copy or it would miss its files. EXPECT is used because ASSERT cannot return from a
  // function with a result.
  EXPECT_EQ(chdir("copy"), 0);
  breakIt();
  // The working directory belongs to the whole process, so it is set back before the checker
  // starts and the temporary folder goes away.
  EXPECT_EQ(chdir(".."), 0);
  return runChecker(dir.path() + "/copy");
}

// Only text ended by a newline counts: "a\nb" gives just "a". Empty lines are kept as empty
// strings.
std::vector<std::string> linesOf(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  return lines;
}

// A <model> element on a line of its own, right after the entity file's root.
void addModel(const std::string& children) {
  replaceIn("def/lvl1ent.xml", "<entities>\n", "<entities>\n<model>" + children + "</model>\n");
}

// One way to damage a campaign and the report it must cause. The expected texts are prefixes, so a
// row can stop before details it does not want to pin down, and other lines may appear in the
// report as well.
struct Breakage {
  const char* what;
  std::function<void()> breakIt;  // runs inside the copy
  std::vector<std::string> expected;  // the starts of lines of the report
  int status;                     // 1 for an error, 0 for warnings alone
};

// The parameter is an index into breakages(), and the row's what text names the case in failure
// messages.
class BrokenCampaign : public ::testing::TestWithParam<int> {};

const std::vector<Breakage>& breakages() {
  // Built on the first call and kept, so the suite's size and the rows the tests look up come from
  // the same table, whichever asks first.
  static const std::vector<Breakage> all = {
      {"a model deleted", [] { fs::remove("models/zumbiz.ms3d"); },
       {"error: models/zumbiz.ms3d: missing: the game stops with \"Couldn't load the model data\" -- add"}, 1},
      {"a map cut short",
       [] { writeFile("maps/lvl2.dmf", readFile("maps/lvl2.dmf").substr(0, 5000)); },
       {"error: maps/lvl2.dmf: refused by the map reader: the file ends before the map does"}, 1},
      {"a chain that loops", [] { replaceIn("def/lvl2.xml", "def/lvl3.xml", "def/lvl1.xml"); },
       {"error: def/lvl2.xml: levelnext \"def/lvl1.xml\" leads back to a level already played"}, 1},
      {"a level file deleted", [] { fs::remove("def/lvl3.xml"); }, {"error: def/lvl3.xml: missing: the level chain breaks"}, 1},
      {"a font cut short", [] { writeFile("textures/font.tga", readFile("textures/font.tga").substr(0, 4000)); },
       {"error: textures/font.tga: refused by the font reader: the pixels are cut short"}, 1},
      {"an enemy outside the map", [] { replaceIn("def/lvl1ent.xml", "<posx>300</posx>", "<posx>5000</posx>"); },
       {"error: maps/lvl1.dmf: enemy 1 of def/lvl1ent.xml has no floor under it at (5000, 5, -80)"}, 1},
      {"a map without floor under the start",
       [] {
         // The map has to stay readable: the row expects the missing floor to be reported, not a
         // refusal by the map reader.
         writeFile("maps/lvl1.dmf",
                   "DeleD Map File;Version 1.0;tiny;FF000000;0;\n1;0;m;c;0;1;0,Textures\\sand_floor.tga,1;\n"
                   "1;o;1;0;-1;1;-1;0;;3;0;300;0;10;300;0;0;300;10;1;3;0;0;1;2;0;0;1;0;0;1;\n0;\n");
       },
       {"error: maps/lvl1.dmf: the player's start (100, 10, 0) has no floor under it"}, 1},
      {"an enemy list deleted",
       [] {
         std::string text = readFile("def/lvl2ent.xml");
         // Each pass removes one element, with 8 being the length of "</enemy>". The rest of the
         // file stays well-formed, so the lack of enemies is the only fault.
         while (text.find("<enemy>") != std::string::npos)
           text.erase(text.find("<enemy>"), text.find("</enemy>") + 8 - text.find("<enemy>"));
         writeFile("def/lvl2ent.xml", text);
       },
       {"error: def/lvl2ent.xml: has no enemy element: the game stops"}, 1},
      // What the game plays without is a warning, and the checker passes the campaign.
      {"a particle preset removed", [] { keepParticles("def/lvl2pre.xml", 3); },
       {"warning: def/lvl2pre.xml: particle preset 3 is missing: enemies die without a burst"}, 0},
      {"an entity file cut off in an element",
       [] { writeFile("def/lvl2ent.xml", "<?xml version=\"1.0\"?>\n<entities>\n<texture>impact.tga</tex"); },
       {"warning: def/lvl2ent.xml:3: is not well-formed XML (", "error: def/lvl2ent.xml: has no enemy element"}, 1},
      {"a light map deleted", [] { fs::remove("textures/lightmaps/lvl3_lm1.tga"); },
       {"warning: textures/lightmaps/lvl3_lm1.tga: missing, named by maps/lvl3.dmf -- "}, 0},
      {"a texture deleted", [] { fs::remove("textures/spark.tga"); },
       {"warning: textures/spark.tga: missing, named by def/lvl1ent.xml -- the game draws a checker in its place; add"}, 0},
      {"a sound that is not a sound", [] { writeFile("audio/fire.wav", "RIFF garbage"); },
       {"warning: audio/fire.wav: does not load as a sound sample"}, 0},
      {"a tune deleted", [] { fs::remove("music/lvl1.mod"); },
       {"warning: music/lvl1.mod: missing (named by def/lvl1.xml): the level plays without music"}, 0},
      {"a bonus kind removed from every preset file",
       [] {
         // The search text takes in the tag after the type, which ties the match to a bonus. Type
         // 1 becomes 5 in all three files, so no level is left with a definition of it.
         for (const char* f : {"def/lvl1pre.xml", "def/lvl2pre.xml", "def/lvl3pre.xml"})
           replaceIn(f, "<type>1</type><bontexname>", "<type>5</type><bontexname>");
       },
       {"warning: def/lvl1pre.xml: bonus type 1 is not defined"}, 0},
      {"too many enemies",
       [] {
         std::string text = readFile("def/lvl3ent.xml");
         // b points just past the closing tag, so b - a is the length of one complete element.
         size_t a = text.find("<enemy>"), b = text.find("</enemy>") + 8;
         std::string one = text.substr(a, b - a);
         // Five copies of the first enemy bring the count to the 21 the row expects, from 16 in
         // the generated file: one more than the limit of 20.
         text.insert(a, one + one + one + one + one);
         writeFile("def/lvl3ent.xml", text);
       },
       {"warning: def/lvl3ent.xml: 21 enemies: a level holds at most 20"}, 0},
      {"a texture name too long for the game",
       [] { replaceIn("def/lvl1ent.xml", "<texture>", "<texture>an_overly_long_texture_name.tga</texture><texture>"); },
       {"warning: def/lvl1ent.xml:3: texture \"an_overly_long_texture_name.tga\" has a base name longer than the game's 20"}, 0},
      {"a position that is not a number",
       [] { replaceIn("def/lvl1ent.xml", "<posx>300</posx>", "<posx>abc</posx>"); },
       {"error: maps/lvl1.dmf: enemy 1 of def/lvl1ent.xml (whose <posx> is not a number) has no floor under it at (0, 5,",
        "warning: def/lvl1ent.xml:14: enemy 1: <posx> \"abc\" is not a number (the game reads 0) -- write a decimal"},
       1},
      {"a whole number with more in it", [] { replaceIn("def/lvl1ent.xml", "<type>1</type>", "<type>1.5</type>"); },
       {"warning: def/lvl1ent.xml:14: enemy 1: <type> \"1.5\" has more than a whole number in it (the game reads 1)"}, 0},
      {"a sound id that is not a number", [] { replaceIn("def/lvl1ent.xml", "<sound id=\"13\">", "<sound id=\"x13\">"); },
       {"warning: def/lvl1ent.xml:11: sound \"fire.wav\": id \"x13\" is not a number (the game reads 0)"}, 0},
      // A level's own characters.
      {"a kind's model missing", [] { addModel("<kind>2</kind><file>models/none.ms3d</file>"); },
       {"error: models/none.ms3d: missing (named by def/lvl1ent.xml): the game stops"}, 1},
      {"a model scale that is not a number", [] { addModel("<kind>1</kind><scale>big</scale>"); },
       {"warning: def/lvl1ent.xml:3: <model> of kind 1 (zumbiz): <scale> \"big\" is not a number"}, 0},
      {"a frame rate of 0", [] { addModel("<kind>1</kind><fps>0</fps>"); },
       {"warning: def/lvl1ent.xml:3: <model> of kind 1 (zumbiz): <fps> 0 is out of range: the game plays the clips at"},
       0},
      {"a model lifted off its sphere", [] { addModel("<kind>1</kind><offsety>5</offsety>"); },
       {"warning: def/lvl1ent.xml: enemy 1's model has its lowest point 5 units above the bottom of its collision "
        "sphere: it floats -- set <offsety> of kind 1 (zumbiz) to 0"},
       0},
      {"a clip past the model's frames", [] { addModel("<kind>player</kind><walk>5 500</walk>"); },
       {"warning: models/brigand.ms3d: the player's walk clip runs to frame 500, but the model has"}, 0},
      {"a clip that is not two frames", [] { addModel("<kind>3</kind><death>20</death>"); },
       {"warning: def/lvl1ent.xml:3: <model> of kind 3 (golem2): <death> \"20\" is not two frame numbers"}, 0},
      {"a model for no kind", [] { addModel("<kind>9</kind>"); },
       {"warning: def/lvl1ent.xml:3: <model> names <kind> \"9\", which is no kind: the game skips it"}, 0},
      {"a model outside the campaign", [] { addModel("<kind>1</kind><file>../../etc/passwd</file>"); },
       {"warning: def/lvl1ent.xml:3: <model> of kind 1 (zumbiz): <file> \"../../etc/passwd\" leaves the campaign"}, 0},
      {"a key frame that is not a number",
       [] {
         std::string bytes = readFile("models/zumbiz.ms3d");
         const float nan = std::nanf("");
         // Overwrites the last four bytes and keeps the file's length, so the model still reads in
         // full. The row relies on those bytes being part of one joint's key frames, hence "1
         // joint" in the report.
         bytes.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(&nan), 4);
         writeFile("models/zumbiz.ms3d", bytes);
       },
       {"warning: models/zumbiz.ms3d: 1 joint has key frames that are not finite numbers (NaN or infinite)"}, 0},
      {"a player start off the map",
       [] { replaceIn("def/lvl1.xml", "<level>", "<level><playerstart><posx>5000</posx></playerstart>"); },
       {"error: maps/lvl1.dmf: the player's start (5000, 10, 0) has no floor under it"}, 1},
  };
  return all;
}

// Every line but the summary is ranked, names its file and ends with what to do.
void expectWellFormed(const std::string& output) {
  std::vector<std::string> lines = linesOf(output);
  ASSERT_FALSE(lines.empty());
  bool warned = false;
  // The last line is the summary and follows other rules. Writing i + 1 < size, after the check
  // for an empty list, keeps the unsigned arithmetic from wrapping.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool error = line.rfind("error: ", 0) == 0, warning = line.rfind("warning: ", 0) == 0;
    EXPECT_TRUE(error || warning) << line;
    // Tested before warned takes in the current line, so it fails when an error stands anywhere
    // below a warning.
    EXPECT_FALSE(error && warned) << "an error after a warning: " << line;
    warned |= warning;
    EXPECT_NE(line.find(" -- "), std::string::npos) << "no advice: " << line;
    // The line finds itself once, so a count of 2 or more means the checker did not merge equal
    // problems.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << "repeated: " << line;
  }
}

TEST_P(BrokenCampaign, RanksTheProblemAndExitsWithOneForErrorsOnly) {
  if (campaignDataDir().empty()) GTEST_SKIP() << "the campaign has not been generated";
  // The index is in range because the suite is instantiated over the table's own size.
  const Breakage& b = breakages()[GetParam()];
  CheckRun run = checkBroken(b.breakIt);
  EXPECT_EQ(run.status, b.status) << b.what << "\n" << run.output;
  // A newline is put before both the output and the expected text, which ties the match to the
  // start of a line and lets the very first line match too.
  for (const std::string& line : b.expected)
    EXPECT_NE(("\n" + run.output).find("\n" + line), std::string::npos) << b.what << "\n" << run.output;
  expectWellFormed(run.output);
}

// The range excludes its end, so a table of n rows gives indices 0 to n - 1, and a new row becomes
// a test with no change here.
INSTANTIATE_TEST_SUITE_P(Each, BrokenCampaign, ::testing::Range(0, int(breakages().size())));

// One light map named by three materials, gone: one line with the count; a fault elsewhere
// comes first because it stops the game.
TEST(Checker, PrintsARepeatedProblemOnceWithItsCountAndErrorsFirst) {
  if (campaignDataDir().empty()) GTEST_SKIP() << "the campaign has not been generated";
  CheckRun run = checkBroken([] {
    // All three names become one, and replaceAll fails the test if the map lacks any of them. The
    // report shows the name with forward slashes and in lower case, as
    // textures/lightmaps/gone.tga.
    for (const char* lm : {"lvl1_lm0", "lvl1_lm1", "lvl1_lm2"})
      replaceAll("maps/lvl1.dmf", std::string("LightMaps\\") + lm + ".tga", "LightMaps\\gone.tga");
    fs::remove("models/golem2.ms3d");
  });
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = linesOf(run.output);
  // Two problems and the summary make three lines; stopping here on fewer keeps lines[0] and
  // lines.back() valid.
  ASSERT_GE(lines.size(), 3u) << run.output;
  EXPECT_EQ(lines[0].rfind("error: models/golem2.ms3d: missing", 0), 0u) << run.output;
  // Compares a complete line, advice included, where the table's rows compare only beginnings.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "warning: textures/lightmaps/gone.tga: missing, named by maps/lvl1.dmf (3 times) -- the game draws "
                      "a checker in its place; add a TGA picture of this name (lower case), or correct the name that "
                      "leads to it"),
            lines.end())
      << run.output;
  // The three mentions were merged into one line and count as one warning in the summary.
  EXPECT_NE(lines.back().find(": 1 error, 1 warning"), std::string::npos) << run.output;
}

TEST(Checker, WarningsAloneStillPassTheCampaign) {
  if (campaignDataDir().empty()) GTEST_SKIP() << "the campaign has not been generated";
  CheckRun run = checkBroken([] { fs::remove("textures/spark.tga"); });
  EXPECT_EQ(run.status, 0) << run.output;
  // The summary counts report lines, not damaged files: this single deletion has to come out as 3
  // warnings, and the status stays 0.
  EXPECT_NE(run.output.find(": the campaign is playable, with 3 warnings\n"), std::string::npos) << run.output;
}

TEST(Checker, HelpPrintsTheUsageAndAWrongCommandLineExitsWithTwo) {
  CheckRun help = runChecker("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so the usage must be the first thing
  // printed. For the wrong option below, find accepts it after other text.
  EXPECT_EQ(help.output.rfind("usage: kova-check [OPTION]... [DATA_DIR]\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("error:"), std::string::npos);
  EXPECT_NE(help.output.find("warning:"), std::string::npos);
  CheckRun wrong = runChecker("--frobnicate");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.output.find("usage: kova-check [OPTION]... [DATA_DIR]\n"), std::string::npos) << wrong.output;
}

TEST(Checker, ReportsAFolderThatIsNotThere) {
  CheckRun run = runChecker("/nonexistent/campaign");
  EXPECT_EQ(run.status, 1);
  // The exact match also shows that no summary follows when the folder cannot be entered.
  EXPECT_EQ(run.output,
            "error: /nonexistent/campaign: cannot enter the folder -- name the campaign's data folder, the one that "
            "holds def/\n");
}

}  // namespace
