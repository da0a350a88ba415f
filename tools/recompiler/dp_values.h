// The values the direct-page analysis follows through a routine: DP itself, A and B (the usual
// way to load DP is LDA #n / TFR A,DP), and every byte this routine pushed on each of the two
// stacks, in the 6809's push order, so that a pull into DP (or into A or B, later moved to DP)
// is either known exactly or known to be unknown.
#pragma once

#include <vector>

#include "program.h"

namespace recomp {

// Lattice values of DP, A, B and stacked bytes besides 0-255.
inline constexpr int dp_top = -2;      // no path reaches here (yet)
inline constexpr int dp_unknown = -1;  // different or unknown values
inline constexpr int dp_entry = 256;   // whatever DP the routine was entered with

// The bytes a routine pushed on one stack, the byte at the stack pointer last. Bytes below the
// tracked ones (the caller's) are unknown.
using byte_stack = std::vector<int>;

struct dp_values {
  int dp = dp_top;
  int a = dp_unknown, b = dp_unknown;
  byte_stack s, u;
  // The stack's address was copied elsewhere (TFR S,X, LEAX n,S, STS, PSHU S ...): a write
  // through any other pointer, or by a callee, may land in it.
  bool s_escaped = false, u_escaped = false;
  bool operator==(const dp_values&) const = default;
};

int meet_dp(int a, int b);
dp_values meet_values(const dp_values& x, const dp_values& y);

// The values after `in`, for every instruction but the effect of a callee (the caller applies
// the callee's DP on exit; the calls' own pushes and the callee's pops cancel out).
// `pulled_unknown_dp` is set when the instruction pulls a DP that is not known.
dp_values step_values(const insn& in, const dp_values& before, bool& pulled_unknown_dp);

// A call: the callee may write through an escaped stack address.
void forget_escaped_stacks(dp_values& v);

}  // namespace recomp
