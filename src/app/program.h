// The 1983 program this build carries: its two generated programs and the ROM identification.
#pragma once

#include "machine/corvane/recompiled_machine.h"

const recompiled_program& corvane_program();
