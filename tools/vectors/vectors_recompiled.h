// The recompiled engine of m6809-vectors (built in when the generator's area is present).
#pragma once

#include "vectors/vectors.h"

namespace m6809 {

const vector_engine& recompiled_vector_engine();

// True for the vectors the recompiled engine does not run: control flow (branches, jumps, calls,
// returns, SWI/RTI, waits, TFR/EXG with PC, PULS/PULU with PC).
bool recompiled_vector_excluded(const vector_case& vc);

}  // namespace m6809
