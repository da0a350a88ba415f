// POKEY sound chip: the four tone channels, cycle by cycle, resampled to the host rate.
//
// One chip cycle is one sound-CPU cycle (1/1.512 MHz). Writes take effect between cycles; the
// board glue catches the chip up to the CPU's time before each write (pokey_catch_up). Output
// goes through a box-filter resampler and a DC-blocking filter into a 2048-sample ring that the
// audio assembly drains. The keyboard, pot, serial and interrupt parts of the chip have no
// consumer on either sound board; their registers are accepted and ignored.
#pragma once

#include <cstdint>

constexpr int pokey_ring_size = 2048;

// Channel indexes 0..3 stand for channels 1..4. Channels 0 and 2 are the low halves of the
// pairs 1+2 and 3+4.
struct pokey_state {
  uint8_t audf[4];                // AUDF1-4 frequency registers
  uint8_t audc[4];                // AUDC1-4: bits 7-5 distortion, bit 4 volume only, 3-0 volume
  uint8_t audctl;                 // AUDCTL
  uint8_t skctl;                  // SKCTL; bits 1-0 both zero = init mode
  bool running;                   // skctl & 3 != 0
  uint32_t base;                  // base clock divider: 28 (64 kHz) or 114 (15 kHz)
  uint32_t period[4];             // cycles per timer period (derived from AUDF/AUDCTL)
  uint32_t counter[4];            // cycles until the timer underflows
  uint32_t tick_count[4];         // base ticks per period, or ticks left while in init mode
  uint8_t reload_delay[4];        // reload countdown after an underflow (3 cycles)
  uint8_t out[4];                 // channel output flip-flops
  uint8_t hp[2];                  // high-pass flip-flops of channels 1 and 2 (1 after reset)
  uint8_t hp_delay[2];            // half cycles until the high-pass flip-flop latches
  uint32_t event_line;            // 20-bit delay line of timer events, 4 bits per cycle
  uint8_t stimer_delay;           // countdown after an STIMER write
  uint8_t p4, p5;                 // 4-bit and 5-bit polynomial counters
  uint8_t poly_a, poly_b;         // the two 8-bit stages of the 17-bit polynomial counter
  uint8_t poly_c;                 // its one-bit middle stage, kept as three bits (non-zero = set)
  bool hold;                      // polynomial counters held (latched from !running)
  bool nine_bit;                  // AUDCTL bit 7 latched on the last cycle
  bool nine_bit_prev;             // ... and on the cycle before
  uint8_t hist4, hist5, hist17;   // last eight output bits of p4, p5 and poly_a
  uint64_t poly_lag;              // cycles the polynomial counters (and hold, nine-bit latches and
                                  // histories) still owe; settled before anything reads or
                                  // changes them, and always 0 between calls
  uint64_t cycle;                 // cycles run so far
  uint64_t tick64_time;           // cycle of the next 28-cycle base tick (0 in init mode)
  uint64_t tick15_time;           // cycle of the next 114-cycle base tick (0 in init mode)
  int32_t level;                  // current output level (mixing table)
  uint32_t clock;                 // chip clock in Hz
  uint32_t rate;                  // output sample rate in Hz
  uint64_t res_pos;               // resampler position (units of rate per half cycle)
  int64_t res_acc;                // integral of level over the current sample
  int64_t dc_state;               // DC-blocking filter state (16.16)
  uint32_t dc_coef;               // DC filter coefficient, of 2^30
  uint32_t gain;                  // output gain (16.16)
  int16_t ring[pokey_ring_size];  // output samples
  uint32_t ring_read;             // index of the oldest sample
  uint32_t ring_count;            // samples held
  uint64_t bulk_cycles;           // cycles covered by bulk advances (a statistic, not chip state)
  uint64_t mask_key;              // the register values the two masks below were derived from
  uint8_t counting_mask;          // channels whose timers count (derived, not chip state)
  uint8_t free_mask;              // channels that may run free in bulk advances (derived)
  uint64_t ring_overruns;         // samples dropped from a full ring because the consumer was
                                  // late (a statistic; kept across resets)
};

// Zeroes the chip, stores clock and rate (0 becomes 1), sets the 20 Hz output filter at gain 1.0
// and resets.
void pokey_init(pokey_state& s, uint32_t clock, uint32_t rate);

// Power-on state: registers 0, base 28, counters at their periods, polynomials held, high-pass
// flip-flops 1, resampler, DC filter and ring cleared.
void pokey_reset(pokey_state& s);

// DC-blocking cutoff in Hz (not finite or <= 0: no filtering) and linear output gain (not
// finite or negative: 1.0; at most 4096). Clears the resampler, the DC state and the ring.
void pokey_set_output_filter(pokey_state& s, double cutoff_hz, double gain);

// Register write; reg is taken modulo 16, any value is accepted.
void pokey_write(pokey_state& s, int reg, uint8_t value);

// Runs `cycles` chip cycles, advancing several at once where nothing can change in between
// and over the underflows of channels whose timers run on their own.
void pokey_run(pokey_state& s, uint64_t cycles);

// Runs `cycles` chip cycles strictly one at a time: the reference pokey_run must match.
void pokey_run_stepwise(pokey_state& s, uint64_t cycles);

// Samples waiting in the ring. When the ring is full a new sample replaces the oldest, which
// counts in ring_overruns.
int pokey_samples_available(const pokey_state& s);

// Copies min(max, available) samples, oldest first, and removes them from the ring. A null
// destination or max <= 0 copies nothing. Returns the number copied.
int pokey_read_samples(pokey_state& s, int16_t* dst, int max);

// Board glue shared by both machines: brings `count` chips, which share the time `pokey_time`
// (sound-CPU cycles), up to `target`. A gap of more than one emulated second (1512000 cycles)
// is cut to that length; a target in the past does nothing.
void pokey_catch_up(pokey_state* chips, int count, uint64_t& pokey_time, uint64_t target);

// The output level curve M[0..412], indexed by the sum of the channel volumes (DAC values).
int32_t pokey_mix_level(int sum);
