// The interpreter engine of the vector runner: runs one vector with cpu6809_step over a flat
// 64 KiB memory whose writes are recorded.
#include "vectors/vectors_interp.h"

#include <array>

#include "machine/cpu6809/cpu6809.h"

namespace m6809 {

namespace {

// Reached by both bus callbacks through the region's context pointer. The write list belongs to
// the caller's outcome, so the pointer must be set before the first store of each run.
struct vector_memory {
  std::array<uint8_t, 0x10000> bytes{};
  std::vector<std::pair<uint16_t, uint8_t>>* writes = nullptr;
};

uint8_t read_byte(uint32_t offset, const bus_region& region) {
  return static_cast<vector_memory*>(region.context)->bytes[offset];
}

// Logs each store in call order, even one that leaves the byte unchanged, which comparing memory
// before and after would miss.
void write_byte(uint32_t offset, uint8_t value, const bus_region& region) {
  auto* mem = static_cast<vector_memory*>(region.context);
  mem->bytes[offset] = value;
  mem->writes->emplace_back(static_cast<uint16_t>(offset), value);
}

bool run_interp(const vector_case& vc, vector_outcome& out, std::string& error) {
  static vector_memory mem;  // 64 KiB: kept off the stack, reset for every case
  // The buffer outlives the call, so bytes left by the previous case must be cleared before this
  // case's are stored.
  mem.bytes.fill(0);
  out.writes.clear();
  mem.writes = &out.writes;
  for (const auto& m : vc.mem) mem.bytes[m.address] = m.before;
  // One region starting at 0 spans the whole address space, so offsets equal addresses and stay
  // inside the 0x10000-byte array.
  const bus_region reads[] = {{0, 0xFFFF, read_byte, nullptr, nullptr, &mem},
                              {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region writes[] = {{0, 0xFFFF, nullptr, write_byte, nullptr, &mem},
                               {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  cpu6809 cpu;
  cpu6809_init(cpu, 0, reads, writes);
  const vector_regs& r = vc.initial;
  cpu.pc = r.pc;
  cpu.x = r.x;
  cpu.y = r.y;
  cpu.u = r.u;
  cpu.s = r.s;
  // A is the high half of D: A 0x12 and B 0x34 give 0x1234.
  cpu.d = static_cast<uint16_t>(r.a << 8 | r.b);
  cpu.dp = r.dp;
  cpu.cc = r.cc;
  // The diagnostics counter is shared and keeps its value between runs, so only a change across
  // this one step marks the encoding as rejected. In that case the final registers are not filled
  // in.
  uint32_t notes_before = cpu6809_diagnostics.count;
  out.cycles = cpu6809_step(cpu);
  if (cpu6809_diagnostics.count != notes_before) {
    error = "the interpreter rejected the encoding as illegal";
    return false;
  }
  out.final.pc = cpu.pc;
  out.final.x = cpu.x;
  out.final.y = cpu.y;
  out.final.u = cpu.u;
  out.final.s = cpu.s;
  out.final.a = cpu6809_a(cpu);
  out.final.b = cpu6809_b(cpu);
  out.final.dp = cpu.dp;
  out.final.cc = cpu.cc;
  return true;
}

}  // namespace

const vector_engine& interpreter_vector_engine() {
  static const vector_engine engine{"interp", run_interp};
  return engine;
}

}  // namespace m6809
