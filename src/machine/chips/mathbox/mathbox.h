// Mathbox: the board's microcoded multiply-accumulate processor working on 16-bit big-endian words
// in a shared 4 KiB RAM, with its hardware divider and 23-bit random generator.
//
// Time is the vector clock (main-CPU cycles x 8). A started microprogram runs to completion inside
// the write that starts it; busy status then reports the time it would have taken
// (5 units per microinstruction, 33 more for a multiply).
#pragma once

#include <cstdint>

// Control bits of a microinstruction.
enum : uint8_t {
  mb_lda = 0x80,  // load a from the memory word
  mb_ldb = 0x40,  // load b from the memory word
  mb_mac = 0x20,  // acc += ((a - b) * m) << 2; then a and b keep only their sign
  mb_clr = 0x10,  // acc = 0
  mb_inc = 0x08,  // ma += 1 (after this step's address is formed)
  mb_hlt = 0x04,  // halt after this step
  mb_sta = 0x02,  // store acc >> 16 to the memory word
  mb_lac = 0x01,  // acc = m << 16
};

constexpr uint32_t mathbox_step_limit = 100000;  // a microprogram that never halts stops here

struct mathbox_state {
  uint32_t pc;           // microprogram address, 10 bits
  uint32_t ma;           // memory address register, 9 bits (word address >> 2)
  int16_t a, b;          // multiplier operands
  int32_t acc;           // accumulator; STA stores its high half
  uint64_t busy_until;   // vector clock at which the last microprogram finishes
  uint8_t ctrl[1024];    // control byte per microinstruction
  uint8_t addr[1024];    // 7-bit address field
  uint8_t direct[1024];  // 1 = direct word address, 0 = (ma << 2) | (addr & 3)
  uint8_t* ram;          // 2048 big-endian words (borrowed)
  uint16_t dvd_shift;    // divider working dividend
  uint16_t quotient;     // divider result, 1.14 fixed point
  uint16_t divisor;
  uint16_t dividend;
  uint32_t prng;       // 23-bit random shift register
  uint32_t prng_run;   // 1 while the generator runs
  uint64_t prng_time;  // vector clock up to which prng has been advanced

  // Diagnostics; nothing in the machine depends on them.
  uint64_t runs;
  uint64_t runaway_stops;
  uint64_t steps;        // microinstructions executed in total
  uint32_t largest_run;  // most steps of one run
  uint64_t divisions;
  uint64_t prng_reads;
};

// Zeroes the state, unpacks the 4096-byte PROM image (low nibbles of four 1 KiB PROMs) and binds
// the 4 KiB RAM.
void mathbox_init(mathbox_state& m, const uint8_t* prom_image, uint8_t* ram);

// Machine reset (watchdog included): pc, ma and busy_until become 0.
void mathbox_reset(mathbox_state& m);

// Register write, reg = address & 7: 0 start at value x 4, 1/2 ma bit 8 / bits 7-0,
// 4/5 divisor high / low (the low byte divides), 6/7 dividend high / low.
void mathbox_write(mathbox_state& m, unsigned reg, uint8_t value, uint64_t t);

// 1 while the last started microprogram is still running at t.
uint32_t mathbox_busy(const mathbox_state& m, uint64_t t);

uint8_t mathbox_quotient_high(const mathbox_state& m);
uint8_t mathbox_quotient_low(const mathbox_state& m);

// Advances the random generator to t and returns bits 15-8 of its register.
uint8_t mathbox_prng_read(mathbox_state& m, uint64_t t);

// Advances to t, then runs the generator while value bit 7 is set; clearing it stops and zeroes it.
void mathbox_prng_control(mathbox_state& m, uint8_t value, uint64_t t);
