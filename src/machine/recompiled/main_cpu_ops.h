// The runtime operations generated main-CPU code calls, under the name space its description
// names (`runtime-namespace main_cpu_ops`, the default): the functions of runtime.h.
#pragma once

#include "machine/recompiled/runtime.h"

namespace main_cpu_ops {

using ::bad_target;
using ::call_address;
using ::daa;
using ::deadline_hook;
using ::frame_hook;
using ::io_read16;
using ::io_read8;
using ::io_write16;
using ::io_write8;
using ::mask_irq;
using ::mem_read16;
using ::mem_read8;
using ::mem_write16;
using ::mem_write8;
using ::trap_halt;
using ::unmask_irq;
using ::widescreen;

}  // namespace main_cpu_ops
