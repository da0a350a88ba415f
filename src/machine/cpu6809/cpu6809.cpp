// MC6809 interpreter core: reset, the step (waits, interrupts, dispatch) and page 0.
#include "machine/cpu6809/cpu6809.h"

#include <array>
#include <utility>

#include "machine/cpu6809/cpu6809_bus.h"

using namespace cpu6809_detail;

namespace {

// The first region of a list that covers addr, or null.
const bus_region* region_of(const bus_region* list, uint32_t addr) {
  for (const bus_region* r = list; r && r->first_address != bus_list_end; ++r)
    if (addr >= r->first_address && addr <= r->last_address) return r;
  return nullptr;
}

// Fills the page index of one list (see cpu6809): a page is indexed when the scan ends in the
// same region for all its addresses; `has_handler` tells a handler region from a direct one.
template <class Byte>
void index_pages(const bus_region* list, bool (*has_handler)(const bus_region&), Byte* (&data)[256],
                 const bus_region* (&regions)[256]) {
  for (uint32_t page = 0; page < 256; ++page) {
    const uint32_t first = page << 8;
    const uint32_t last = first + 255;
    const bus_region* r = region_of(list, first);
    if (r && r->last_address < last) r = nullptr;  // the page continues beyond it
    // An earlier entry that reaches into the page takes some of its addresses first.
    for (const bus_region* e = list; r && e != r; ++e)
      if (e->first_address <= last && e->last_address >= first) r = nullptr;
    regions[page] = r;
    data[page] = r && !has_handler(*r) ? r->direct_data + (first - r->first_address) : nullptr;
  }
}

// Points the whole pages of first..last at data.
template <class Byte>
void direct_pages(uint16_t first, uint16_t last, Byte* data, Byte* (&pages)[256]) {
  for (uint32_t page = (first + 0xFFu) >> 8; (page << 8) + 0xFF <= last; ++page)
    pages[page] = data + ((page << 8) - first);
}

bool reads_through_handler(const bus_region& r) { return r.read_handler != nullptr; }
bool writes_through_handler(const bus_region& r) { return r.write_handler != nullptr; }

}  // namespace

namespace cpu6809_detail {

uint8_t read8_scan(const cpu6809& c, uint16_t addr) {
  const bus_region* r = region_of(c.read_regions, addr);
  if (!r) return 0;  // outside every region
  const uint32_t offset = addr - r->first_address;
  return r->read_handler ? r->read_handler(offset, *r) : r->direct_data[offset];
}

void write8_scan(const cpu6809& c, uint16_t addr, uint8_t value) {
  const bus_region* r = region_of(c.write_regions, addr);
  if (!r) return;  // outside every region: dropped
  const uint32_t offset = addr - r->first_address;
  if (r->write_handler) r->write_handler(offset, value, *r);
  else r->direct_data[offset] = value;
}

void reindex_lists(cpu6809& c) {
  index_pages(c.read_regions, reads_through_handler, c.read_page_data, c.read_page_region);
  index_pages(c.write_regions, writes_through_handler, c.write_page_data, c.write_page_region);
  c.indexed_reads = c.read_regions;
  c.indexed_writes = c.write_regions;
}

}  // namespace cpu6809_detail

void cpu6809_init(cpu6809& cpu, uint32_t number, const bus_region* read_regions, const bus_region* write_regions) {
  cpu = cpu6809{};
  cpu.read_regions = read_regions;
  cpu.write_regions = write_regions;
  cpu.cpu_number = number;
  reindex_lists(cpu);
}

void cpu6809_direct_reads(cpu6809& cpu, uint16_t first, uint16_t last, const uint8_t* data) {
  follow_lists(cpu);
  direct_pages(first, last, data, cpu.read_page_data);
}

void cpu6809_direct_writes(cpu6809& cpu, uint16_t first, uint16_t last, uint8_t* data) {
  follow_lists(cpu);
  direct_pages(first, last, data, cpu.write_page_data);
}

uint8_t cpu6809_bus_read(cpu6809& cpu, uint16_t addr) {
  follow_lists(cpu);
  return read8(cpu, addr);
}
void cpu6809_bus_write(cpu6809& cpu, uint16_t addr, uint8_t value) {
  follow_lists(cpu);
  write8(cpu, addr, value);
}

void cpu6809_reset(cpu6809& cpu) {
  follow_lists(cpu);
  cpu.cc = fI | fF;
  cpu.dp = 0;
  cpu.nmi_pending = cpu.irq_pending = cpu.firq_pending = 0;
  cpu.nmi_armed = 0;
  cpu.sync_wait = cpu.cwai_wait = 0;
  cpu.pc = read16(cpu, 0xFFFE);
  cpu.op_pc = cpu.pc;
}

