// kovacli.cpp -- command lines through getopt_long, from a program's table of options.
#include "cli/kovacli.h"

#include <getopt.h>

#include <cstdio>

#ifndef KOVA_VERSION
#define KOVA_VERSION "unknown"
#endif

namespace {

// getopt_long's own value for each table entry is its index; --help and --version follow.
int helpId(const KovaCliProgram& program) { return program.optionCount; }
// With three table entries the ids are 0 to 2, help is 3 and version is 4.
int versionId(const KovaCliProgram& program) { return program.optionCount + 1; }

// A null valueName marks an option without a value, here as in parse; operands may be empty but
// not null.
void printUsage(const KovaCliProgram& program, FILE* out) {
  std::fprintf(out, "usage: %s [OPTION]...%s%s\n%s\n\n", program.name, program.operands[0] ? " " : "",
               program.operands, program.summary);
  auto line = [out](const std::string& left, const char* help) {
    std::fprintf(out, "  %-20s %s\n", left.c_str(), help);
  };
  for (int i = 0; i < program.optionCount; ++i) {
    const KovaCliOption& o = program.options[i];
    line(std::string("--") + o.name + (o.valueName ? std::string(" ") + o.valueName : ""), o.help);
  }
  line("-h, --help", "print this help and exit");
  line("--version", "print the version and exit");
}

void printVersion(const KovaCliProgram& program, FILE* out) {
  std::fprintf(out, "%s %s\n", program.name, KOVA_VERSION);
}

// Returns 0 with parsed filled, or 2 once kovaCliRefuse has printed the usage.
int parse(const KovaCliProgram& program, int argc, char** argv, KovaCliParsed* parsed) {
  *parsed = KovaCliParsed();
  std::vector<option> longOptions;
  for (int i = 0; i < program.optionCount; ++i)
    longOptions.push_back({program.options[i].name, program.options[i].valueName ? required_argument : no_argument,
                           nullptr, i});
  longOptions.push_back({"help", no_argument, nullptr, helpId(program)});
  longOptions.push_back({"version", no_argument, nullptr, versionId(program)});
  // getopt_long takes no count, so a zeroed entry must end the table.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt names an unknown option or a missing value itself, after argv[0]: the program's
  // name stands there instead of the path it was started by.
  std::vector<char*> args(argv, argv + argc);
  // A local copy, since args needs a writable char pointer; it must outlive the loop.
  std::string name = program.name;
  if (!args.empty()) args[0] = &name[0];
  // The copy holds only argc pointers, so the closing null of argv is added again.
  args.push_back(nullptr);
  optind = 0;  // 0, not 1: getopt starts afresh for every line it is given
  opterr = 1;
  for (;;) {
    const int id = getopt_long(argc, args.data(), "h", longOptions.data(), nullptr);
    if (id == -1) break;
    // getopt has already printed the reason, so the problem text stays empty.
    if (id == '?') return kovaCliRefuse(program, "");
    if (id == helpId(program) || id == 'h') {
      parsed->help = true;
    } else if (id == versionId(program)) {
      parsed->version = true;
    } else {
      // Repeated options are all kept, in command-line order; optarg is null for one without a
      // value.
      parsed->given.push_back({id, optarg ? optarg : ""});
    }
  }
  // getopt_long by default moves operands behind the options, in args and not in argv, so they are
  // read from there.
  for (int i = optind; i < argc; ++i) parsed->operands.push_back(args[i]);
  // Leaves before the operand count, so --help works even with surplus operands.
  if (parsed->help || parsed->version) return 0;
  // With maxOperands 1 and operands a and b, index 1 names b, the first one too many.
  if (static_cast<int>(parsed->operands.size()) > program.maxOperands)
    return kovaCliRefuse(program, "unexpected argument '" + parsed->operands[program.maxOperands] + "'");
  return 0;
}

}  // namespace

int kovaCliRefuse(const KovaCliProgram& program, const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", program.name, problem.c_str());
  printUsage(program, stderr);
  return 2;
}

// A result of -1 means carry on; 0 or 2 is an exit status. Help wins when both help and version
// are given.
int kovaCliRead(const KovaCliProgram& program, int argc, char** argv, KovaCliParsed* parsed) {
  if (parse(program, argc, argv, parsed) != 0) return 2;
  if (parsed->help) {
    printUsage(program, stdout);
    return 0;
  }
  if (parsed->version) {
    printVersion(program, stdout);
    return 0;
  }
  return -1;
}
