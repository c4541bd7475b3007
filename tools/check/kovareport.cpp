// kovareport.cpp -- the checker's report: problems merged by their wording, ranked and printed.
#include "kovareport.h"

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Collects problems and prints them merged. report looks up the severity, file, line, text and
// advice in byKey; a new combination adds an Entry, a known one raises its count, and a new
// subject joins that entry's list. printReport walks entries once per severity, which keeps the
// order found within each. The two tables are shared by the whole program run and are not emptied
// by printing.
struct Entry {
  Severity severity;
  std::string file, text, advice;
  int line;
  int count;
  std::vector<std::string> subjects;  // distinct, in the order found
  std::set<std::string> seen;
};

using Key = std::tuple<int, std::string, int, std::string, std::string>;

std::vector<Entry> entries;
// Holds indices into entries, not pointers, because the vector moves its elements when it grows.
// Entries must not be removed or reordered while this is in use.
std::map<Key, size_t> byKey;

// A line names this many of its subjects and counts the rest.
constexpr size_t SUBJECTS_SHOWN = 8;

// Ten different subjects, each reported once, give " (10 times: " with the first eight names and "
// and 2 more)".
std::string repeats(const Entry& e) {
  if (e.count < 2) return "";
  std::string out = " (" + std::to_string(e.count) + " times";
  if (!e.subjects.empty()) {
    out += ": ";
    for (size_t i = 0; i < e.subjects.size() && i < SUBJECTS_SHOWN; ++i) out += (i ? ", " : "") + e.subjects[i];
    if (e.subjects.size() > SUBJECTS_SHOWN) out += " and " + std::to_string(e.subjects.size() - SUBJECTS_SHOWN) + " more";
  }
  return out + ")";
}

// Counts merged entries, so a problem repeated ten times adds 1.
int distinct(Severity severity) {
  int n = 0;
  for (const Entry& e : entries) n += e.severity == severity;
  return n;
}

}  // namespace

void report(Severity severity, const std::string& file, int line, const std::string& text, const std::string& advice,
            const std::string& subject) {
  Key key{static_cast<int>(severity), file, line, text, advice};
  auto it = byKey.find(key);
  if (it == byKey.end()) {
    // The size before push_back is the index the new entry is about to get, so these two steps
    // belong in this order.
    it = byKey.emplace(key, entries.size()).first;
    entries.push_back(Entry{severity, file, text, advice, line, 0, {}, {}});
  }
  Entry& e = entries[it->second];
  ++e.count;
  // The set decides whether a subject is new; the vector keeps the order, which the set would
  // lose.
  if (!subject.empty() && e.seen.insert(subject).second) e.subjects.push_back(subject);
}

void printReport(FILE* out) {
  for (Severity severity : {Severity::Error, Severity::Warning})
    for (const Entry& e : entries) {
      if (e.severity != severity) continue;
      const std::string where = e.file + (e.line > 0 ? ":" + std::to_string(e.line) : "");
      // A single subject reads best inside the text itself.
      std::string text = e.text;
      if (e.count == 1 && !e.subjects.empty()) text = e.subjects[0] + ": " + text;
      std::fprintf(out, "%s: %s: %s%s -- %s\n", severity == Severity::Error ? "error" : "warning", where.c_str(),
                   text.c_str(), repeats(e).c_str(), e.advice.c_str());
    }
}

int reportErrors() { return distinct(Severity::Error); }
int reportWarnings() { return distinct(Severity::Warning); }
