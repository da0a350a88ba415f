// MC6809 interpreter core: pages 2 (prefix 0x10) and 3 (prefix 0x11), decoded by field.
#include "machine/cpu6809/cpu6809_bus.h"

namespace cpu6809_detail {

namespace {

// An undefined page-2/3 byte is recognised only once the operand of the mode in bits 5-4 has
// been fetched and its address formed; that work stays done, its extra cycles are not charged.
void form_discarded_operand(cpu6809& c, unsigned mode_bits) {
  int ignored = 0;
  if (mode_bits != 0) (void)operand_address(c, mode_bits, 0, ignored);
}

// 16-bit compare of `reg` with the operand.
inline void compare16(cpu6809& c, uint16_t reg, uint16_t ea) {
  merge_flags(c, sub16_flags, sub16(reg, read16(c, ea)).f);
}

}  // namespace

int execute_page2(cpu6809& c) {
  const uint16_t at = c.pc;
  const uint8_t op = fetch8(c);
  if ((op & 0xF0) == 0x20) {  // long conditional branches; 0x20 branches always
    const opcode_info& row = *find_opcode(1, op == 0x20 ? 0x22 : op);
    uint16_t off = fetch16(c);
    if (branch_taken(op & 0x0F, c.cc)) {
      c.pc = static_cast<uint16_t>(c.pc + off);
      return row.cycles_taken;
    }
    return row.cycles;
  }
  if (op == 0x3F) return enter_interrupt(c, 0xFFF4, true, 0, base_cycles[1][0x3F]);  // SWI2
  const unsigned mode_bits = (op >> 4) & 3;
  const unsigned low = op & 0x0F;
  const bool upper = op & 0x40;
  const bool known = upper ? (low == 0xE || low == 0xF) : (low == 0x3 || low == 0xC || low == 0xE || low == 0xF);
  if (!known) {
    form_discarded_operand(c, mode_bits);
    cpu6809_note("CPU%d: Unrecognized page-2 opcode @%04X: 10 %02X", static_cast<int>(c.cpu_number), at, op);
    return 3;
  }
  if (low == 0xF && mode_bits == 0) {
    if (upper) cpu6809_note("CPU%d: illegal STS immediate @%04X", static_cast<int>(c.cpu_number), c.op_pc);
    else cpu6809_note("CPU%d: illegal STY immediate @%04X", static_cast<int>(c.cpu_number), c.op_pc);
    return 3;
  }
  int cycles = base_cycles[1][op | 0x80];  // bit 7 is ignored
  const uint16_t ea = operand_address(c, mode_bits, 2, cycles);
  switch (low) {
    case 0x3: compare16(c, c.d, ea); break;  // CMPD
    case 0xC: compare16(c, c.y, ea); break;  // CMPY
    case 0xE: {                              // LDY / LDS
      uint16_t v = read16(c, ea);
      if (upper) load_s(c, v);
      else c.y = v;
      merge_flags(c, logic_flags, logic16(v));
      break;
    }
    default: {  // STY / STS
      uint16_t v = upper ? c.s : c.y;
      write16(c, ea, v);
      merge_flags(c, logic_flags, logic16(v));
      break;
    }
  }
  return cycles;
}

int execute_page3(cpu6809& c) {
  const uint16_t at = c.pc;
  const uint8_t op = fetch8(c);
  if (op == 0x3F) return enter_interrupt(c, 0xFFF2, true, 0, base_cycles[2][0x3F]);  // SWI3
  const unsigned mode_bits = (op >> 4) & 3;
  const unsigned low = op & 0x0F;
  if (low != 0x3 && low != 0xC) {
    form_discarded_operand(c, mode_bits);
    cpu6809_note("CPU%d: Unrecognized page-3 opcode @%04X: 11 %02X", static_cast<int>(c.cpu_number), at, op);
    return 3;
  }
  int cycles = base_cycles[2][0x80 | (op & 0x3F)];  // bits 7 and 6 are ignored
  const uint16_t ea = operand_address(c, mode_bits, 2, cycles);
  compare16(c, low == 0x3 ? c.u : c.s, ea);  // CMPU / CMPS
  return cycles;
}

}  // namespace cpu6809_detail
