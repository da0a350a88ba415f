// The vector runner's generated code: one routine per single-instruction vector (control flow
// excluded), and a table the recompiled engine of m6809-vectors looks vectors up in.
#pragma once

#include <string>
#include <vector>

#include "recompiler/emit.h"
#include "vectors/vectors.h"

namespace recomp {

// Writes vector_routines.h, vectors_table.cpp and vectors_<i>.cpp for `parts` files, one routine per
// distinct (PC, DP, bytes). On failure `failed` is the index of the case the message is about.
bool emit_vector_routines(const std::vector<m6809::vector_case>& cases, int parts, std::vector<output_file>& files,
                          std::string& error, size_t& failed);

}  // namespace recomp
