// The analysis as a sequence of passes (analysis_passes.h), and what the passes share.
#include "analysis.h"

#include "analysis_passes.h"

namespace recomp {

bool pass_context::fail(const std::string& message) {
  if (error.empty()) error = message;
  return false;
}

place pass_context::resolve(place src, uint16_t addr, bool& both) const {
  both = false;
  place p = prog.normalise({addr, 0});
  if (!prog.banked_window(p.address)) return p;
  if (prog.banked_window(src.address)) return place{p.address, src.bank};
  const bool has0 = seeds.count({p.address, 0}) > 0, has1 = seeds.count({p.address, 1}) > 0;
  if (has1 && !has0) return place{p.address, 1};
  both = has0 && has1;
  return p;
}

target_ref pass_context::fall_through(const routine& r, const insn& in) const {
  bool both = false;
  target_ref f;
  f.to = resolve(in.at, in.next(), both);
  f.both_banks = both;
  f.self_entry = f.to == r.entry;
  f.internal = !f.self_entry && !out.routines.count(f.to);
  return f;
}

// Every round of a fix-point loop but the last changes a routine's value, and each value only
// moves one way through a few levels (DP: unset, one page, unknown; flag sets: five bits), so a
// well-formed analysis settles within a small multiple of the routine count.
int pass_context::rounds(int limit) const { return limit ? limit : 16 + 12 * static_cast<int>(out.routines.size()); }

std::string pass_context::not_settled(const char* what, int rounds, const routine& r) const {
  return "the " + std::string(what) + " analysis did not settle in " + std::to_string(rounds) + " rounds (routine " +
         r.label + " at " + place_name(r.entry) + " still changing)";
}

bool analyse(program& prog, analysis& out, std::string& error, const analysis_limits& limits) {
  error.clear();
  out = analysis{};
  pass_context cx{prog, out, error, limits, {}};
  if (!discover_routines(cx)) return false;
  if (!track_direct_page(cx)) return false;
  mark_sync_points(cx);
  mark_unwinding(cx);
  return find_flags_written(cx) && find_live_flags(cx);
}

}  // namespace recomp
