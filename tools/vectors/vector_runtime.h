// The runtime that the vector runner's generated routines are written against: one CPU over a
// flat 64 KiB RAM (every address reads and writes memory), no devices and no interrupts. The
// generated code calls its operations through the name space vector_cpu_ops.
#pragma once

#include <cstdint>

#include "machine/cpu6809/alu.h"
#include "machine/recompiled/cpu_state.h"
#include "machine/recompiled/generated_support.h"

extern cpu_state vector_cpu;

namespace vector_cpu_ops {

inline uint8_t mem_read8(uint16_t addr) { return vector_cpu.memory[addr]; }
inline uint16_t mem_read16(uint16_t addr) {
  return static_cast<uint16_t>(vector_cpu.memory[addr] << 8 | vector_cpu.memory[static_cast<uint16_t>(addr + 1)]);
}
inline void mem_write8(uint16_t addr, uint8_t value) { vector_cpu.memory[addr] = value; }
inline void mem_write16(uint16_t addr, uint16_t value) {
  vector_cpu.memory[addr] = static_cast<uint8_t>(value >> 8);
  vector_cpu.memory[static_cast<uint16_t>(addr + 1)] = static_cast<uint8_t>(value);
}
inline void deadline_hook(uint16_t) {}
inline void mask_irq() { vector_cpu.I = 1; }
inline void unmask_irq() { vector_cpu.I = 0; }
// The recompiled model's DAA: V is left as it was.
inline void daa() {
  const auto r = m6809::daa8(vector_cpu.A, recompiled::cc_of<m6809::fH | m6809::fC>(vector_cpu));
  vector_cpu.A = r.r;
  recompiled::put<m6809::daa_flags_keep_v>(vector_cpu, r.f);
}

}  // namespace vector_cpu_ops
