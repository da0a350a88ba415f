// The interpreted board's run loop: watchdog, the periodic IRQ, the vector generator, the main
// CPU's step and the sound CPU's catch-up with its speech ticks and RIOT timer; the resets.
#include <algorithm>
#include <cstring>

#include "machine/interpreted/interp_board.h"
#include "machine/interpreted/interp_session.h"

namespace interp {

board g_board;

namespace {

constexpr uint8_t flag_i = 0x10;  // CC bit 4: IRQ masked

void watchdog_kick() { g_board.seq.watchdog_last = g_board.main_cycles; }

void irq_acknowledge() {
  g_board.main_cpu.irq_pending = 0;
  g_board.seq.irq_pending = false;
}

void picture_handed(int lines) {
  ++g_board.live.pictures;
  g_board.live.vectors = static_cast<uint32_t>(lines);
  if (g_board.variant->passes_are_pictures) count_pass();
}

// Whether the next step of the main CPU executes an instruction (rather than idling in SYNC or
// CWAI or entering an interrupt). Only IRQ is ever raised on this board.
bool main_step_executes(const cpu6809& c) {
  const bool irq_taken = c.irq_pending && !(c.cc & flag_i);
  if (c.cwai_wait) return false;
  if (c.sync_wait && !c.irq_pending) return false;
  return !irq_taken;
}

// The per-pass point is an address of bank 0: 0x6000-0x7FFF counts only while bank 0 is shown.
bool in_bank0(uint16_t pc) { return pc < 0x6000 || pc >= 0x8000 || g_board.dev.bank_latch == 0; }

// SWI (0x3F), SWI2 (0x10 0x3F) and SWI3 (0x11 0x3F) at pc.
bool is_swi(uint16_t pc) {
  const uint8_t op = g_board.variant->peek_main(pc);
  if (op == 0x3F) return true;
  return (op == 0x10 || op == 0x11) && g_board.variant->peek_main(static_cast<uint16_t>(pc + 1)) == 0x3F;
}

// One main instruction step (or interrupt entry, or idle cycle). Counting: the per-pass point and
// SWI for the 1983 board (Counting), nothing for the sequel board.
template <bool Counting>
void main_instruction() {
  board& b = g_board;
  if (b.seq.irq_pending && !(b.main_cpu.cc & flag_i)) b.seq.irq_pending = false;  // taken by this step
  if constexpr (Counting) {
    const board_variant& v = *b.variant;
    const uint16_t pc = b.main_cpu.pc;
    const bool executes = main_step_executes(b.main_cpu);
    const bool frame_point = executes && !v.passes_are_pictures && pc == v.frame_address && in_bank0(pc);
    const int cycles = cpu6809_step(b.main_cpu);
    // SWI costs 19 cycles, SWI2 and SWI3 20: only such steps are looked at.
    if (executes && v.count_swi && cycles >= 19 && cycles <= 20 && is_swi(pc)) ++b.seq.swi;
    b.main_cycles += static_cast<uint64_t>(cycles);
    if (frame_point) count_pass();  // the sound CPU is brought up to the end of the instruction first
  } else {
    b.main_cycles += static_cast<uint64_t>(cpu6809_step(b.main_cpu));
  }
}

// Main steps until target: at each step the watchdog, then the IRQ timer, then a script reset or
// an instruction. Between the timed events (the next IRQ, the watchdog's limit) only instructions
// run, until a script asks for a reset.
template <bool Counting>
void run_main(uint64_t target) {
  board& b = g_board;
  while (b.main_cycles < target) {
    if (watchdog_check(b.seq, b.main_cycles)) machine_reset(reset_watchdog);
    if (irq_timer(b.seq, b.main_cycles)) b.main_cpu.irq_pending = 1;
    if (b.reset_request) {
      b.reset_request = false;
      machine_reset(reset_requested);
      continue;
    }
    // A watchdog kick only moves the limit later, so stopping at the limit seen now is safe.
    const uint64_t until = std::min({target, b.seq.next_irq, b.seq.watchdog_last + watchdog_limit_cycles + 1});
    do {
      main_instruction<Counting>();
    } while (b.main_cycles < until && !b.reset_request);
  }
}

}  // namespace

const board_actions actions{watchdog_kick, irq_acknowledge, sound_reset, picture_handed};

// The sound CPU runs until its count reaches the main CPU's: speech samples due up to its time,
// its RIOT timer and IRQ line, then one instruction. The loop calls this lazily (see
// interp_board.h), which leaves the sound board exactly where a catch-up after every main
// instruction would have: nothing the sound board does is seen by the main board but through
// the accesses that call this first.
void sound_catch_up() {
  board& b = g_board;
  const uint64_t until = b.main_cycles;
  while (b.sound_cycles < until) {
    speech_tick(b.dev, b.seq, b.sound_cycles);
    riot_timer_poll(b.dev.riot, b.sound_cycles);
    b.sound_cpu.irq_pending = riot_irq(b.dev.riot) ? 1 : 0;
    b.dev.sound_time = b.sound_cycles;
    b.sound_cycles += static_cast<uint64_t>(cpu6809_step(b.sound_cpu));
  }
}

void run_to(uint64_t target) {
  const board_variant& v = *g_board.variant;
  if (v.frame_address != 0 || v.count_swi) run_main<true>(target);
  else run_main<false>(target);
  sound_catch_up();
  vector_catch_up();
}

namespace {

// What only this engine does at a reset: the sound CPU runs up to it first, the board's own part
// (the variant's), both cores restart at once.
void restart_main() { cpu6809_reset(g_board.main_cpu); }
void restart_sound(uint64_t t) {
  g_board.sound_cycles = t;
  cpu6809_reset(g_board.sound_cpu);
}
void variant_reset() { g_board.variant->machine_reset(); }
const board_engine engine{sound_catch_up, variant_reset, restart_sound, restart_main};

}  // namespace

void machine_reset(reset_kind kind) { board_reset(g_board.dev, g_board.seq, engine, kind, g_board.main_cycles); }

void power_on(const uint8_t* avg_prom) {
  board& b = g_board;
  std::memset(b.main_mem, 0, 0x3000);
  std::memset(b.main_mem + 0x4800, 0, 0x1800);
  std::memset(b.sound_mem, 0, 0x4000);
  b.main_cycles = 0;
  b.sound_cycles = 0;
  board_power_on(b.dev, b.seq, engine, avg_prom, b.main_mem);
}

void sound_reset() { board_sound_reset(g_board.dev, g_board.seq, engine, g_board.main_cycles); }

}  // namespace interp
