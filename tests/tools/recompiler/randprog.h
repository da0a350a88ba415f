// Random valid 6809 programs for the differential tests: straight-line blocks over every
// addressing mode, forward branches, counted loops, subroutine calls (direct, relative and
// through a table), an indirect jump, DP changes, banked and I/O reads, one IRQ taken at an
// ANDCC, and a subroutine that returns to its caller's caller. Every program ends at an SWI.
//
// Fixed layout (the description lines every random program shares): code from $8000, the jump
// table at $F000 (4 entries), the subroutine table at $F100 (8 entries), the join table at $F200
// (4 entries), the IRQ vector at
// $FFF8 and the reset vector at $FFFE. Data lives at $0400-$07FF and in the direct page $48.
#pragma once

#include <cstdint>
#include <string>

std::string random_program(uint32_t seed);
