// Analysis of a program: routine discovery (vectors, entries, tables, call and jump targets),
// the code of each routine, direct-page tracking, the unwind rule and the interprocedural
// flag-liveness analysis, run as the passes of analysis_passes.h. The results are plain data
// that the emitter turns into C++.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dp_values.h"
#include "program.h"

namespace recomp {

// Condition flags as CC bits (H N Z V C); I is always real and never part of the analysis.
inline constexpr uint8_t all_flags = m6809::fH | m6809::fNZVC;

// How control leaves one instruction.
enum class flow {
  next,           // falls through to the next instruction
  branch,         // conditional: target or next
  jump,           // unconditional to a known address (BRA, LBRA, JMP)
  call,           // JSR/BSR/LBSR to a known address, then next
  call_indirect,  // JSR through a register or memory, then next
  jump_indirect,  // JMP through a register or memory, TFR to PC
  ret,            // RTS, PULS/PULU with PC
  ret_unwind,     // LEAS 2,S followed by RTS: returns to the caller's caller
  rti,
  trap,  // SWI
  skip,  // BRN, LBRN: next
};

// Where a transfer to a known address goes.
struct target_ref {
  place to;
  bool internal = false;    // a label of this routine
  bool self_entry = false;  // this routine's own entry (goto the entry)
  bool both_banks = false;  // an address of the window reached from outside it with rows in both banks
};

struct node {
  insn in;
  flow kind = flow::next;
  target_ref target;  // branch/jump/call target
  bool noreturn_call = false;
  bool label = false;             // a branch target inside the routine
  bool check = false;             // a deadline check stands before it
  bool hook = false;              // frame_hook before it
  bool fused_leas = false;        // LEAS 2,S whose RTS follows (unwind)
  bool may_sync = false;          // an access that can reach the I/O window or a mask change
  int dp = dp_top;                // DP before the instruction (dp_entry resolved by entry_dp)
  bool pulls_unknown_dp = false;  // a pull into DP of a byte that is not known
  uint8_t reads = 0, writes = 0;  // flags
  uint8_t live_in = 0, live_out = 0;
  uint8_t must_out = 0;  // flags certainly written from the entry to after this instruction
};

struct routine {
  place entry;
  std::string label;
  bool listed_label = false;     // named by the description
  bool indirect_target = false;  // reachable by an indirect transfer (table, entry list)
  bool outside_entry = false;    // an `entry`: callers the generator does not see read all flags
  std::map<place, node> code;    // by address
  int entry_dp = dp_top;         // DP on entry (resolved)
  int exit_dp = dp_top;          // DP on return, dp_entry when unchanged
  bool may_unwind = false;
  uint8_t flags_out = 0;         // flags read after it returns (H included here)
  uint8_t live_entry = 0;        // flags read before being written, from the entry
  uint8_t must_set = all_flags;  // flags certainly written on every path to a return
  bool noreturn = false;
  place shares_code_with{0xFFFF, 0xFF};  // identical code: the row reuses that routine
};

struct analysis {
  std::map<place, routine> routines;
  place reset{}, irq{};
  bool have_irq = false;
  bool any_unwind = false;
  std::vector<std::string> warnings;
};

// Rounds over all routines that each fix-point loop may take before it is an error (a loop that
// has not settled would leave values that no path justifies). 0: a bound from the program's
// size that a well-formed analysis never reaches; tests set it low to see the error.
struct analysis_limits {
  int dp_rounds = 0;
  int must_set_rounds = 0;
  int liveness_rounds = 0;
};

// Runs every analysis. Returns false with a message naming the file, line, address or routine.
bool analyse(program& prog, analysis& out, std::string& error, const analysis_limits& limits = {});

}  // namespace recomp
