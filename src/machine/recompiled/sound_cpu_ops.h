// The runtime operations generated sound-CPU code calls, under the name space its description
// names (`runtime-namespace sound_cpu_ops`): the sound_ functions of sound_runtime.h under the
// names the generator writes for every CPU. The sound program has no per-pass hook.
#pragma once

#include <cstdint>

#include "machine/recompiled/sound_runtime.h"

namespace sound_cpu_ops {

inline void deadline_hook(uint16_t pc) { sound_deadline_hook(pc); }
inline uint8_t mem_read8(uint16_t addr) { return sound_mem_read8(addr); }
inline uint16_t mem_read16(uint16_t addr) { return sound_mem_read16(addr); }
inline void mem_write8(uint16_t addr, uint8_t value) { sound_mem_write8(addr, value); }
inline void mem_write16(uint16_t addr, uint16_t value) { sound_mem_write16(addr, value); }
inline uint8_t io_read8(uint16_t addr) { return sound_io_read8(addr); }
inline uint16_t io_read16(uint16_t addr) { return sound_io_read16(addr); }
inline void io_write8(uint16_t addr, uint8_t value) { sound_io_write8(addr, value); }
inline void io_write16(uint16_t addr, uint16_t value) { sound_io_write16(addr, value); }
inline void call_address(uint16_t addr) { sound_call_address(addr); }
inline void daa() { sound_daa(); }
inline void mask_irq() { sound_mask_irq(); }
inline void unmask_irq() { sound_unmask_irq(); }
[[noreturn]] inline void trap_halt(uint16_t pc) { sound_trap_halt(pc); }
[[noreturn]] inline void bad_target(uint16_t addr, uint8_t bank) { sound_bad_target(addr, bank); }

}  // namespace sound_cpu_ops
