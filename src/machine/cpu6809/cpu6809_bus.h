// MC6809 core internals shared by the core's source files: bus access through the region lists,
// fetches, stack traffic and indexed addressing. Not for use outside the core.
#pragma once

#include "machine/cpu6809/alu.h"
#include "machine/cpu6809/cpu6809.h"
#include "machine/cpu6809/opcodes.h"

namespace cpu6809_detail {

using namespace m6809;

// An access the page index cannot serve: the first region of the list that covers the address.
uint8_t read8_scan(const cpu6809& c, uint16_t addr);
void write8_scan(const cpu6809& c, uint16_t addr, uint8_t value);

// Rebuilds the page index after the owner has replaced a region list.
void reindex_lists(cpu6809& c);
inline void follow_lists(cpu6809& c) {
  if (c.read_regions != c.indexed_reads || c.write_regions != c.indexed_writes) [[unlikely]]
    reindex_lists(c);
}

// Every read the CPU makes, fetches and dummy cycles included, goes through this one path.
[[gnu::always_inline]] inline uint8_t read8(const cpu6809& c, uint16_t addr) {
  const unsigned page = addr >> 8;
  if (const uint8_t* data = c.read_page_data[page]) return data[addr & 0xFF];
  if (const bus_region* r = c.read_page_region[page]) return r->read_handler(addr - r->first_address, *r);
  return read8_scan(c, addr);
}

[[gnu::always_inline]] inline void write8(const cpu6809& c, uint16_t addr, uint8_t value) {
  const unsigned page = addr >> 8;
  if (uint8_t* data = c.write_page_data[page]) {
    data[addr & 0xFF] = value;
  } else if (const bus_region* r = c.write_page_region[page]) {
    r->write_handler(addr - r->first_address, value, *r);
  } else {
    write8_scan(c, addr, value);
  }
}

[[gnu::always_inline]] inline uint16_t read16(const cpu6809& c, uint16_t addr) {
  uint8_t hi = read8(c, addr);
  uint8_t lo = read8(c, static_cast<uint16_t>(addr + 1));
  return static_cast<uint16_t>(hi << 8 | lo);
}

[[gnu::always_inline]] inline void write16(const cpu6809& c, uint16_t addr, uint16_t value) {
  write8(c, addr, static_cast<uint8_t>(value >> 8));
  write8(c, static_cast<uint16_t>(addr + 1), static_cast<uint8_t>(value));
}

// A bus cycle whose value the CPU discards.
inline void dummy_read(const cpu6809& c, uint16_t addr) { (void)read8(c, addr); }

[[gnu::always_inline]] inline uint8_t fetch8(cpu6809& c) { return read8(c, c.pc++); }
[[gnu::always_inline]] inline uint16_t fetch16(cpu6809& c) {
  uint16_t v = read16(c, c.pc);
  c.pc = static_cast<uint16_t>(c.pc + 2);
  return v;
}

inline void push8(cpu6809& c, uint16_t& sp, uint8_t v) { write8(c, --sp, v); }
inline void push16(cpu6809& c, uint16_t& sp, uint16_t v) {
  write8(c, --sp, static_cast<uint8_t>(v));
  write8(c, --sp, static_cast<uint8_t>(v >> 8));
}
inline uint8_t pull8(cpu6809& c, uint16_t& sp) { return read8(c, sp++); }
inline uint16_t pull16(cpu6809& c, uint16_t& sp) {
  uint8_t hi = read8(c, sp++);
  uint8_t lo = read8(c, sp++);
  return static_cast<uint16_t>(hi << 8 | lo);
}

// Entire state in the order of an interrupt frame: PC, U, Y, X, DP, B, A, CC.
inline void push_entire(cpu6809& c) {
  push16(c, c.s, c.pc);
  push16(c, c.s, c.u);
  push16(c, c.s, c.y);
  push16(c, c.s, c.x);
  push8(c, c.s, c.dp);
  push8(c, c.s, cpu6809_b(c));
  push8(c, c.s, cpu6809_a(c));
  push8(c, c.s, c.cc);
}

inline void merge_flags(cpu6809& c, uint8_t mask, uint8_t f) { c.cc = static_cast<uint8_t>((c.cc & ~mask) | f); }

inline uint16_t& index_register(cpu6809& c, unsigned code) {
  switch (code & 3) {
    case 0: return c.x;
    case 1: return c.y;
    case 2: return c.u;
    default: return c.s;
  }
}

// Forms the effective address of an indexed operand: fetches the postbyte and any offset bytes,
// updates an auto-increment or auto-decrement register, makes the dummy reads of the form and
// follows the indirection. Adds the form's extra cycles to `cycles`.
inline uint16_t indexed_address(cpu6809& c, int& cycles) {
  uint8_t pb = fetch8(c);
  cycles += indexed_extra_cycles[pb];
  uint16_t& r = index_register(c, pb >> 5);
  uint16_t ea;
  if (!(pb & 0x80)) {
    ea = static_cast<uint16_t>(r + ((pb & 0x10) ? (pb & 0x1F) - 32 : (pb & 0x1F)));
    dummy_read(c, c.pc);
    dummy_read(c, 0xFFFF);
    return ea;
  }
  switch (pb & 0x0F) {
    case 0x0:  // ,R+
      ea = r++;
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    case 0x1:  // ,R++
      ea = r;
      r = static_cast<uint16_t>(r + 2);
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    case 0x2:  // ,-R
      ea = --r;
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    case 0x3:  // ,--R
      r = static_cast<uint16_t>(r - 2);
      ea = r;
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    case 0x4:  // ,R
      ea = r;
      dummy_read(c, c.pc);
      break;
    case 0x5:  // B,R
      ea = static_cast<uint16_t>(r + static_cast<int8_t>(cpu6809_b(c)));
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      break;
    case 0x6:  // A,R
      ea = static_cast<uint16_t>(r + static_cast<int8_t>(cpu6809_a(c)));
      dummy_read(c, c.pc);
      dummy_read(c, 0xFFFF);
      break;
    case 0x8: {  // n8,R
      auto off = static_cast<int8_t>(fetch8(c));
      ea = static_cast<uint16_t>(r + off);
      dummy_read(c, c.pc);
      break;
    }
    case 0x9: {  // n16,R
      uint16_t off = fetch16(c);
      ea = static_cast<uint16_t>(r + off);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    }
    case 0xB:  // D,R
      ea = static_cast<uint16_t>(r + c.d);
      dummy_read(c, c.pc);
      dummy_read(c, static_cast<uint16_t>(c.pc + 1));
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    case 0xC: {  // n8,PC
      auto off = static_cast<int8_t>(fetch8(c));
      ea = static_cast<uint16_t>(c.pc + off);
      dummy_read(c, 0xFFFF);
      break;
    }
    case 0xD: {  // n16,PC
      uint16_t off = fetch16(c);
      ea = static_cast<uint16_t>(c.pc + off);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      dummy_read(c, 0xFFFF);
      break;
    }
    case 0xF:  // [n16] (register bits ignored)
      ea = fetch16(c);
      dummy_read(c, 0xFFFF);
      break;
    default:  // 0x7, 0xA, 0xE: undefined forms address R with no extra bus cycles
      ea = r;
      break;
  }
  if (pb & 0x10) {
    ea = read16(c, ea);
    dummy_read(c, 0xFFFF);
  }
  return ea;
}

// Operand address by mode (bits 5-4 of the opcode): 0 immediate (the operand bytes themselves,
// `width` bytes at PC), 1 direct, 2 indexed, 3 extended.
inline uint16_t operand_address(cpu6809& c, unsigned mode_bits, unsigned width, int& cycles) {
  switch (mode_bits) {
    case 0: {
      uint16_t ea = c.pc;
      c.pc = static_cast<uint16_t>(c.pc + width);
      return ea;
    }
    case 1: return static_cast<uint16_t>(c.dp << 8 | fetch8(c));
    case 2: return indexed_address(c, cycles);
    default: return fetch16(c);
  }
}

// Sets S and arms NMI, as every load of S does.
inline void load_s(cpu6809& c, uint16_t v) {
  c.s = v;
  c.nmi_armed = 1;
}

// Entry through `vector`: pushes the entire state (E set) or the fast state (E clear), unless a
// CWAI already stacked it, then sets `mask` in CC and loads PC from the vector.
inline int enter_interrupt(cpu6809& c, uint16_t vector, bool entire, uint8_t mask, int cycles) {
  if (c.cwai_wait) {
    c.cwai_wait = 0;
    cycles = 7;
  } else if (entire) {
    c.cc |= fE;
    push_entire(c);
  } else {
    c.cc &= static_cast<uint8_t>(~fE);
    push16(c, c.s, c.pc);
    push8(c, c.s, c.cc);
  }
  c.cc |= mask;
  c.pc = read16(c, vector);
  return cycles;
}

int execute_page2(cpu6809& c);
int execute_page3(cpu6809& c);

}  // namespace cpu6809_detail
