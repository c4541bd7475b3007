// kovareport.h -- the checker's report: each problem ranked as an error or a warning, repeats
// merged into one line with their count, errors printed before warnings.
#pragma once

#include <cstdio>
#include <string>

enum class Severity {
  Error,    // the game stops, or the level cannot be won
  Warning,  // the game plays, but something is missing or wrong
};

// One problem of file (at line, when not 0): what is wrong and what to do about it. Problems
// alike in severity, file, line, text and advice make one line with their count; subject
// (a material, an enemy) names each one in that line.
void report(Severity severity, const std::string& file, int line, const std::string& text,
            const std::string& advice, const std::string& subject = "");

// Writes one line per distinct problem to out, errors first, each kind in the order found:
// "error: FILE[:LINE]: TEXT[ (COUNT times[: SUBJECTS])] -- ADVICE".
void printReport(FILE* out);
int reportErrors();    // distinct errors so far
int reportWarnings();  // distinct warnings so far
