// The save-state field lists of the 1983 board's records: the 6809 core, each chip, the board's
// devices, its sequencing and counters. Each list names the fields that make up the running
// state; what a machine binds at start and never changes (region lists, page indexes, PROM
// tables, borrowed memory, callbacks, the audio sink, mix volumes from the settings) is left out,
// so a record read back keeps its own. Scratch blocks that are filled before every use
// (the audio assembly's mixing blocks) are left out too.
#pragma once

#include "base/state_stream.h"
#include "machine/board/board_devices.h"
#include "machine/board/sequence.h"
#include "machine/cpu6809/cpu6809.h"
#include "shell/machine_api.h"

// The records below are saved field by field. A record whose size changes has gained or lost a
// field: add it to (or take it from) its list here, bump the layout of the state files that carry
// it, and then the size.
static_assert(sizeof(cpu6809) == 8256, "cpu6809 changed: update its state_fields");
static_assert(sizeof(vector_list) == 196612, "vector_list changed: update its state_fields");
static_assert(sizeof(avg_state) == 201336, "avg_state changed: update its state_fields");
static_assert(sizeof(mathbox_state) == 3176, "mathbox_state changed: update its state_fields");
static_assert(sizeof(novram_state) == 544, "novram_state changed: update its state_fields");
static_assert(sizeof(riot_state) == 64, "riot_state changed: update its state_fields");
static_assert(sizeof(pokey_state) == 4312, "pokey_state changed: update its state_fields");
static_assert(sizeof(speech_state) == 316, "speech_state changed: update its state_fields");
static_assert(sizeof(machine_audio) == 184416, "machine_audio changed: update its state_fields");
static_assert(sizeof(board_devices) == 407168, "board_devices changed: update its state_fields");
static_assert(sizeof(board_sequence) == 64, "board_sequence changed: update its state_fields");
static_assert(sizeof(machine_stats) == 56, "machine_stats changed: update its state_fields");

template <class Io>
void state_fields(Io& io, cpu6809& c) {
  io(c.d), io(c.x), io(c.y), io(c.u), io(c.s), io(c.pc), io(c.op_pc), io(c.dp), io(c.cc);
  io(c.nmi_pending), io(c.irq_pending), io(c.firq_pending), io(c.nmi_armed), io(c.sync_wait), io(c.cwai_wait);
}

template <class Io>
void state_fields(Io& io, vector_list& l) {
  io(l.count);
  if constexpr (Io::reading) {
    if (l.count > vector_list_capacity) {
      io.failed = true;
      return;
    }
  }
  for (uint32_t i = 0; i < l.count; ++i) {
    vector_point& p = l.points[i];
    io(p.x), io(p.y), io(p.colour), io(p.intensity);
  }
}

// The step chains are derived from the PROM at avg_init: a record read back keeps its own.
template <class Io>
void state_fields(Io& io, avg_state& s) {
  io(s.pc), io(s.sp), io(s.dvx), io(s.dvy), io(s.scale_select), io(s.timer), io(s.stack), io(s.data), io(s.state);
  io(s.int_latch), io(s.scale), io(s.bin_scale), io(s.intensity), io(s.colour), io(s.op), io(s.halt);
  io(s.x), io(s.y), io(s.clock), io(s.halt_time), io(s.done), io(s.go_time);
  state_fields(io, s.list);
  io(s.handed_any), io(s.handed_go_time), io(s.steps), io(s.dropped_points);
}

template <class Io>
void state_fields(Io& io, mathbox_state& m) {
  io(m.pc), io(m.ma), io(m.a), io(m.b), io(m.acc), io(m.busy_until);
  io(m.dvd_shift), io(m.quotient), io(m.divisor), io(m.dividend), io(m.prng), io(m.prng_run), io(m.prng_time);
  io(m.runs), io(m.runaway_stops), io(m.steps), io(m.largest_run), io(m.divisions), io(m.prng_reads);
}

template <class Io>
void state_fields(Io& io, novram_state& n) {
  io(n.cells), io(n.shadow), io(n.recall_level), io(n.writes), io(n.stores), io(n.recalls);
}

template <class Io>
void state_fields(Io& io, riot_state& r) {
  io(r.in_a), io(r.or_a), io(r.ddr_a), io(r.in_b), io(r.or_b), io(r.ddr_b), io(r.flags), io(r.enables);
  io(r.edge_positive), io(r.pa7_last), io(r.shift), io(r.timer_state), io(r.timer_target);
}

