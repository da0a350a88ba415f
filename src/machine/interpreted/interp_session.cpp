// Start, run, statistics and stop of the interpreted board, shared by its two machines.
#include "machine/interpreted/interp_session.h"

#include <cstring>
#include <type_traits>

#include "machine/interpreted/interp_run.h"
#include "shell/platform.h"

namespace interp {

// The flag ends run_main's inner loop, and the reset follows at the top of its outer loop, so a
// script event never resets the cores inside a step.
void request_reset(machine& m) { m.board.reset_request = true; }
// run_main does not look at quit, so the run call in progress still goes on to its target.
void end_run(machine& m) { m.board.live.quit = 1; }
void poke_ram(machine& m, uint32_t address, uint8_t value) {
  // Other addresses are dropped silently, 0x6000 for instance; vector RAM lies outside the range,
  // so the generator needs no catch-up here.
  if (address >= 0x4800 && address <= 0x5FFF) m.board.main_mem[address] = value;
}

void clear_board(machine& m, const board_variant& variant, const board_hooks& hooks) {
  static_assert(std::is_trivially_copyable_v<board>);
  std::memset(static_cast<void*>(&m.board), 0, sizeof m.board);
  m.variant = variant;
  m.hooks = hooks;
  // The region keeps the address of m for machine_of, so the record must stay where it is from
  // here on.
  m.main_reads[0] = {0x0000, 0xFFFF, variant.main_read, nullptr, nullptr, &m};
  m.main_reads[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
  m.main_writes[0] = {0x0000, 0xFFFF, nullptr, variant.main_write, nullptr, &m};
  m.main_writes[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
  fill_sound_bus(m);
}

int start_board(machine& m, const machine_config& config, const uint8_t* avg_prom, const uint8_t* mathbox_prom,
                bool widescreen) {
  session& s = m.session;
  board& b = m.board;
  s.config = config;
  s.input = nullptr;
  s.widescreen_built = widescreen;
  cpu6809_init(b.main_cpu, 0, m.main_reads, m.main_writes);
  m.variant.direct_pages(m);
  cpu6809_init(b.sound_cpu, 1, m.sound_reads, m.sound_writes);
  sound_direct_pages(m);
  if (board_start(b.dev, mathbox_prom, b.main_mem + 0x5000, config, s.script, s.names, m.hooks.script, s.audio_open,
                  s.error, sizeof s.error) != 0)
    return 1;
  // Clears only 0x0000-0x2FFF and 0x4800-0x5FFF of main memory, so the ROM images loaded earlier
  // survive.
  power_on(m, avg_prom);
  s.pace = pacing{};
  return 0;
}

void run(machine& m, double now_ms) {
  session& s = m.session;
  board& b = m.board;
  // With a script or an input source, live controls are not polled; count_pass feeds the source's
  // controls at exact passes instead.
  if (s.script.events.empty() && !s.input) {
    control_state c;
    plat_poll_input(c);
    devices_live_input(b.dev, c);
  }
  uint64_t target = 0;
  // Returning here loses no wide-screen change: the next call that gets a target still finds the
  // setting different.
  if (!pacing_target(s.pace, s.config.turbo != 0, now_ms, b.main_cycles, target)) return;
  if (const bool wide = plat_widescreen(); wide != s.widescreen_built) {
    vector_catch_up(m);  // the vector ROM changes under the generator
    m.variant.rebuild_widescreen(m, wide);
    s.widescreen_built = wide;
  }
  run_to(m, target);
  // run_to has just caught the sound CPU up, so sound_cycles covers the whole call.
  audio_mix_pending(b.dev.audio, b.dev.pokeys, b.dev.pokey_time, b.sound_cycles, b.dev.audio_out);
}

void fill_stats(machine& m, machine_stats& out) {
  board& b = m.board;
  board_stats(b.seq, b.main_cycles, b.main_mem[phase_address], b.live, out);
}

void stop(machine& m) {
  board& b = m.board;
  novram_store(b.dev.novram);
  plat_nvram_write(b.dev.novram.shadow, sizeof b.dev.novram.shadow);
  if (m.session.audio_open) plat_audio_close();
  // Keeps a second stop from closing the stream again.
  m.session.audio_open = false;
}

void count_pass(machine& m) {
  // Counted first, so the first pass after a start is number 1 for controls, checksums and script.
  ++m.board.live.passes;
  if (const pass_input* in = m.session.input) {
    const uint32_t pass = m.board.live.passes;
    sound_catch_up(m);  // the controls may change what the sound CPU reads (the sound-test switch)
    control_state c;
    in->controls(in->context, pass, c);
    devices_live_input(m.board.dev, c);
    if (pass % checksum_period == 0) in->checksum(in->context, pass, devices_pass_checksum(m.board.dev, m.board.main_mem));
  }
  if (m.session.script.events.empty()) return;
  sound_catch_up(m);  // an event may change what the sound CPU reads (the sound-test switch)
  apply_script(m.session.script, m.board.live.passes, m.hooks.script);
}

}  // namespace interp
