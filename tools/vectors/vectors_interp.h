// The interpreter (cpu6809) as an engine of the vector runner.
#pragma once

#include "vectors/vectors.h"

namespace m6809 {

const vector_engine& interpreter_vector_engine();

// Provided by the recompiler's area when it builds its engine into m6809-vectors: it adds its
// source with target_sources(m6809-vectors PRIVATE ...) and defines M6809_HAVE_RECOMPILED_ENGINE
// on that target (target_compile_definitions).
const vector_engine& recompiled_vector_engine();

}  // namespace m6809
