// Run-call pacing of both machines: how far a run call takes the main CPU. Turbo runs one IRQ
// period (6144 cycles) per call; paced runs follow the wall clock at 1512 cycles per millisecond
// from an anchor set by the first call, and a machine more than 100 ms behind (a stall: a dragged
// window, a debugger) skips the lost time and runs 4 ms instead of racing to catch up.
#pragma once

#include <cstdint>

struct pacing {
  bool anchored = false;  // cleared at machine start, set by the first paced call
  double anchor_ms = 0;
  uint64_t anchor_cycles = 0;
};

// The main-CPU cycle count this run call runs to; false when the machine is not behind the wall
// clock (the call then does nothing).
inline bool pacing_target(pacing& p, bool turbo, double now_ms, uint64_t cycles, uint64_t& target) {
  if (turbo) {
    target = cycles + 6144;
    return true;
  }
  if (!p.anchored) {
    p.anchored = true;
    p.anchor_ms = now_ms;
    p.anchor_cycles = cycles;
  }
  double t = (now_ms - p.anchor_ms) * 1512.0 + static_cast<double>(p.anchor_cycles);
  if (t > static_cast<double>(cycles) + 151200.0) {
    p.anchor_ms = now_ms;
    p.anchor_cycles = cycles;
    t = static_cast<double>(cycles) + 6048.0;
  }
  if (t <= static_cast<double>(cycles)) return false;
  target = static_cast<uint64_t>(t);
  return true;
}
