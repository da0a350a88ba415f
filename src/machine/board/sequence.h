// The 1983 board's sequencing, the same whichever engine runs its CPUs: power-on, the three
// resets, the IRQ timer, the watchdog, the speech tick, the sound reset, the start wiring and the
// statistics. An engine keeps a board_sequence beside the board's devices and supplies what only
// it can do (board_engine): bring the sound CPU up to now, restart a CPU at RESET.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/board_devices.h"
#include "machine/board/script.h"
#include "shell/machine_api.h"

enum reset_kind { reset_power_on = 0, reset_watchdog = 1, reset_requested = 2 };

// The board's timing and its counters, in main-CPU cycles (the speech tick in sound-CPU cycles).
struct board_sequence {
  uint64_t next_irq;       // cycle at which the IRQ timer next raises the line
  bool irq_pending;        // raised and neither taken nor acknowledged
  uint64_t watchdog_last;  // cycle of the last kick (a reset counts as one)
  uint64_t next_speech;    // sound-CPU cycle of the next 8 kHz speech sample
  uint32_t irqs, irqs_lost, watchdog_bites, sound_resets, swi;
  uint32_t reset_count[3];  // power-on, watchdog, requested
};

// What differs between the engines at a reset. Members may be null.
struct board_engine {
  void (*sound_catch_up)();           // runs the sound CPU up to the main CPU's time
  void (*board_reset)();              // the board's own part of every reset (its bank select)
  void (*restart_sound)(uint64_t t);  // the sound CPU starts again at RESET at cycle t
  void (*restart_main)();             // the main CPU starts again at RESET
};

// The start wiring, in the board's order: idle inputs, NOVRAM, RIOT ports, mathbox (its RAM
// window at mathbox_ram), DIP switches, NVRAM file, POKEYs and audio assembly, audio stream,
// script (with the pass-0 events applied). 0 on success; 1 with the message in error, the audio
// stream closed again. audio_open tells whether the stream opened.
int board_start(board_devices& d, const uint8_t* mathbox_prom, uint8_t* mathbox_ram, const machine_config& config,
                script_state& script, std::array<script_name, script_name_count>& names, const script_actions& actions,
                bool& audio_open, char* error, size_t error_size);

// Power-on at cycle 0: POKEYs and NOVRAM reset, the ADC holds pitch, the IRQ timer starts its
// first period, the mathbox's noise source stops, the vector generator starts afresh over
// vector_memory, then the power-on reset. The engine has set its clocks to 0 and cleared RAM.
void board_power_on(board_devices& d, board_sequence& s, const board_engine& e, const uint8_t* avg_prom,
                    const uint8_t* vector_memory);

// A reset of the given kind at main cycle now (counted unless power-on counts it itself): the
// sound CPU is brought up to now, the output and bank latches cleared, the mathbox reset, the IRQ
// line dropped, the sound board's devices reset and both CPUs restarted; the watchdog starts
// counting from now.
void board_reset(board_devices& d, board_sequence& s, const board_engine& e, reset_kind kind, uint64_t now);

// The main CPU's write to 0x46E0-0x46FF at cycle now: both latch flags cleared, the sound CPU
// restarted at now.
void board_sound_reset(board_devices& d, board_sequence& s, const board_engine& e, uint64_t now);

// Whether the watchdog bites at cycle now: more than watchdog_limit_cycles since the last kick.
// A bite is counted; the engine then resets the board (reset_watchdog).
inline bool watchdog_check(board_sequence& s, uint64_t now) {
  if (now - s.watchdog_last <= watchdog_limit_cycles) return false;
  ++s.watchdog_bites;
  return true;
}

// The IRQ timer up to cycle now: every period begun raises the line (a period begun while it is
// still raised is counted lost). True when the line was raised.
inline bool irq_timer(board_sequence& s, uint64_t now) {
  bool raised = false;
  while (now >= s.next_irq) {
    if (s.irq_pending) ++s.irqs_lost;
    ++s.irqs;
    s.next_irq += irq_period;
    s.irq_pending = true;
    raised = true;
  }
  return raised;
}

// The speech samples due up to sound-CPU cycle t, each into the audio assembly with the cycle at
// which its period began; the speech is then complete up to the period still running.
inline void speech_tick(board_devices& d, board_sequence& s, uint64_t t) {
  if (t < s.next_speech) return;
  do {
    int16_t sample = 0;
    speech_generate(d.speech, &sample, 1);
    audio_push_speech(d.audio, sample, s.next_speech - speech_period);
    s.next_speech += speech_period;
  } while (t >= s.next_speech);
  audio_speech_known(d.audio, s.next_speech - speech_period);
}

// The speech clock starts again at cycle t (a reset): the first sample of the new clock is due a
// period later, and none of the old clock's is still to come.
inline void speech_clock_restart(board_devices& d, board_sequence& s, uint64_t t) {
  s.next_speech = t + speech_period;
  audio_speech_known(d.audio, t);
}

// The statistics both engines count alike, into live and then out.
void board_stats(const board_sequence& s, uint64_t cycles, uint8_t phase, machine_stats& live, machine_stats& out);
