// kovacli.h -- one way for the game and its tools to read their command lines: a table of
// long options run through getopt_long, with the usage and version texts it implies.
#pragma once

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

// What every program does first: reads its line and answers -h or --help and --version, which
// every program takes, on standard output. Returns -1 when the program goes on with *parsed;
// else the status it ends with: 0 after the help or the version, 2 after a malformed line (an
// unknown option, a missing value, too many operands), named with the usage on standard error.
int kovaCliRead(const KovaCliProgram& program, int argc, char** argv, KovaCliParsed* parsed);

// A line the table allows but the program does not: "NAME: PROBLEM" (when PROBLEM is not
// empty) and the usage on standard error. Returns 2, the status for a wrong command line.
int kovaCliRefuse(const KovaCliProgram& program, const std::string& problem);