namespace {

// Page-0 bytes with no instruction (0x10 and 0x11 are the prefixes).
constexpr bool page0_low_illegal(uint8_t op) {
  // clang-format off
  switch (op) {
    case 0x01: case 0x02: case 0x05: case 0x0B: case 0x14: case 0x15: case 0x18: case 0x1B:
    case 0x38: case 0x3E: case 0x41: case 0x42: case 0x45: case 0x4B: case 0x4E: case 0x51:
    case 0x52: case 0x55: case 0x5B: case 0x5E: case 0x61: case 0x62: case 0x65: case 0x6B:
    case 0x71: case 0x72: case 0x75: case 0x7B:
      return true;
    default:
      return false;
  }
  // clang-format on
}

// The read-modify-write family on a value (low nibble of opcodes 0x00-0x7F). Returns the result;
// `store` is cleared for TST, whose result is not written back.
inline uint8_t unary_op(cpu6809& c, unsigned low, uint8_t v, bool& store) {
  alu8 r{};
  uint8_t mask = 0;
  // clang-format off
  switch (low) {
    case 0x0: r = neg8(v); mask = neg_flags; break;
    case 0x3: r = com8(v); mask = com_flags; break;
    case 0x4: r = lsr8(v); mask = lsr_flags; break;
    case 0x6: r = ror8(v, c.cc & fC); mask = ror_flags; break;
    case 0x7: r = asr8(v); mask = asr_flags; break;
    case 0x8: r = asl8(v); mask = asl_flags; break;
    case 0x9: r = rol8(v, c.cc & fC); mask = rol_flags; break;
    case 0xA: r = dec8(v); mask = dec_flags; break;
    case 0xC: r = inc8(v); mask = inc_flags; break;
    case 0xD: r = {v, logic8(v)}; mask = logic_flags; store = false; break;
    default:  r = clr8(); mask = clr_flags; break;  // 0xF
  }
  // clang-format on
  merge_flags(c, mask, r.f);
  return r.r;
}

// TFR/EXG register file: 8-bit registers read as 0xFF00 + value, undefined codes as 0xFFFF.
inline uint16_t transfer_read(const cpu6809& c, unsigned code) {
  switch (code) {
    case 0: return c.d;
    case 1: return c.x;
    case 2: return c.y;
    case 3: return c.u;
    case 4: return c.s;
    case 5: return c.pc;
    case 8: return static_cast<uint16_t>(0xFF00 | cpu6809_a(c));
    case 9: return static_cast<uint16_t>(0xFF00 | cpu6809_b(c));
    case 10: return static_cast<uint16_t>(0xFF00 | c.cc);
    case 11: return static_cast<uint16_t>(0xFF00 | c.dp);
    default: return 0xFFFF;
  }
}

inline void transfer_write(cpu6809& c, unsigned code, uint16_t v) {
  switch (code) {
    case 0: c.d = v; break;
    case 1: c.x = v; break;
    case 2: c.y = v; break;
    case 3: c.u = v; break;
    case 4: load_s(c, v); break;
    case 5: c.pc = v; break;
    case 8: cpu6809_set_a(c, static_cast<uint8_t>(v)); break;
    case 9: cpu6809_set_b(c, static_cast<uint8_t>(v)); break;
    case 10: c.cc = static_cast<uint8_t>(v); break;
    case 11: c.dp = static_cast<uint8_t>(v); break;
    default: break;  // undefined codes take nothing
  }
}

// PSHS/PSHU: mask bits 7..0 = PC, U or S, Y, X, DP, B, A, CC; pushed in that order.
inline int push_registers(cpu6809& c, uint16_t& sp, uint16_t other, uint8_t mask) {
  int bytes = 0;
  // clang-format off
  if (mask & 0x80) { push16(c, sp, c.pc); bytes += 2; }
  if (mask & 0x40) { push16(c, sp, other); bytes += 2; }
  if (mask & 0x20) { push16(c, sp, c.y); bytes += 2; }
  if (mask & 0x10) { push16(c, sp, c.x); bytes += 2; }
  if (mask & 0x08) { push8(c, sp, c.dp); bytes += 1; }
  if (mask & 0x04) { push8(c, sp, cpu6809_b(c)); bytes += 1; }
  if (mask & 0x02) { push8(c, sp, cpu6809_a(c)); bytes += 1; }
  if (mask & 0x01) { push8(c, sp, c.cc); bytes += 1; }
  // clang-format on
  return bytes;
}

// PULS/PULU: pulled CC, A, B, DP, X, Y, U or S, PC. `other` is U for PULS and S for PULU.
inline int pull_registers(cpu6809& c, uint16_t& sp, uint16_t& other, uint8_t mask, bool other_is_s) {
  int bytes = 0;
  // clang-format off
  if (mask & 0x01) { c.cc = pull8(c, sp); bytes += 1; }
  if (mask & 0x02) { cpu6809_set_a(c, pull8(c, sp)); bytes += 1; }
  if (mask & 0x04) { cpu6809_set_b(c, pull8(c, sp)); bytes += 1; }
  if (mask & 0x08) { c.dp = pull8(c, sp); bytes += 1; }
  if (mask & 0x10) { c.x = pull16(c, sp); bytes += 2; }
  if (mask & 0x20) { c.y = pull16(c, sp); bytes += 2; }
  if (mask & 0x40) {
    other = pull16(c, sp);
    if (other_is_s) c.nmi_armed = 1;
    bytes += 2;
  }
  if (mask & 0x80) { c.pc = pull16(c, sp); bytes += 2; }
  // clang-format on
  return bytes;
}

int illegal_page0(cpu6809& c, uint8_t op) {
  cpu6809_note("CPU%d: Unrecognized opcode @%04X: %02X", static_cast<int>(c.cpu_number), c.op_pc, op);
  return 2;
}

// Opcodes 0x00-0x7F. Inlined into one instance per opcode (see opcode_table), where the decoding
// of the constant opcode folds away.
[[gnu::always_inline]] inline int execute_low(cpu6809& c, uint8_t op) {
  int cycles = base_cycles[0][op];
  switch (op >> 4) {
    case 0x0:
    case 0x6:
    case 0x7: {  // memory read-modify-write, JMP
      if (page0_low_illegal(op)) return illegal_page0(c, op);
      unsigned low = op & 0x0F;
      uint16_t ea = operand_address(c, op < 0x10 ? 1u : (op >> 4) - 4u, 0, cycles);
      if (low == 0xE) {
        c.pc = ea;
      } else if (low == 0xF) {
        bool store = true;
        write8(c, ea, unary_op(c, low, 0, store));  // CLR writes without reading first
      } else {
        bool store = true;
        uint8_t r = unary_op(c, low, read8(c, ea), store);
        if (store) write8(c, ea, r);
      }
      return cycles;
    }
    case 0x4: {
      if (page0_low_illegal(op)) return illegal_page0(c, op);
      bool store = true;
      uint8_t r = unary_op(c, op & 0x0F, cpu6809_a(c), store);
      if (store) cpu6809_set_a(c, r);
      return cycles;
    }
    case 0x5: {
      if (page0_low_illegal(op)) return illegal_page0(c, op);
      bool store = true;
      uint8_t r = unary_op(c, op & 0x0F, cpu6809_b(c), store);
      if (store) cpu6809_set_b(c, r);
      return cycles;
    }
    case 0x2: {  // short branches: 3 cycles taken or not
      auto off = static_cast<int8_t>(fetch8(c));
      if (branch_taken(op & 0x0F, c.cc)) c.pc = static_cast<uint16_t>(c.pc + off);
      return cycles;
    }
    default: break;
  }
  switch (op) {
    case 0x10: return execute_page2(c);
    case 0x11: return execute_page3(c);
    case 0x12: return cycles;  // NOP
    case 0x13:                 // SYNC: wait for any interrupt line
      c.sync_wait = 1;
      return cycles;
    case 0x16: {  // LBRA
      uint16_t off = fetch16(c);
      c.pc = static_cast<uint16_t>(c.pc + off);
      return cycles;
    }
    case 0x17: {  // LBSR
      uint16_t off = fetch16(c);
      push16(c, c.s, c.pc);
      c.pc = static_cast<uint16_t>(c.pc + off);
      return cycles;
    }
    case 0x19: {  // DAA (V cleared)
      alu8 r = daa8(cpu6809_a(c), c.cc);
      cpu6809_set_a(c, r.r);
      merge_flags(c, daa_flags_clear_v, r.f);
      return cycles;
    }
    case 0x1A: c.cc |= fetch8(c); return cycles;  // ORCC
    case 0x1C: c.cc &= fetch8(c); return cycles;  // ANDCC
    case 0x1D: {                                  // SEX
      alu16 r = sex8(cpu6809_b(c));
      c.d = r.r;
      merge_flags(c, sex_flags, r.f);
      return cycles;
    }
    case 0x1E: {  // EXG: high-nibble register read first
      uint8_t pb = fetch8(c);
      unsigned r1 = pb >> 4, r2 = pb & 0x0F;
      uint16_t v1 = transfer_read(c, r1);
      transfer_write(c, r1, transfer_read(c, r2));
      transfer_write(c, r2, v1);
      return cycles;
    }
    case 0x1F: {  // TFR src (high nibble) -> dst (low nibble)
      uint8_t pb = fetch8(c);
      transfer_write(c, pb & 0x0F, transfer_read(c, pb >> 4));
      return cycles;
    }
    // clang-format off
    case 0x30: case 0x31: case 0x32: case 0x33: {  // LEAX LEAY LEAS LEAU
      uint16_t ea = indexed_address(c, cycles);
      switch (op & 3) {
        case 0: c.x = ea; merge_flags(c, fZ, ea == 0 ? fZ : 0); break;
        case 1: c.y = ea; merge_flags(c, fZ, ea == 0 ? fZ : 0); break;
        case 2: load_s(c, ea); break;
        default: c.u = ea; break;
      }
      // clang-format on
      return cycles;
    }
    case 0x34: return cycles + push_registers(c, c.s, c.u, fetch8(c));          // PSHS
    case 0x35: return cycles + pull_registers(c, c.s, c.u, fetch8(c), false);   // PULS
    case 0x36: return cycles + push_registers(c, c.u, c.s, fetch8(c));          // PSHU
    case 0x37: return cycles + pull_registers(c, c.u, c.s, fetch8(c), true);    // PULU
    case 0x39: c.pc = pull16(c, c.s); return cycles;                            // RTS
    case 0x3A: c.x = static_cast<uint16_t>(c.x + cpu6809_b(c)); return cycles;  // ABX
    case 0x3B: {                                                                // RTI
      c.cc = pull8(c, c.s);
      bool entire = c.cc & fE;
      if (entire) {
        cpu6809_set_a(c, pull8(c, c.s));
        cpu6809_set_b(c, pull8(c, c.s));
        c.dp = pull8(c, c.s);
        c.x = pull16(c, c.s);
        c.y = pull16(c, c.s);
        c.u = pull16(c, c.s);
      }
      c.pc = pull16(c, c.s);
      return entire ? find_opcode(0, 0x3B)->cycles_taken : cycles;
    }
    case 0x3C: {  // CWAI: stack everything now, then wait for an enabled interrupt
      c.cc &= fetch8(c);
      c.cc |= fE;
      push_entire(c);
      c.cwai_wait = 1;
      c.sync_wait = 0;
      return cycles;
    }
    case 0x3D: {  // MUL
      alu16 r = mul8(cpu6809_a(c), cpu6809_b(c));
      c.d = r.r;
      merge_flags(c, mul_flags, r.f);
      return cycles;
    }
    case 0x3F: return enter_interrupt(c, 0xFFFA, true, fI | fF, cycles);  // SWI
    default: return illegal_page0(c, op);
  }
}

// Opcodes 0x80-0xFF, decoded by field: bit 6 side (A or B), bits 5-4 mode, low nibble operation.
[[gnu::always_inline]] inline int execute_high(cpu6809& c, uint8_t op) {
  const bool side_b = op & 0x40;
  const unsigned mode_bits = (op >> 4) & 3;
  const unsigned low = op & 0x0F;
  if (mode_bits == 0 && (low == 0x7 || low == 0xF || (side_b && low == 0xD))) {
    cpu6809_note("CPU%d: illegal store-immediate opcode %02X @%04X", static_cast<int>(c.cpu_number), op, c.op_pc);
    return 2;
  }
  int cycles = base_cycles[0][op];
  if (op == 0x8D) {  // BSR
    auto off = static_cast<int8_t>(fetch8(c));
    push16(c, c.s, c.pc);
    c.pc = static_cast<uint16_t>(c.pc + off);
    return cycles;
  }
  const bool wide = low == 0x3 || low >= 0xC;
  const uint16_t ea = operand_address(c, mode_bits, wide ? 2 : 1, cycles);
  uint8_t acc = side_b ? cpu6809_b(c) : cpu6809_a(c);
  alu8 r{};
  // clang-format off
  switch (low) {
    case 0x0: r = sub8(acc, read8(c, ea), 0); merge_flags(c, sub8_flags, r.f); acc = r.r; break;  // SUB
    case 0x1: r = sub8(acc, read8(c, ea), 0); merge_flags(c, sub8_flags, r.f); return cycles;     // CMP
    case 0x2: r = sub8(acc, read8(c, ea), c.cc & fC); merge_flags(c, sub8_flags, r.f); acc = r.r; break;  // SBC
    case 0x3: {
      alu16 w = side_b ? add16(c.d, read16(c, ea)) : sub16(c.d, read16(c, ea));  // ADDD / SUBD
      c.d = w.r;
      merge_flags(c, fNZVC, w.f);
      return cycles;
    }
    case 0x4: acc &= read8(c, ea); merge_flags(c, logic_flags, logic8(acc)); break;          // AND
    case 0x5: merge_flags(c, logic_flags, logic8(acc & read8(c, ea))); return cycles;        // BIT
    case 0x6: acc = read8(c, ea); merge_flags(c, logic_flags, logic8(acc)); break;           // LD
    case 0x7: write8(c, ea, acc); merge_flags(c, logic_flags, logic8(acc)); return cycles;   // ST
    case 0x8: acc ^= read8(c, ea); merge_flags(c, logic_flags, logic8(acc)); break;          // EOR
    case 0x9: r = add8(acc, read8(c, ea), c.cc & fC); merge_flags(c, add8_flags, r.f); acc = r.r; break;  // ADC
    case 0xA: acc |= read8(c, ea); merge_flags(c, logic_flags, logic8(acc)); break;          // OR
    case 0xB: r = add8(acc, read8(c, ea), 0); merge_flags(c, add8_flags, r.f); acc = r.r; break;  // ADD
    case 0xC:
      if (side_b) {  // LDD
        c.d = read16(c, ea);
        merge_flags(c, logic_flags, logic16(c.d));
      } else {  // CMPX
        merge_flags(c, sub16_flags, sub16(c.x, read16(c, ea)).f);
      }
      return cycles;
    case 0xD:
      if (side_b) {  // STD
        write16(c, ea, c.d);
        merge_flags(c, logic_flags, logic16(c.d));
      } else {  // JSR
        push16(c, c.s, c.pc);
        c.pc = ea;
      }
      return cycles;
    case 0xE: {  // LDX / LDU
      uint16_t v = read16(c, ea);
      (side_b ? c.u : c.x) = v;
      merge_flags(c, logic_flags, logic16(v));
      return cycles;
    }
    default: {  // STX / STU
      uint16_t v = side_b ? c.u : c.x;
      write16(c, ea, v);
      merge_flags(c, logic_flags, logic16(v));
      return cycles;
    }
  }
  // clang-format on
  if (side_b) cpu6809_set_b(c, acc);
  else cpu6809_set_a(c, acc);
  return cycles;
}

template <unsigned Op>
int execute(cpu6809& c) {
  if constexpr ((Op & 0x80) != 0) return execute_high(c, static_cast<uint8_t>(Op));
  else return execute_low(c, static_cast<uint8_t>(Op));
}

using executor = int (*)(cpu6809&);

template <size_t... Op>
constexpr std::array<executor, 256> make_opcode_table(std::index_sequence<Op...>) {
  return {&execute<Op>...};
}

// Page 0 by opcode byte: one dispatch per instruction.
constexpr std::array<executor, 256> opcode_table = make_opcode_table(std::make_index_sequence<256>{});

}  // namespace

int cpu6809_step(cpu6809& c) {
  follow_lists(c);
  if (!cpu6809_quiet(c)) {
    const bool any = c.nmi_pending | c.firq_pending | c.irq_pending;
    if (c.sync_wait) {
      if (!any) return 1;  // idle: no bus activity
      c.sync_wait = 0;
    }
    const bool nmi = c.nmi_pending && c.nmi_armed;
    const bool firq = c.firq_pending && !(c.cc & fF);
    const bool irq = c.irq_pending && !(c.cc & fI);
    if (c.cwai_wait && !(nmi || firq || irq)) return 1;
    // Interrupts are sampled here, between instructions.
    if (nmi) {
      c.nmi_pending = 0;
      return enter_interrupt(c, 0xFFFC, true, fI | fF, 19);
    }
    if (firq) {
      c.firq_pending = 0;
      return enter_interrupt(c, 0xFFF6, false, fI | fF, 10);
    }
    if (irq) {
      c.irq_pending = 0;
      return enter_interrupt(c, 0xFFF8, true, fI, 19);
    }
  }
  c.op_pc = c.pc;
  return opcode_table[fetch8(c)](c);
}
