// The 1983 program this build carries: its two generated programs and the ROM identification.
#pragma once

#include "machine/native/native_machine.h"

const native_program& corvane_program();
