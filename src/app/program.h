// The 1983 program this build carries: its two generated programs and the ROM identification.
#pragma once

#include "machine/corvane/recompiled_machine.h"

const recompiled_program& corvane_program();

// The 1983 program descriptions the build carries (their texts), for the interpreted cores.
extern const char* const corvane_descriptions[];
extern const int corvane_description_count;
