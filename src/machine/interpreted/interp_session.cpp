// Start, run, statistics and stop of the interpreted board, shared by its two machines.
#include "machine/interpreted/interp_session.h"

#include <cstring>
#include <type_traits>

#include "shell/platform.h"

namespace interp {

session g_session;

namespace {

void request_reset() { g_board.reset_request = true; }
void end_run() { g_board.live.quit = 1; }
void poke_ram(uint32_t address, uint8_t value) {
  if (address >= 0x4800 && address <= 0x5FFF) g_board.main_mem[address] = value;
}
const script_actions script_effects{request_reset, end_run, poke_ram};

}  // namespace

void clear_board(const board_variant& variant) {
  static_assert(std::is_trivially_copyable_v<board>);
  std::memset(static_cast<void*>(&g_board), 0, sizeof g_board);
  g_board.variant = &variant;
}

int start_board(const machine_config& config, const uint8_t* avg_prom, const uint8_t* mathbox_prom, bool widescreen) {
  session& s = g_session;
  board& b = g_board;
  s.config = config;
  s.widescreen_built = widescreen;
  cpu6809_init(b.main_cpu, 0, b.variant->main_reads, b.variant->main_writes);
  b.variant->direct_pages(b.main_cpu);
  cpu6809_init(b.sound_cpu, 1, sound_reads, sound_writes);
  sound_direct_pages(b.sound_cpu);
  if (board_start(b.dev, mathbox_prom, b.main_mem + 0x5000, config, s.script, s.names, script_effects, s.audio_open,
                  s.error, sizeof s.error) != 0)
    return 1;
  power_on(avg_prom);
  s.pace = pacing{};
  return 0;
}

void run(double now_ms) {
  session& s = g_session;
  board& b = g_board;
  if (s.script.events.empty()) {
    control_state c;
    plat_poll_input(c);
    devices_live_input(b.dev, c);
  }
  uint64_t target = 0;
  if (!pacing_target(s.pace, s.config.turbo != 0, now_ms, b.main_cycles, target)) return;
  if (const bool wide = plat_widescreen(); wide != s.widescreen_built) {
    vector_catch_up();  // the vector ROM changes under the generator
    b.variant->rebuild_widescreen(wide);
    s.widescreen_built = wide;
  }
  run_to(target);
  audio_mix_pending(b.dev.audio, b.dev.pokeys, b.dev.pokey_time, b.sound_cycles, b.dev.audio_out);
}

void fill_stats(machine_stats& out) {
  board& b = g_board;
  board_stats(b.seq, b.main_cycles, b.main_mem[phase_address], b.live, out);
}

void stop() {
  board& b = g_board;
  novram_store(b.dev.novram);
  plat_nvram_write(b.dev.novram.shadow, sizeof b.dev.novram.shadow);
  if (g_session.audio_open) plat_audio_close();
  g_session.audio_open = false;
}

void count_pass() {
  ++g_board.live.passes;
  if (g_session.script.events.empty()) return;
  sound_catch_up();  // an event may change what the sound CPU reads (the sound-test switch)
  apply_script(g_session.script, g_board.live.passes, script_effects);
}

}  // namespace interp
