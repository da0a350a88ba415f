// The direct page: DP before every instruction, followed as a constant through loads, pulls
// (dp_values.h) and calls, to a fixed point over all routines; the DP a routine is entered with
// comes from its callers, the description, or the default for entries reached from outside.
#include <deque>
#include <map>

#include "analysis_passes.h"

namespace recomp {

using m6809::mode;

// Works out a constant DP for each reachable instruction by repeating two steps until no routine
// changes. The first walks each routine with a worklist, using the other routines' latest exit
// values and collecting the DP passed at every transfer out of it. The second turns those
// collected values into entry values. Inside a routine the caller's DP stays symbolic as dp_entry,
// so an exit value can say "unchanged" whatever the caller had. Only after settling are the
// symbols replaced by numbers and direct-mode instructions checked.
bool track_direct_page(pass_context& cx) {
  program& prog = cx.prog;
  const description& d = *prog.desc;
  analysis& out = cx.out;
  std::map<place, int> declared_dp;
  // Keys are normalised places so they match the routine map; a later declaration for the same
  // place replaces an earlier one.
  for (const dp_decl& x : d.dps) declared_dp[prog.normalise(x.at)] = x.value;
  const bool settled = cx.settle("direct-page", cx.limits.dp_rounds, [&]() -> const routine* {
    std::map<place, int> incoming;  // meet of DP at call and jump sites
    const routine* changed = nullptr;
    for (auto& [entry, r] : out.routines) {
      std::map<place, dp_values> in_state;
      dp_values start;
      start.dp = dp_entry;
      in_state[entry] = start;
      std::deque<place> todo{entry};
      int exit = dp_top;
      // Values crossing into another routine must be concrete: with entry_dp 0xA0, a call made
      // while DP is still dp_entry records 0xA0 for the callee.
      auto resolve_dp = [&](int v) { return v == dp_entry ? r.entry_dp : v; };
      auto to_succ = [&](place s, const dp_values& st) {
        auto it = in_state.find(s);
        dp_values merged = it == in_state.end() ? st : meet_values(it->second, st);
        // A first arrival is queued even if it carries nothing useful; after that a place is
        // queued again only when the merge changes its state, which is what ends the loop.
        if (it == in_state.end() || !(merged == it->second)) {
          in_state[s] = merged;
          todo.push_back(s);
        }
      };
      auto note_incoming = [&](place t, int v) {
        auto [it, fresh] = incoming.emplace(t, v);
        if (!fresh) it->second = meet_dp(it->second, v);
      };
      while (!todo.empty()) {
        const place p = todo.front();
        todo.pop_front();
        node& n = r.code.at(p);
        const dp_values st = in_state.at(p);
        // Overwritten on each visit, so the last visit of the last round leaves the merged value.
        n.dp = st.dp;
        const insn& in = n.in;
        const dp_values o = step_values(in, st, n.pulls_unknown_dp);
        auto callee_exit = [&](const target_ref& t, int before) {
          const routine& c = out.routines.at(t.to);
          int e = c.exit_dp;
          if (t.both_banks) e = meet_dp(e, out.routines.at({t.to.address, 1}).exit_dp);
          // dp_entry means the callee keeps DP, so the caller's own value survives; dp_top means
          // no exit has been found yet, and the same value serves until a later round.
          if (e == dp_top || e == dp_entry) return before;
          return e;
        };
        auto leave = [&](const target_ref& t, const dp_values& v) {
          if (t.internal) to_succ(t.to, v);
          else if (t.self_entry) to_succ(entry, v);
          else {
            // Leaving for another routine is a tail transfer: this DP reaches the target's entry,
            // and the target's exit becomes one of this routine's exits.
            note_incoming(t.to, resolve_dp(v.dp));
            if (t.both_banks) note_incoming({t.to.address, 1}, resolve_dp(v.dp));
            const int e = callee_exit(t, v.dp);
            if (out.routines.at(t.to).exit_dp != dp_top) exit = meet_dp(exit, e);
          }
        };
        auto fall = [&]() { return cx.fall_through(r, in); };
        switch (n.kind) {
          case flow::next:
          case flow::skip:
          case flow::branch:
          case flow::jump: {
            if (n.kind == flow::branch || n.kind == flow::jump) leave(n.target, o);
            if (n.kind != flow::jump) leave(fall(), o);
            break;
          }
          case flow::call: {
            note_incoming(n.target.to, resolve_dp(o.dp));
            if (n.target.both_banks) note_incoming({n.target.to.address, 1}, resolve_dp(o.dp));
            const routine& c = out.routines.at(n.target.to);
            dp_values after = o;
            after.dp = callee_exit(n.target, o.dp);
            // The callee may leave anything in A and B, so no constant from before the call may
            // later be taken for DP.
            after.a = after.b = dp_unknown;
            forget_escaped_stacks(after);
            // A callee that can return past this routine makes the call a possible exit here too.
            if (c.may_unwind) exit = meet_dp(exit, after.dp);
            if (!n.noreturn_call) leave(fall(), after);
            break;
          }
          case flow::call_indirect: {
            dp_values after = o;  // indirect callees are assumed to keep DP
            after.a = after.b = dp_unknown;
            forget_escaped_stacks(after);
            if (!n.noreturn_call) leave(fall(), after);
            break;
          }
          case flow::ret:
          case flow::ret_unwind: exit = meet_dp(exit, o.dp); break;
          default: break;
        }
      }
      if (exit != r.exit_dp) {
        r.exit_dp = exit;
        changed = &r;
      }
    }
    for (auto& [entry, r] : out.routines) {
      int v;
      auto dec = declared_dp.find(entry);
      // A declaration wins outright; DP seen at call sites is not merged into it.
      if (dec != declared_dp.end()) v = dec->second;
      else {
        v = dp_top;
        auto inc = incoming.find(entry);
        if (inc != incoming.end()) v = inc->second;
        // The 6809 clears DP at reset, so zero is met with whatever other callers pass.
        if (entry == out.reset) v = meet_dp(v, 0);
        if (r.indirect_target || (out.have_irq && entry == out.irq))
          v = meet_dp(v, d.default_dp >= 0 ? d.default_dp : dp_unknown);
        if (v == dp_top) v = d.default_dp >= 0 ? d.default_dp : dp_unknown;
      }
      if (v != r.entry_dp) {
        r.entry_dp = v;
        changed = &r;
      }
    }
    return changed;
  });
  if (!settled) return false;
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      if (n.dp == dp_entry) n.dp = r.entry_dp;
      // Values outside a byte are markers, and they matter only where the instruction actually
      // uses DP.
      if (n.in.mode() == mode::direct && (n.dp < 0 || n.dp > 255)) {
        std::string why = "give its DP with a 'dp' line";
        for (const auto& [q, m] : r.code)
          if (m.pulls_unknown_dp) {
            why = "the DP pulled at " + place_name(q) + " is not a byte known to be on the stack";
            break;
          }
        return cx.fail(place_name(p) + ": " + n.in.text + ": the direct page is not known here (routine " + r.label +
                       " at " + place_name(entry) + "); " + why);
      }
    }
  }
  return true;
}

}  // namespace recomp
