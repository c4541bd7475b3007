// kovacli.h -- one way for the game and its tools to read their command lines: a table of
// long options run through getopt_long, with the usage and version texts it implies.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One option of a program: --name, or --name VALUE when valueName is set.
struct KovaCliOption {
  const char* name;
  const char* valueName;  // nullptr: the option takes no value
  const char* help;
};

struct KovaCliProgram {
  const char* name;      // "kova", "kova-check", ...
  const char* operands;  // the synopsis after the options, "" for none
  const char* summary;   // what the program does, printed under the usage line
  const KovaCliOption* options;
  int optionCount;
  int maxOperands;  // the operands are optional; more than this is an error
};

// What a command line asked for: each given option by its index in the table, with its value
// ("" when it takes none), in the order given; and the operands.
struct KovaCliParsed {
  struct Given {
    int option;
    std::string value;
  };
  std::vector<Given> given;
  std::vector<std::string> operands;
  bool help = false;     // --help was given
  bool version = false;  // --version was given
};

// Every program also takes -h or --help and --version, answered by the two functions below.
// Returns 0 when the line is well formed; 2 after naming the problem and printing the usage
// on standard error (an unknown option, a missing value, too many operands).
int kovaCliParse(const KovaCliProgram& program, int argc, char** argv, KovaCliParsed* parsed);

void kovaCliPrintUsage(const KovaCliProgram& program, FILE* out);
void kovaCliPrintVersion(const KovaCliProgram& program, FILE* out);
