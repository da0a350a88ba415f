// Single-instruction test vectors (JSON Lines, optionally gzip-compressed): reading, running them
// through an engine, and comparing the outcome field by field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace m6809 {

struct vector_regs {
  uint16_t pc = 0, x = 0, y = 0, u = 0, s = 0;
  uint8_t a = 0, b = 0, dp = 0, cc = 0;
};

struct vector_mem {
  uint16_t address;
  uint8_t before;
  uint8_t after;
};

struct vector_case {
  std::string op;              // "86", "10 AE"
  std::vector<uint8_t> bytes;  // the whole instruction
  vector_regs initial, final;
  std::vector<vector_mem> mem;  // every address read or written, sorted
  int cycles = 0;
  int line = 0;  // line in its file
};

// What an engine reports after running one case. Memory starts as all zero with the `before`
// bytes of `mem` stored; `writes` lists every byte the instruction wrote, in order.
struct vector_outcome {
  vector_regs final;
  int cycles = 0;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
};

// An execution engine. `run` returns false with a message when it cannot run the case at all.
struct vector_engine {
  const char* name;
  bool (*run)(const vector_case& vc, vector_outcome& out, std::string& error);
};

// Parses one JSON line into a case. Returns false with a message naming the problem.
bool parse_vector_line(const std::string& line, vector_case& out, std::string& error);

// Reads a whole file (plain or gzip). Returns false with "file:line: message" on the first
// malformed line, an unreadable file or a file with no vectors.
bool read_vector_file(const std::string& path, std::vector<vector_case>& out, std::string& error);

// A field the runner does not compare for one opcode, because this system deliberately differs
// from the data there.
struct vector_exclusion {
  const char* op;
  uint8_t cc_mask;  // CC bits not compared
  const char* why;
};
extern const vector_exclusion vector_exclusions[];
extern const std::size_t vector_exclusion_count;

// One mismatching field of one case.
struct vector_mismatch {
  std::string field;  // "a", "cc", "cycles", "mem[$1234]", "write[$1234]"
  unsigned expected;
  unsigned got;
};

// Compares an outcome with the case's expectations (exclusions applied).
std::vector<vector_mismatch> compare_vector(const vector_case& vc, const vector_outcome& out);

// Runs cases through an engine; prints the first `max_reports` failures to `report` (may be
// null) and returns the number of failures. An engine error counts as a failure.
struct vector_totals {
  int passed = 0;
  int failed = 0;
};
vector_totals run_vectors(const std::vector<vector_case>& cases, const vector_engine& engine, std::FILE* report,
                          int max_reports);

}  // namespace m6809
