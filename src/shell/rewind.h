// Rewind: the machine's recent history as save states taken every few passes, the newest whole
// and each older one as its difference from the one after it (XOR, deflated), in a buffer bounded
// in bytes and in seconds; stepping back loads them one after the other, newest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "shell/machine_api.h"

constexpr uint32_t rewind_interval = 2;                    // passes between states
constexpr uint64_t rewind_history_cycles = 30ull * 1512000;  // the longest history: 30 s

struct rewind_buffer {
  size_t limit = 64u << 20;  // bytes of history kept (the differences; the newest state besides)
  std::vector<uint8_t> newest;
  uint32_t newest_pass = 0;
  uint64_t newest_cycles = 0;
  bool have = false;
  struct step {
    uint32_t pass;               // the pass of the state this step brings back
    uint64_t cycles;             // and its main-CPU cycle count
    uint32_t size;               // that state's length
    std::vector<uint8_t> delta;  // deflated XOR of it and the state after it
  };
  std::deque<step> older;  // back(): the state just before newest
  size_t bytes = 0;        // of all deltas

  // Measurements: states taken and the time it took, for the benchmark and the log.
  uint64_t captures = 0;
};

// After a run call that left the machine at `now`: takes the machine's state when rewind_interval passes have
// gone by since the last one (a machine that went back, by a state load, starts the history
// afresh). Drops the oldest steps beyond the limits.
void rewind_capture(rewind_buffer& r, const machine_api& m, const machine_stats& now);

// One step back: the state before the newest goes into the machine and becomes the newest.
// False when there is none (the history is used up) or the machine refused it.
bool rewind_step(rewind_buffer& r, const machine_api& m);

// Emulated seconds of history held.
double rewind_history_seconds(const rewind_buffer& r);
