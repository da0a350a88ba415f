// The interpreter (cpu6809) as an engine of the vector runner.
#pragma once

#include "vectors/vectors.h"

namespace m6809 {

const vector_engine& interpreter_vector_engine();

}  // namespace m6809