template <class Io>
void state_fields(Io& io, pokey_state& s) {
  io(s.audf), io(s.audc), io(s.audctl), io(s.skctl), io(s.running), io(s.base), io(s.period), io(s.counter);
  io(s.tick_count), io(s.reload_delay), io(s.out), io(s.hp), io(s.hp_delay), io(s.event_line), io(s.stimer_delay);
  io(s.p4), io(s.p5), io(s.poly_a), io(s.poly_b), io(s.poly_c), io(s.hold), io(s.nine_bit), io(s.nine_bit_prev);
  io(s.hist4), io(s.hist5), io(s.hist17), io(s.poly_lag), io(s.cycle), io(s.tick64_time), io(s.tick15_time);
  io(s.level), io(s.clock), io(s.rate), io(s.res_pos), io(s.res_acc), io(s.dc_state), io(s.dc_coef), io(s.gain);
  io(s.ring), io(s.ring_read), io(s.ring_count), io(s.bulk_cycles), io(s.mask_key), io(s.counting_mask);
  io(s.free_mask), io(s.ring_overruns);
  if constexpr (Io::reading) {
    if (s.ring_read >= pokey_ring_size || s.ring_count > pokey_ring_size) io.failed = true;
  }
}

template <class Io>
void state_fields(Io& io, speech_state& s) {
  io(s.fifo), io(s.fifo_read), io(s.fifo_write), io(s.fifo_count), io(s.fifo_bit), io(s.external_mode);
  io(s.speaking), io(s.low_flag), io(s.empty_flag), io(s.irq_flag);
  io(s.prev_energy), io(s.prev_pitch), io(s.prev_k), io(s.next_energy), io(s.next_pitch), io(s.next_k);
  io(s.cur_energy), io(s.cur_pitch), io(s.cur_k), io(s.goal_energy), io(s.goal_pitch), io(s.goal_k);
  io(s.interp_step), io(s.frame_sample), io(s.pitch_phase), io(s.lat_u), io(s.lat_x), io(s.noise);
  if constexpr (Io::reading) {
    const auto in_fifo = [](int v) { return v >= 0 && v < 16; };
    if (!in_fifo(s.fifo_read) || !in_fifo(s.fifo_write) || s.fifo_count < 0 || s.fifo_count > 16 ||
        s.fifo_bit < 0 || s.fifo_bit > 7)
      io.failed = true;
  }
}

template <class Io>
void state_fields(Io& io, machine_audio& m) {
  io(m.speech_ring), io(m.speech_begin), io(m.speech_count), io(m.speech_next), io(m.speech_known);
  io(m.speech_hold), io(m.mixed_count), io(m.pokey_skipped);
  io(m.pokey_overruns), io(m.overruns_reported);
}

template <class Io>
void state_fields(Io& io, board_devices& d) {
  io(d.in0), io(d.in1), io(d.dsw0), io(d.dsw1), io(d.pitch), io(d.yaw), io(d.sndtest), io(d.adc);
  io(d.output_latch), io(d.bank_latch), io(d.main_to_sound), io(d.sound_to_main), io(d.speech_status);
  io(d.port_a_last), io(d.sound_time), io(d.pokey_time);
  state_fields(io, d.avg);
  state_fields(io, d.mathbox);
  state_fields(io, d.novram);
  state_fields(io, d.riot);
  for (pokey_state& p : d.pokeys) state_fields(io, p);
  state_fields(io, d.speech);
  state_fields(io, d.audio);
}

template <class Io>
void state_fields(Io& io, board_sequence& s) {
  io(s.next_irq), io(s.irq_pending), io(s.watchdog_last), io(s.next_speech);
  io(s.irqs), io(s.irqs_lost), io(s.watchdog_bites), io(s.sound_resets), io(s.swi), io(s.reset_count);
}

template <class Io>
void state_fields(Io& io, machine_stats& s) {
  io(s.cycles), io(s.passes), io(s.pictures), io(s.irqs), io(s.irqs_lost), io(s.resets), io(s.watchdog_bites);
  io(s.sound_resets), io(s.swi), io(s.phase), io(s.vectors), io(s.quit);
}
