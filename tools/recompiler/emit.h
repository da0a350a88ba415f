// Emission of C++ source from an analysed program: one function per routine, the routine table,
// the fingerprint and the declarations header.
#pragma once

#include <string>
#include <vector>

#include "analysis.h"

namespace recomp {

struct output_file {
  std::string name;  // file name inside the output directory
  std::string text;
};

// Builds every output file in memory: <name>.h, <name>_table.cpp and `parts` files
// <name>_<i>.cpp holding the routines. Returns false with a message naming the address.
bool emit_program(program& prog, const analysis& an, int parts, std::vector<output_file>& files, std::string& error);

// The C++ function name of the routine at p ("L6123", "K6123").
std::string routine_function(place p);

}  // namespace recomp
