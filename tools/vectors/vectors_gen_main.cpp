// m6809-vectors-gen: writes the recompiled engine's code, one generated routine per
// single-instruction vector, through the generator's instruction emitter.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "recompiler/output_files.h"
#include "vectors/vectors.h"
#include "vectors/vectors_gen.h"

namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: m6809-vectors-gen --vectors FILE|none [--vectors FILE]... --out DIR [--parts N]\n"
               "Writes one routine per single-instruction vector of the files (control flow\n"
               "excluded; one routine per distinct PC, DP and bytes) for the recompiled engine of\n"
               "m6809-vectors: vector_routines.h, vectors_table.cpp and vectors_0.cpp ..\n"
               "vectors_<N-1>.cpp in DIR (files whose contents did not change are left alone).\n"
               "\"none\" alone gives an empty table.\n"
               "Exit status: 0 written, 1 a file cannot be read or a vector cannot be translated,\n"
               "2 bad usage.\n");
}

}  // namespace

// Loads the cases of all files into one list, generates every source in memory, and only then
// touches the output directory, so an unreadable file or an untranslatable vector returns 1 before
// anything is written.
int main(int argc, char** argv) {
  std::string out_dir;
  std::vector<std::string> vector_files;
  int parts = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the current one and advances i, so the loop does not see it as an
    // option. At the end of argv it returns false, which makes the option's condition fail and
    // fall through to the last branch: a trailing "--out" is reported as an unexpected argument.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string n;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--out" && value(out_dir)) {
    } else if (a == "--parts" && value(n)) {
      // Text without a leading number gives 0 from atoi, so the range check rejects "abc" as well
      // as "0".
      parts = std::atoi(n.c_str());
      if (parts < 1 || parts > 64) {
        std::fprintf(stderr, "m6809-vectors-gen: --parts must be 1-64\n");
        return 2;
      }
    } else if (a == "--vectors" && value(n)) {
      vector_files.push_back(n);
    } else {
      std::fprintf(stderr, "m6809-vectors-gen: unexpected argument '%s'\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }
  // "none" counts as an entry here, so "--vectors none" passes this check and reaches the
  // generator with no cases.
  if (vector_files.empty() || out_dir.empty()) {
    usage(stderr);
    return 2;
  }
  std::string error;
  std::vector<m6809::vector_case> cases;
  std::vector<std::pair<size_t, std::string>> first_case;  // where each file's cases start
  for (const std::string& f : vector_files) {
    if (f == "none") continue;
    // The start index must be taken before reading, while cases.size() is still the index of this
    // file's first case. This relies on the reader appending to the list.
    first_case.emplace_back(cases.size(), f);
    if (!m6809::read_vector_file(f, cases, error)) {
      std::fprintf(stderr, "m6809-vectors-gen: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<recomp::output_file> files;
  size_t failed = 0;
  if (!recomp::emit_vector_routines(cases, parts, files, error, failed)) {
    std::string file;
    // Starts are in ascending order, so the last one not above the failed index names the file.
    // With starts 0 and 100, case 99 belongs to the first file and case 120 to the second.
    for (const auto& [first, name] : first_case)
      if (failed >= first) file = name;
    std::fprintf(stderr, "m6809-vectors-gen: %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  if (!recomp::write_output_files(out_dir, files, error)) {
    std::fprintf(stderr, "m6809-vectors-gen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
