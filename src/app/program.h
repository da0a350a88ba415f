// The 1983 program this build carries: its routine tables, ROM identification and fingerprint.
#pragma once

#include "machine/native/native_machine.h"

const native_program& corvane_program();
