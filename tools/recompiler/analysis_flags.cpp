// Flag liveness across routines: what each instruction reads and writes, the flags a routine
// certainly writes on every path to its return (a call of it hides earlier writes of those),
// and, backwards to a fixed point, the flags read after every instruction and after each
// routine returns (flags_out).
#include <map>

#include "analysis_passes.h"

namespace recomp {

namespace {

using m6809::kind;

bool has_fall(const node& n) {
  return n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip ||
         ((n.kind == flow::call || n.kind == flow::call_indirect) && !n.noreturn_call);
}

}  // namespace

bool find_flags_written(pass_context& cx) {
  const description& d = *cx.prog.desc;
  analysis& out = cx.out;
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      const m6809::flag_use u = m6809::flags_for_postbyte(*n.in.row, n.in.post);
      n.reads = u.read & all_flags;
      n.writes = u.written & all_flags;
      if (n.in.what() == kind::daa) n.writes = m6809::fN | m6809::fZ | m6809::fC;  // the runtime's daa keeps V
      // SWI ends in the halt, which pushes nothing: no flag is read there (unless every sync point
      // counts as reading them all, for comparisons with the interpreter).
      if (n.in.what() == kind::swi) n.reads = d.exact_flags ? all_flags : 0;
      if (d.exact_flags && (n.may_sync || n.check || n.hook)) n.reads = all_flags;
    }
  }
  // Flags certainly written on every path from the entry to a return.
  for (auto& [e, r] : out.routines) r.must_set = all_flags;
  const bool settled = cx.settle("flags-written", cx.limits.must_set_rounds, [&]() -> const routine* {
    const routine* changed = nullptr;
    for (auto& [entry, r] : out.routines) {
      std::map<place, uint8_t> must_in;
      for (auto& [p, n] : r.code) must_in[p] = all_flags;
      must_in[entry] = 0;
      uint8_t at_return = all_flags;
      bool returns = false;
      for (bool again = true; again;) {
        again = false;
        for (auto& [p, n] : r.code) {
          uint8_t o = must_in[p] | n.writes;
          auto callee_must = [&](const target_ref& t) {
            uint8_t m = out.routines.at(t.to).must_set;
            if (t.both_banks) m &= out.routines.at({t.to.address, 1}).must_set;
            return m;
          };
          if (n.kind == flow::call) {
            const uint8_t cm = callee_must(n.target);
            if (out.routines.at(n.target.to).may_unwind) {
              at_return &= o | cm;
              returns = true;
            }
            o |= cm;
          }
          if (n.kind == flow::call_indirect && out.any_unwind) {
            at_return &= o;
            returns = true;
          }
          n.must_out = o;
          auto flow_to = [&](const target_ref& t) {
            if (t.internal || t.self_entry) {
              const place s = t.self_entry ? entry : t.to;
              if (s == entry) return;  // the entry starts with nothing written
              const uint8_t v = must_in[s] & o;
              if (v != must_in[s]) {
                must_in[s] = v;
                again = true;
              }
            } else {
              at_return &= o | callee_must(t);
              returns = true;
            }
          };
          if (n.kind == flow::branch || n.kind == flow::jump) flow_to(n.target);
          if (has_fall(n)) flow_to(cx.fall_through(r, n.in));
          if (n.kind == flow::ret || n.kind == flow::ret_unwind || n.kind == flow::jump_indirect) {
            at_return &= n.kind == flow::jump_indirect ? o : o;
            returns = true;
          }
        }
      }
      const uint8_t v = returns ? at_return : all_flags;
      if (v != r.must_set) {
        r.must_set = v;
        changed = &r;
      }
    }
    return changed;
  });
  if (!settled) return false;
  return true;
}

