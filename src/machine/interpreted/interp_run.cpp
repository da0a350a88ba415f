// The interpreted board's run loop: watchdog, the periodic IRQ, the vector generator, the main
// CPU's step and the sound CPU's catch-up with its speech ticks and RIOT timer; the resets.
#include "machine/interpreted/interp_run.h"

#include <algorithm>
#include <cstring>

#include "machine/interpreted/interp_session.h"

namespace interp {

namespace {

constexpr uint8_t flag_i = 0x10;  // CC bit 4: IRQ masked

// Whether the next step of the main CPU executes an instruction (rather than idling in SYNC or
// CWAI or entering an interrupt). Only IRQ is ever raised on this board.
bool main_step_executes(const cpu6809& c) {
  const bool irq_taken = c.irq_pending && !(c.cc & flag_i);
  if (c.cwai_wait) return false;
  if (c.sync_wait && !c.irq_pending) return false;
  return !irq_taken;
}

// The per-pass point is an address of bank 0: 0x6000-0x7FFF counts only while bank 0 is shown.
bool in_bank0(const board& b, uint16_t pc) { return pc < 0x6000 || pc >= 0x8000 || b.dev.bank_latch == 0; }

// SWI (0x3F), SWI2 (0x10 0x3F) and SWI3 (0x11 0x3F) at pc.
bool is_swi(machine& m, uint16_t pc) {
  const uint8_t op = m.variant.peek_main(m, pc);
  if (op == 0x3F) return true;
  return (op == 0x10 || op == 0x11) && m.variant.peek_main(m, static_cast<uint16_t>(pc + 1)) == 0x3F;
}

// What the 1983 board counts at each main step, read from the variant once per run call so the
// loop keeps it in registers: passes at the frame point, and SWI.
struct counting {
  bool frame_points;  // passes are counted at frame_address (not per picture)
  uint16_t frame_address;
  bool count_swi;
};

// One main instruction step (or interrupt entry, or idle cycle). Counting: the per-pass point and
// SWI for the 1983 board (Counting), nothing for the sequel board.
template <bool Counting>
void main_instruction(machine& m, const counting& k) {
  board& b = m.board;
  if (b.seq.irq_pending && !(b.main_cpu.cc & flag_i)) b.seq.irq_pending = false;  // taken by this step
  if constexpr (Counting) {
    const uint16_t pc = b.main_cpu.pc;
    const bool executes = cpu6809_quiet(b.main_cpu) || main_step_executes(b.main_cpu);
    if (pc == k.frame_address && k.frame_points && executes && in_bank0(b, pc)) {
      // The pass begins where the frame wait has ended, before the instruction there (the sound
      // CPU is brought up to it first); a reset the script asks for replaces the instruction.
      count_pass(m);
      if (b.reset_request) return;
    }
    const int cycles = cpu6809_step(b.main_cpu);
    // SWI costs 19 cycles, SWI2 and SWI3 20: only such steps are looked at.
    if (cycles >= 19 && cycles <= 20 && k.count_swi && executes && is_swi(m, pc)) ++b.seq.swi;
    b.main_cycles += static_cast<uint64_t>(cycles);
  } else {
    b.main_cycles += static_cast<uint64_t>(cpu6809_step(b.main_cpu));
  }
}

// Main steps until target: at each step the watchdog, then the IRQ timer, then a script reset or
// an instruction. Between the timed events (the next IRQ, the watchdog's limit) only instructions
// run, until a script asks for a reset.
template <bool Counting>
void run_main(machine& m, uint64_t target) {
  board& b = m.board;
  const counting k{!m.variant.passes_are_pictures, m.variant.frame_address, m.variant.count_swi};
  while (b.main_cycles < target) {
    if (watchdog_check(b.seq, b.main_cycles)) machine_reset(m, reset_watchdog);
    if (irq_timer(b.seq, b.main_cycles)) b.main_cpu.irq_pending = 1;
    if (b.reset_request) {
      b.reset_request = false;
      machine_reset(m, reset_requested);
      continue;
    }
    // A watchdog kick only moves the limit later, so stopping at the limit seen now is safe.
    const uint64_t until = std::min({target, b.seq.next_irq, b.seq.watchdog_last + watchdog_limit_cycles + 1});
    do {
      main_instruction<Counting>(m, k);
    } while (b.main_cycles < until && !b.reset_request);
  }
}

// The speech samples due at the sound CPU's time: one in speech_period cycles, out of line so the
// sound CPU's loop keeps its registers.
[[gnu::noinline]] void speech_due(board& b) { speech_tick(b.dev, b.seq, b.sound_cycles); }

}  // namespace

uint8_t main_io_read_sound_board(machine& m, uint16_t addr) {
  sound_catch_up(m);
  return io_window_read(m.board.dev, addr, m.board.main_cycles * 8);
}

void main_io_write_sound_board(machine& m, uint16_t addr, uint8_t value) {
  sound_catch_up(m);
  io_window_write(m.board.dev, m.hooks.actions, addr, value, m.board.main_cycles * 8);
}

void vector_ram_write(machine& m, uint32_t addr, uint8_t value) {
  vector_catch_up(m);
  m.board.main_mem[addr] = value;
}

void watchdog_kick(machine& m) { m.board.seq.watchdog_last = m.board.main_cycles; }

void irq_acknowledge(machine& m) {
  m.board.main_cpu.irq_pending = 0;
  m.board.seq.irq_pending = false;
}

void picture_handed(machine& m, int lines) {
  ++m.board.live.pictures;
  m.board.live.vectors = static_cast<uint32_t>(lines);
  if (m.variant.passes_are_pictures) count_pass(m);
}

bool sound_idle_skip = true;

namespace {

// What decides the sound CPU's next instructions besides its RAM: its registers, the waits and
// the interrupt latches.
struct sound_regs {
  uint16_t d, x, y, u, s, pc;
  uint8_t dp, cc, nmi_armed, waits;
  bool operator==(const sound_regs&) const = default;
};
sound_regs regs_of(const cpu6809& c) {
  return {c.d, c.x, c.y, c.u, c.s, c.pc, c.dp, c.cc, c.nmi_armed, static_cast<uint8_t>(c.sync_wait | c.cwai_wait)};
}

constexpr uint32_t sound_ram_first = 0x2000;  // the RAM the core reads and writes directly
constexpr uint32_t sound_ram_size = 0x800;
constexpr uint32_t no_head = 0x10000;
constexpr uint32_t probe_patience = 64;  // steps without coming back before another head is taken

// An idle loop of the sound program: the CPU comes back to a head with the same registers and
// RAM, without a bus handler call (I/O) or an interrupt in between. From such a state the CPU
// does the same again and again, each time in the same cycles, until something from outside
// changes: an interrupt (here only the RIOT timer's expiry can raise one during a catch-up; the
// latch flags change outside it) or the end of the catch-up. The speech chip runs beside it
// without the CPU looking (looking is I/O), so its samples can be made afterwards, up to the
// same cycle.
struct idle_probe {
  uint32_t head = no_head;
  uint32_t since = 0;        // steps since the head was taken or last reached
  sound_regs regs{};         // at the head, last time
  bool armed = false;        // RAM, handler calls and time were taken there too
  bool interrupted = false;  // an interrupt was entered since
  uint64_t start = 0;
  uint64_t bus_calls = 0;
  uint8_t ram[sound_ram_size];
};

// Whole iterations of a loop found idle, up to the next event: each of their steps starts before
// `end`, as each would have run. Then what the steps would have seen: the speech samples and the
// RIOT timer's wrap up to the start of the last step.
void skip_idle_iterations(board& b, uint64_t until, uint64_t length, uint64_t last_step) {
  uint64_t end = until;
  if (b.dev.riot.timer_state == 1) end = std::min(end, b.dev.riot.timer_target);
  const uint64_t now = b.sound_cycles;
  if (end <= now) return;
  const uint64_t k = (end - now) / length;
  if (k == 0) return;
  const uint64_t last = now + (k - 1) * length + last_step;
  b.sound_cycles = now + k * length;
  b.sound_idle_cycles += k * length;
  speech_tick(b.dev, b.seq, last);
  riot_timer_poll(b.dev.riot, last);
  b.dev.sound_time = last;
}

// The sound CPU has just reached p.head at b.sound_cycles; its step began at step_start.
void reach_head(board& b, idle_probe& p, uint64_t until, uint64_t step_start) {
  p.since = 0;
  const sound_regs r = regs_of(b.sound_cpu);
  const uint8_t* const ram = b.sound_mem + sound_ram_first;
  if (!(r == p.regs)) {
    p.regs = r;
    p.armed = false;
    return;
  }
  if (p.armed && !p.interrupted && p.bus_calls == b.sound_bus_calls && std::memcmp(p.ram, ram, sound_ram_size) == 0) {
    skip_idle_iterations(b, until, b.sound_cycles - p.start, step_start - p.start);
  } else {
    std::memcpy(p.ram, ram, sound_ram_size);
    p.bus_calls = b.sound_bus_calls;
    p.armed = true;
  }
  p.start = b.sound_cycles;
  p.interrupted = false;
}

}  // namespace

// The sound CPU runs until its count reaches the main CPU's: speech samples due up to its time,
// its RIOT timer and IRQ line, then one instruction; idle loops by whole iterations (see
// idle_probe). The loop calls this lazily (see interp_run.h), which leaves the sound board
// exactly where a catch-up after every main instruction would have: nothing the sound board does
// is seen by the main board but through the accesses that call this first. Never inlined: inside
// run_to its loop would share registers with the main CPU's loop and keep its bound on the stack.
[[gnu::noinline]] void sound_catch_up(machine& m) {
  board& b = m.board;
  const uint64_t until = b.main_cycles;
  idle_probe p;
  while (b.sound_cycles < until) {
    if (b.sound_cycles >= b.seq.next_speech) speech_due(b);
    riot_timer_poll(b.dev.riot, b.sound_cycles);
    cpu6809& c = b.sound_cpu;
    // Stored only when it changes: the core reads the latches with one wide load, which a byte
    // stored just before would stall.
    if (const uint8_t irq = riot_irq(b.dev.riot) ? 1 : 0; c.irq_pending != irq) c.irq_pending = irq;
    b.dev.sound_time = b.sound_cycles;
    p.interrupted |= (c.irq_pending && !(c.cc & flag_i)) || c.nmi_pending || c.firq_pending;
    const uint64_t step_start = b.sound_cycles;
    const uint16_t from = c.pc;
    b.sound_cycles += static_cast<uint64_t>(cpu6809_step(c));
    if (!sound_idle_skip) continue;
    const uint16_t to = c.pc;
    if (to == p.head) {
      reach_head(b, p, until, step_start);
    } else if (++p.since > probe_patience || p.head == no_head) {
      if (to < from) {  // a jump back: perhaps a loop's head
        p.head = to;
        p.since = 0;
        p.regs = regs_of(c);
        p.armed = false;
      }
    }
  }
}

void run_to(machine& m, uint64_t target) {
  const board_variant& v = m.variant;
  if (v.frame_address != 0 || v.count_swi) run_main<true>(m, target);
  else run_main<false>(m, target);
  sound_catch_up(m);
  vector_catch_up(m);
}

// What only this engine does at a reset: the sound CPU runs up to it first, the board's own part
// (the variant's), both cores restart at once.
void restart_main(machine& m) { cpu6809_reset(m.board.main_cpu); }
void restart_sound(machine& m, uint64_t t) {
  m.board.sound_cycles = t;
  cpu6809_reset(m.board.sound_cpu);
}
void variant_reset(machine& m) { m.variant.machine_reset(m); }

void machine_reset(machine& m, reset_kind kind) {
  board_reset(m.board.dev, m.board.seq, m.hooks.engine, kind, m.board.main_cycles);
}

void power_on(machine& m, const uint8_t* avg_prom) {
  board& b = m.board;
  std::memset(b.main_mem, 0, 0x3000);
  std::memset(b.main_mem + 0x4800, 0, 0x1800);
  std::memset(b.sound_mem, 0, 0x4000);
  b.main_cycles = 0;
  b.sound_cycles = 0;
  board_power_on(b.dev, b.seq, m.hooks.engine, avg_prom, b.main_mem);
}

void sound_reset(machine& m) { board_sound_reset(m.board.dev, m.board.seq, m.hooks.engine, m.board.main_cycles); }

}  // namespace interp
