// Analog vector generator (AVG): a clocked state machine sequenced by a 256-byte state PROM that
// reads the display program in vector memory and records the beam's path as a vector_list.
//
// Time is the vector clock: 8 units per main-CPU cycle (12.096 MHz). Every state-machine step
// costs 8 units plus the cycles its handler returns.
//
// State PROM addressing: (halt latch ? 0x00 : 0x80) | (op << 4) | state. The low nibble of the
// PROM byte is the next state; when its bit 3 is set, handler (bits 0-2) runs on the byte at pc:
//   0 latch 0, 1 latch 1 (opcode byte), 2 latch 2, 3 latch 3, 4 strobe 0 (normalise / push),
//   5 strobe 1 (binary scale / stack pointer), 6 strobe 2 (STAT, SCAL, jumps), 7 strobe 3 (draw,
//   centre, halt).
#pragma once

#include <cstdint>

#include "machine/chips/vector/vector_list.h"

// The steps from one PROM position up to the next that can change the PROM row or the time: a
// latch 1 (the opcode), a strobe 3 (the halt flag and the beam time), an idle state leading to
// itself, or avg_chain_max steps. Which handlers run is fixed by the PROM alone, so such a run of
// steps needs no PROM look-up in between. Derived from the PROM at avg_init.
constexpr int avg_chain_max = 16;
constexpr uint8_t avg_chain_no_handler = 8;
struct avg_chain {
  uint8_t count;                   // steps; 0 = the position is an idle state leading to itself
  uint8_t end_state;               // PROM state after the last step
  uint8_t handler[avg_chain_max];  // handler of each step, or avg_chain_no_handler
};

struct avg_state {
  uint16_t pc;                   // byte address into vector memory (low 14 bits fetch)
  uint8_t sp;                    // subroutine stack pointer, 4 bits; the stack uses its low 2 bits
  uint16_t dvx, dvy;             // 13-bit two's-complement deltas; also jump target and STAT/SCAL operand
  uint8_t scale_select;          // bit 4 of the opcode byte: 1 SCAL, 0 STAT
  uint16_t timer;                // vector duration counter (normalisation and binary scale)
  uint16_t stack[4];             // return byte addresses
  uint8_t data;                  // byte last fetched
  uint8_t state;                 // bits 0-3 PROM state, bit 4 halt latch
  uint8_t int_latch;             // high nibble of the latch 3 byte: bits 3-1 Z brightness
  uint8_t scale;                 // linear scale, 0 full size .. 255 smallest
  uint8_t bin_scale;             // binary scale 0-7
  uint8_t intensity;             // brightness set by STAT
  uint8_t colour;                // colour set by STAT (bit 0 blue, 1 green, 2 red)
  uint8_t op;                    // current opcode 0-7
  uint8_t halt;                  // halt flag set by strobe 3
  int32_t x, y;                  // beam position, 16.16
  const uint8_t* prom;           // 256-byte state PROM (borrowed)
  const uint8_t* vector_memory;  // 16 KiB vector memory (borrowed)
  uint64_t clock;                // vector clock reached
  uint64_t halt_time;            // vector clock at which the halt becomes visible
  uint32_t done;                 // 1 = halted and halt time reached (the board's halted status)
  uint64_t go_time;              // vector clock of the last go; identifies the picture in the list
  vector_list list;
  avg_chain chains[256];  // by PROM address, for halt flag == halt latch; derived from prom

  // Picture hand-over memory: the go time of the picture handed over last.
  uint32_t handed_any;
  uint64_t handed_go_time;

  // Diagnostics; nothing in the machine depends on them.
  uint64_t steps;
  uint64_t dropped_points;
};

// Clears the state, binds the PROM and vector memory, centres the beam and leaves the generator
// halted (done 1).
void avg_init(avg_state& s, const uint8_t* prom, const uint8_t* vector_memory);

// The halted status seen at t: the halt becomes visible at halt_time.
inline void avg_update_done(avg_state& s, uint64_t t) {
  if (s.halt && !s.done && t >= s.halt_time) s.done = 1;
}

// The step loop of avg_run, for clock < t.
void avg_run_steps(avg_state& s, uint64_t t);

// Steps the state machine until clock >= t, then updates done. Nothing runs when clock >= t; the
// board calls this at nearly every access, mostly with nothing to do, so that case stays inline.
inline void avg_run(avg_state& s, uint64_t t) {
  if (s.clock < t) {
    avg_run_steps(s, t);
  } else {
    avg_update_done(s, t);
  }
}

// Go strobe: run to t, then restart the display program at pc 0 with an empty list. The state
// (and its halt latch) is kept, so the first step still sees the old halt latch.
void avg_go(avg_state& s, uint64_t t);

// Reset strobe: run to t, then halt at once; scale, binary scale and colour are cleared.
void avg_reset(avg_state& s, uint64_t t);

// Runs to t and returns done (1 = halted).
inline uint32_t avg_halted(avg_state& s, uint64_t t) {
  avg_run(s, t);
  return s.done;
}

// Picture hand-over, run at every go and reset write after avg_run: hands the list to the sink
// unless it is empty or the picture of this go was handed over already. Returns the number of
// strokes drawn, or -1 when nothing was handed over.
template <class Sink>
requires picture_drawer<std::remove_reference_t<Sink>>
int avg_hand_over_picture(avg_state& s, Sink&& sink) {
  if (s.list.count == 0 || (s.handed_any && s.handed_go_time == s.go_time)) return -1;
  s.handed_any = 1;
  s.handed_go_time = s.go_time;
  return vector_list_draw(s.list, sink);
}

int avg_hand_over_picture(avg_state& s, const picture_sink& sink);
