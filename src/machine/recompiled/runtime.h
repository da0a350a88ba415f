// Runtime operations that generated main-CPU code calls, and the board hooks behind them.
//
// Time: an instruction's cycles are added after its own work, so an I/O access, a call or a
// check sees `cycles` equal to the time the instruction began. Checks stand at routine entries
// and loop heads: `if (cpu.cycles >= cpu.deadline) deadline_hook(pc);`.
#pragma once

#include <cstdint>

#include "machine/recompiled/cpu_state.h"
#include "machine/recompiled/halt_report.h"
#include "machine/recompiled/routine_table.h"

// What the main board offers the runtime. The machine installs it before the CPU runs.
struct main_board_hooks {
  uint8_t (*io_read)(uint16_t addr);               // read decoder of the I/O window
  void (*io_write)(uint16_t addr, uint8_t value);  // write decoder
  uint8_t (*bank_latch)();                         // the board's bank latch, 0 or 1
  void (*sync)();                                  // catch the machine up to main_cpu.cycles
  void (*pass_callback)();                         // per-pass work of the machine
  void (*irq_routine)();                           // the routine at the IRQ vector's target
  uint32_t* swi_counter;                           // the statistics' swi field
  halt_hook halted = nullptr;                      // told where the program halted (may be null)
  bool widescreen = false;  // wide-screen mode in force: the machine keeps it equal to the setting
};

extern cpu_state main_cpu;
extern main_board_hooks main_board;
extern routine_table main_routines;

constexpr uint16_t io_window_first = 0x4300;
constexpr uint16_t io_window_last = 0x47FF;
constexpr uint16_t irq_pushed_pc = 0x6100;  // generated code keeps no program counter

inline bool in_io_window(uint16_t addr) { return addr >= io_window_first && addr <= io_window_last; }

// The image byte a read of addr sees, with the bank applied to 0x6000-0x7FFF.
inline uint8_t banked_byte(const cpu_state& c, uint16_t addr) {
  const uint32_t index = (addr >= 0x6000 && addr <= 0x7FFF && c.bank) ? addr + second_bank_offset : addr;
  return c.memory[index];
}

// Writes land in vector RAM (below 0x3000) and program RAM (0x4800-0x5FFF) only.
inline bool writable(uint16_t addr) { return addr < 0x3000 || (addr >= 0x4800 && addr <= 0x5FFF); }

inline void cpu_sync() { main_board.sync(); }

inline void deadline_hook(uint16_t /*pc*/) { cpu_sync(); }

uint8_t io_read8(uint16_t addr);
uint16_t io_read16(uint16_t addr);
void io_write8(uint16_t addr, uint8_t value);
void io_write16(uint16_t addr, uint16_t value);

inline uint8_t mem_read8(uint16_t addr) { return in_io_window(addr) ? io_read8(addr) : banked_byte(main_cpu, addr); }

inline uint16_t mem_read16(uint16_t addr) {
  if (in_io_window(addr)) return io_read16(addr);
  const uint8_t high = banked_byte(main_cpu, addr);
  const uint16_t next = static_cast<uint16_t>(addr + 1);
  const uint8_t low = in_io_window(next) ? io_read8(next) : banked_byte(main_cpu, next);
  return static_cast<uint16_t>(high << 8 | low);
}

inline void mem_write8(uint16_t addr, uint8_t value) {
  if (in_io_window(addr)) io_write8(addr, value);
  else if (writable(addr)) main_cpu.memory[addr] = value;
}

inline void mem_write16(uint16_t addr, uint16_t value) {
  if (in_io_window(addr)) {
    io_write16(addr, value);
    return;
  }
  if (writable(addr)) main_cpu.memory[addr] = static_cast<uint8_t>(value >> 8);
  const uint16_t next = static_cast<uint16_t>(addr + 1);
  if (in_io_window(next)) io_write8(next, static_cast<uint8_t>(value));
  else if (writable(next)) main_cpu.memory[next] = static_cast<uint8_t>(value);
}

// The row of table for (addr, bank): bank counts only inside 0x6000-0x7FFF. Null when absent.
const routine_entry* find_routine_in(const routine_table& table, uint16_t addr, uint8_t bank);
const routine_entry* find_routine(uint16_t addr, uint8_t bank);

// Indirect call or jump: the routine at addr in the current bank, or bad_target.
void call_address(uint16_t addr);

// Pushes the twelve-byte frame, adds 19 cycles, sets I, runs the IRQ routine and pulls the
// frame back (the pushed pc is skipped). Called only by the machine's sync.
void irq_enter(uint16_t pc);

// Decimal adjust of A after an addition; V is left as it was.
void daa_on(cpu_state& c);
inline void daa() { daa_on(main_cpu); }

// The screen mode the wide-screen variants of the program follow, read on every execution.
inline bool widescreen() { return main_board.widescreen; }

// An instruction that sets I: sync first (an IRQ already due is taken), then I = 1.
inline void mask_irq() {
  cpu_sync();
  main_cpu.I = 1;
}
// An instruction that clears I: I = 0 first, then sync, so a pending IRQ is taken at once.
inline void unmask_irq() {
  main_cpu.I = 0;
  cpu_sync();
}

// Sync, then the machine's per-pass work.
void frame_hook(uint16_t pc);

// A CPU that ran into an SWI or unreachable code: tells the board where, counts one swi, sets I
// and burns cycles in sync until the watchdog resets the board (the host then abandons this
// fiber). bad_target is the same halt for a transfer to an address without a routine.
[[noreturn]] void trap_halt(uint16_t pc);
[[noreturn]] void bad_target(uint16_t addr, uint8_t bank);