bool find_live_flags(pass_context& cx) {
  const description& d = *cx.prog.desc;
  analysis& out = cx.out;
  for (auto& [e, r] : out.routines) {
    if (r.outside_entry) r.flags_out = all_flags;  // callers the generator does not see
    if (d.exact_flags) r.flags_out = all_flags;
  }
  const bool settled = cx.settle("flag-liveness", cx.limits.liveness_rounds, [&]() -> const routine* {
    const routine* changed = nullptr;
    std::map<place, uint8_t> wanted;  // flags read after routines return, from this round
    // Any row can be reached through call_address: what indirect call sites read after the
    // return, and what follows the return of routines that jump indirectly, every routine owes.
    uint8_t indirect_want = 0;
    for (auto& [entry, r] : out.routines) {
      // Backward liveness to a fixpoint inside the routine.
      for (bool again = true; again;) {
        again = false;
        for (auto it = r.code.rbegin(); it != r.code.rend(); ++it) {
          node& n = it->second;
          auto live_at = [&](const target_ref& t) -> uint8_t {
            if (t.internal) return r.code.at(t.to).live_in;
            return all_flags;  // a branch, jump or fall-through into a routine entry reads all
          };
          uint8_t lo = 0, li = 0;
          switch (n.kind) {
            case flow::next:
            case flow::skip:
              lo = live_at(cx.fall_through(r, n.in));
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::branch:
              lo = live_at(n.target) | live_at(cx.fall_through(r, n.in));
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::jump:
              lo = live_at(n.target);
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::jump_indirect:
              lo = all_flags;
              li = all_flags;
              indirect_want |= r.flags_out;
              break;
            case flow::ret:
              lo = r.flags_out;
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::ret_unwind:
              lo = all_flags;
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::rti:
            case flow::trap:
              lo = 0;
              li = n.reads;
              break;
            case flow::call: {
              const routine& c = out.routines.at(n.target.to);
              uint8_t after = n.noreturn_call ? 0 : live_at(cx.fall_through(r, n.in));
              if (c.may_unwind) after |= r.flags_out;
              uint8_t must = c.must_set, entry_live = c.live_entry;
              if (n.target.both_banks) {
                const routine& c1 = out.routines.at({n.target.to.address, 1});
                must &= c1.must_set;
                entry_live |= c1.live_entry;
                wanted[c1.entry] |= after;
              }
              wanted[c.entry] |= after;
              lo = after;
              li = n.reads | entry_live | (after & ~must);
              break;
            }
            case flow::call_indirect:
              lo = n.noreturn_call ? 0 : live_at(cx.fall_through(r, n.in));
              if (out.any_unwind) lo |= r.flags_out;
              indirect_want |= lo;
              li = all_flags;
              break;
          }
          // Tail transfers hand this routine's return over to the target.
          auto tail = [&](const target_ref& t) {
            if (!t.internal && !t.self_entry) {
              wanted[t.to] |= r.flags_out;
              if (t.both_banks) wanted[{t.to.address, 1}] |= r.flags_out;
            }
          };
          if (n.kind == flow::jump || n.kind == flow::branch) tail(n.target);
          if (n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip ||
              ((n.kind == flow::call || n.kind == flow::call_indirect) && !n.noreturn_call))
            tail(cx.fall_through(r, n.in));
          if (lo != n.live_out || li != n.live_in) {
            n.live_out = lo;
            n.live_in = li;
            again = true;
          }
        }
      }
      const uint8_t le = r.code.at(entry).live_in;
      if (le != r.live_entry) {
        r.live_entry = le;
        changed = &r;
      }
    }
    for (auto& [e, r] : out.routines) wanted[e] |= indirect_want;
    for (auto& [e, want] : wanted) {
      routine& r = out.routines.at(e);
      const uint8_t v = r.flags_out | want;
      if (v != r.flags_out) {
        r.flags_out = v;
        changed = &r;
      }
    }
    return changed;
  });
  if (!settled) return false;
  if (d.all_flags) {  // no analysis: every flag an instruction writes is stored
    for (auto& [e, r] : out.routines) {
      r.flags_out = all_flags;
      for (auto& [p, n] : r.code) n.live_out = n.live_in = all_flags;
    }
  }
  return true;
}

}  // namespace recomp
