// The 1983 board's sequencing, written once for both engines.
#include "machine/board/sequence.h"

#include <cstring>

#include "shell/platform.h"

int board_start(board_devices& d, const uint8_t* mathbox_prom, uint8_t* mathbox_ram, const machine_config& config,
                script_state& script, std::array<script_name, script_name_count>& names, const script_actions& actions,
                bool& audio_open, char* error, size_t error_size) {
  devices_init_inputs(d);
  novram_init(d.novram);
  sound_ports_install(d);
  mathbox_init(d.mathbox, mathbox_prom, mathbox_ram);
  devices_connect_platform(d, config.pokey_volume, config.speech_volume, config.nvram);
  audio_open = plat_audio_open(44100) == 0;
  script = script_state{};
  names = devices_script_names(d);
  // A script that cannot be loaded is the only failure that ends the start; an audio stream that
  // does not open just leaves audio_open false. The stream is closed here, so the caller has none
  // left to close.
  if (config.script && load_script(config.script, names.data(), names.size(), script, error, error_size) != 0) {
    if (audio_open) plat_audio_close();
    audio_open = false;
    return 1;
  }
  apply_script(script, 0, actions);
  return 0;
}

void board_power_on(board_devices& d, board_sequence& s, const board_engine& e, const uint8_t* avg_prom,
                    const uint8_t* vector_memory) {
  for (pokey_state& p : d.pokeys) pokey_reset(p);
  novram_reset(d.novram);
  d.adc = d.pitch;
  d.sound_time = 0;
  d.pokey_time = 0;  // the POKEYs start afresh at cycle 0 with their reset
  // Power-on alone sets the timer's phase: board_reset drops a raised line but leaves next_irq as
  // it is, so the other resets do not shift the period.
  s.next_irq = irq_period;
  // Time 0 also rewinds prng_time, which may still hold a later time from an earlier run; the
  // generator advances only when asked for a time beyond it.
  mathbox_prng_control(d.mathbox, 0, 0);
  avg_init(d.avg, avg_prom, vector_memory);
  ++s.reset_count[reset_power_on];
  board_reset(d, s, e, reset_power_on, 0);
}

void board_reset(board_devices& d, board_sequence& s, const board_engine& e, reset_kind kind, uint64_t now) {
  // This has to come first: cycles the sound CPU still owes belong before the reset and must run
  // with the old latches, before sound_time jumps to now.
  if (e.sound_catch_up) e.sound_catch_up();
  if (kind != reset_power_on) ++s.reset_count[kind];
  std::memset(d.output_latch, 0, sizeof d.output_latch);
  d.bank_latch = 0;
  if (e.board_reset) e.board_reset();
  mathbox_reset(d.mathbox);
  s.irq_pending = false;
  d.sound_time = now;
  speech_clock_restart(d, s, now);
  sound_devices_reset(d, now);
  if (e.restart_main) e.restart_main();
  e.restart_sound(now);
  s.watchdog_last = now;
}

void board_sound_reset(board_devices& d, board_sequence& s, const board_engine& e, uint64_t now) {
  if (e.sound_catch_up) e.sound_catch_up();
  riot_set_port_a_inputs(d.riot, 0x00, 0xC0);
  ++s.sound_resets;
  d.sound_time = now;
  speech_clock_restart(d, s, now);
  e.restart_sound(now);
}

void board_stats(const board_sequence& s, uint64_t cycles, uint8_t phase, machine_stats& live, machine_stats& out) {
  live.cycles = cycles;
  live.irqs = s.irqs;
  live.irqs_lost = s.irqs_lost;
  live.watchdog_bites = s.watchdog_bites;
  live.sound_resets = s.sound_resets;
  // Power-on is left out: one power-on, two watchdog resets and one requested reset give 3.
  live.resets = s.reset_count[reset_watchdog] + s.reset_count[reset_requested];
  live.swi = s.swi;
  live.phase = phase;
  out = live;
}
