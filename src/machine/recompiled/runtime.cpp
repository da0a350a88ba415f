// Runtime operations of the main CPU.
#include "machine/recompiled/runtime.h"

#include "machine/recompiled/interrupt_frame.h"

// I/O accesses, indirect calls, interrupt entry and halts of the main CPU work on one global
// register file, main_cpu. An I/O access calls cpu_sync before the main_board hooks, so the
// machine has caught up to main_cpu.cycles when the board sees it. Indirect calls search
// main_routines by address and bank; a miss reports to the board and ends in a loop that burns
// cycles and syncs.
cpu_state main_cpu;
main_board_hooks main_board;
routine_table main_routines;

uint8_t io_read8(uint16_t addr) {
  cpu_sync();
  return main_board.io_read(addr);
}

uint16_t io_read16(uint16_t addr) {
  cpu_sync();
  const uint8_t high = main_board.io_read(addr);
  const uint8_t low = main_board.io_read(static_cast<uint16_t>(addr + 1));
  return static_cast<uint16_t>(high << 8 | low);
}

void io_write8(uint16_t addr, uint8_t value) {
  cpu_sync();
  main_board.io_write(addr, value);
  // The write may have switched the board's latch. Banked reads and call_address go by
  // main_cpu.bank, so it is refreshed before the next instruction.
  main_cpu.bank = main_board.bank_latch();
}

void io_write16(uint16_t addr, uint16_t value) {
  cpu_sync();
  main_board.io_write(addr, static_cast<uint8_t>(value >> 8));
  main_board.io_write(static_cast<uint16_t>(addr + 1), static_cast<uint8_t>(value));
}

const routine_entry* find_routine_in(const routine_table& table, uint16_t addr, uint8_t bank) {
  const uint8_t key_bank = (addr >= 0x6000 && addr <= 0x7FFF && bank) ? 1 : 0;
  // The search needs rows sorted by bank, then address. Bank 1 with 0x6100 looks for (1, 0x6100),
  // but with 0x5000 for (0, 0x5000).
  size_t lo = 0, hi = table.count;  // first row not less than (key_bank, addr)
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const routine_entry& r = table.rows[mid];
    if (r.bank < key_bank || (r.bank == key_bank && r.address < addr)) lo = mid + 1;
    else hi = mid;
  }
  if (lo < table.count && table.rows[lo].bank == key_bank && table.rows[lo].address == addr) return &table.rows[lo];
  return nullptr;
}

const routine_entry* find_routine(uint16_t addr, uint8_t bank) { return find_routine_in(main_routines, addr, bank); }

void call_address(uint16_t addr) {
  if (const routine_entry* r = find_routine_in(main_routines, addr, main_cpu.bank)) {
    r->routine();
    return;
  }
  bad_target(addr, main_cpu.bank);
}

void irq_enter(uint16_t pc) {
  push_interrupt_frame(main_cpu, pc, 0xFFFF);
  // Added before the routine runs, so its first check already counts the entry time.
  main_cpu.cycles += 19;
  main_cpu.I = 1;
  main_board.irq_routine();
  pull_interrupt_frame(main_cpu, 0xFFFF);
}

void daa_on(cpu_state& c) {
  const uint8_t a = c.A;
  const uint8_t low = a & 0x0F, high = a >> 4;
  uint8_t adjust = 0;
  if (low > 9 || c.H) adjust |= 0x06;
  // A high digit of 9 overflows once the low digit carries: 0x9A gets adjust 0x66, the sum is
  // 0x100, so A becomes 0 and C is set.
  if (c.C || high > 9 || (high > 8 && low > 9)) adjust |= 0x60;
  const unsigned sum = static_cast<unsigned>(a) + adjust;
  // A carry left by the addition is kept; the adjustment can set C but not clear it.
  c.C = static_cast<uint8_t>(c.C | (sum >> 8 & 1));
  c.A = static_cast<uint8_t>(sum);
  c.N = c.A >> 7;
  c.Z = c.A == 0;
}

void frame_hook(uint16_t /*pc*/) {
  cpu_sync();
  main_board.pass_callback();
}

namespace {

[[noreturn]] void halt_until_reset() {
  if (main_board.swi_counter) ++*main_board.swi_counter;
  main_cpu.I = 1;
  for (;;) {
    main_cpu.cycles += 3;
    cpu_sync();
  }
}

}  // namespace

void trap_halt(uint16_t pc) {
  // Code in the banked window runs from the bank selected now.
  const uint8_t bank = pc >= 0x6000 && pc <= 0x7FFF ? main_cpu.bank : 0;
  if (main_board.halted) main_board.halted(halt_cause::swi, pc, bank);
  halt_until_reset();
}

void bad_target(uint16_t addr, uint8_t bank) {
  if (main_board.halted) main_board.halted(halt_cause::bad_target, addr, bank);
  halt_until_reset();
}
