// m6809-vectors: runs single-instruction test vectors through an execution engine and ends with
// the line "N passed, N failed".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vectors/vectors.h"
#include "vectors/vectors_interp.h"
#ifdef M6809_HAVE_RECOMPILED_ENGINE
#include "vectors/vectors_recompiled.h"
#endif

namespace {

// Reads the options, picks an engine, loads the vectors of all the files and only then runs them,
// so one unreadable or malformed file ends the program before a test has run. Vectors the chosen
// engine cannot run are removed in between and count as neither passed nor failed. The notes and
// failure reports go to standard output ahead of the closing count, and that count decides the
// exit status.
void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: m6809-vectors --engine interp|recompiled [--max-failures N] FILE...\n"
               "Runs MC6809 single-instruction vectors (JSON Lines, plain or gzip) and prints the\n"
               "first failures (bytes, field, expected, got), then \"N passed, N failed\".\n"
               "Exit status: 0 all passed, 1 failures, 2 bad usage, unreadable or malformed file.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string engine_name;
  int max_failures = 20;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg == "--engine" && i + 1 < argc) {
      // An option that needs a value but comes last fails the i + 1 < argc test, falls through to
      // the '-' branch and is reported as unknown.
      engine_name = argv[++i];
    } else if (arg.rfind("--engine=", 0) == 0) {
      engine_name = arg.substr(9);
    } else if (arg == "--max-failures" && i + 1 < argc) {
      // Limits only the failures printed in detail, not the vectors run; 0 prints none of them.
      max_failures = std::atoi(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "m6809-vectors: unknown option %s\n", arg.c_str());
      usage(stderr);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (engine_name.empty() || files.empty()) {
    usage(stderr);
    return 2;
  }
  const m6809::vector_engine* engine = nullptr;
  // Stays null for the interpreter, which therefore runs every vector that was read.
  bool (*excluded)(const m6809::vector_case&) = nullptr;  // cases the engine does not run
  if (engine_name == "interp") {
    engine = &m6809::interpreter_vector_engine();
  } else if (engine_name == "recompiled") {
#ifdef M6809_HAVE_RECOMPILED_ENGINE
    engine = &m6809::recompiled_vector_engine();
    excluded = m6809::recompiled_vector_excluded;
#else
    std::fprintf(stderr, "m6809-vectors: the recompiled engine is not built into this m6809-vectors\n");
    return 2;
#endif
  } else {
    std::fprintf(stderr, "m6809-vectors: unknown engine '%s' (interp or recompiled)\n", engine_name.c_str());
    return 2;
  }
  std::vector<m6809::vector_case> cases;
  for (const auto& f : files) {
    std::string error;
    // Appends to cases, so the vectors of several files form one run in command-line order.
    if (!m6809::read_vector_file(f, cases, error)) {
      std::fprintf(stderr, "m6809-vectors: %s\n", error.c_str());
      return 2;
    }
  }
  std::size_t skipped = 0;
  if (excluded) {
    skipped = std::erase_if(cases, excluded);
    std::printf("note: %zu control-flow vectors are not run through generated code\n", skipped);
  }
  for (std::size_t i = 0; i < m6809::vector_exclusion_count; ++i)
    std::printf("note: op %s: CC mask $%02X not compared: %s\n", m6809::vector_exclusions[i].op,
                m6809::vector_exclusions[i].cc_mask, m6809::vector_exclusions[i].why);
  m6809::vector_totals t = m6809::run_vectors(cases, *engine, stdout, max_failures);
  // run_vectors counts failures past the limit without printing them: 25 failures with the default
  // limit of 20 give "... 5 more failures not shown".
  if (t.failed > max_failures) std::printf("... %d more failures not shown\n", t.failed - max_failures);
  std::printf("%d passed, %d failed\n", t.passed, t.failed);
  return t.failed == 0 ? 0 : 1;
}
