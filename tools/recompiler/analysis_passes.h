// The passes of the analysis and what they share (internal to the generator). They run in the
// order declared below; each reads what the earlier ones left in the analysis and adds its part.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "analysis.h"

namespace recomp {

struct pass_context {
  program& prog;
  analysis& out;
  std::string& error;
  analysis_limits limits;
  std::set<place> seeds;  // the places the vectors and the description name (set by discovery)

  // Keeps the first message and returns false.
  bool fail(const std::string& message);
  // The target of a direct transfer from `src` to `addr`. Inside the banked window it stays in
  // the source's bank; reached from outside, it is the bank that has a row there (`both`: both do).
  place resolve(place src, uint16_t addr, bool& both) const;
  // The transfer by falling through from `in`, an instruction of routine r.
  target_ref fall_through(const routine& r, const insn& in) const;
  // Runs a fix-point loop: `round` returns a routine whose value changed in it (null when none
  // did) and runs again until a round changes nothing. When that has not happened within the
  // limit (0: a bound from the routine count), the error names `what` and a routine still
  // changing, and the result is false.
  template <class Round>
  bool settle(const char* what, int limit, Round round) {
    const int allowed = rounds(limit);
    for (int i = 0; i < allowed; ++i) {
      const routine* changed = round();
      if (!changed) return true;
      if (i + 1 == allowed) return fail(not_settled(what, allowed, *changed));
    }
    return true;
  }
  int rounds(int limit) const;
  std::string not_settled(const char* what, int rounds, const routine& r) const;
};

// TFR/EXG register codes of the source (high nibble) and destination (low nibble).
inline int reg_src(const insn& in) { return in.post >> 4; }
inline int reg_dst(const insn& in) { return in.post & 15; }
inline constexpr int code_pc = 5, code_cc = 10;

// Seeds (vectors, entries, tables), every reachable instruction, the routines and their code
// with flow, labels, checks and hooks. Fails on code that has no translation.
bool discover_routines(pass_context& cx);
// DP before every instruction, the routines' DP on entry and on return; a direct-mode
// instruction whose DP is not known is an error.
bool track_direct_page(pass_context& cx);
// Instructions that can reach the I/O window or change the interrupt mask (they catch up first).
void mark_sync_points(pass_context& cx);
// Routines that can return to their caller's caller.
void mark_unwinding(pass_context& cx);
// Flags each instruction reads and writes, and those each routine writes on every path.
bool find_flags_written(pass_context& cx);
// Flags read after every instruction and after each routine returns (flags_out).
bool find_live_flags(pass_context& cx);

}  // namespace recomp
