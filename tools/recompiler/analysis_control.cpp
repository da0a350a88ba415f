// Two marks on the routines' code: the instructions at which the machine must be caught up
// first (an access that can reach the I/O window, a change of the interrupt mask, the hook),
// and the routines that can return to their caller's caller (the unwind rule).
#include "analysis_passes.h"

namespace recomp {

using m6809::kind;
using m6809::mode;

void mark_sync_points(pass_context& cx) {
  const program& prog = cx.prog;
  const description& d = *prog.desc;
  analysis& out = cx.out;
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      const insn& in = n.in;
      const kind k = in.what();
      bool touches = false;
      const bool wide = m6809::memory_operand_bytes(*in.row) == 2;
      // A constant access reaches the I/O window when its byte, or the next one for 16 bits, is there.
      auto io_at = [&](uint16_t a, bool two) {
        return prog.classify(a) == region::io || (two && prog.classify(static_cast<uint16_t>(a + 1)) == region::io);
      };
      const bool access = m6809::accesses_memory(*in.row);
      switch (in.mode()) {
        case mode::indexed: {
          const bool constant = in.ix.form == m6809::index_form::pcr8 || in.ix.form == m6809::index_form::pcr16 ||
                                in.ix.form == m6809::index_form::extended_address;
          const uint16_t a = in.ix.form == m6809::index_form::extended_address
                                 ? in.operand
                                 : static_cast<uint16_t>(in.next() + static_cast<int16_t>(in.operand));
          if (in.ix.indirect) touches = (constant ? io_at(a, true) : true) || access;  // the pointer, then the access
          else touches = access && (constant ? io_at(a, wide) : true);
        } break;
        case mode::direct: touches = access && io_at(static_cast<uint16_t>(n.dp << 8 | in.operand), wide); break;
        case mode::extended: touches = access && io_at(in.operand, wide); break;
        default: break;
      }
      if (touches && d.map != memory_map::flat) n.may_sync = true;
      if ((k == kind::orcc && (in.operand & m6809::fI)) || (k == kind::andcc && !(in.operand & m6809::fI)))
        n.may_sync = true;
      if ((k == kind::transfer || k == kind::exchange) &&
          (reg_dst(in) == code_cc || (k == kind::exchange && reg_src(in) == code_cc)))
        n.may_sync = true;
      if (k == kind::pull && (in.post & 1)) n.may_sync = true;
      if (n.hook) n.may_sync = true;
    }
  }
}

void mark_unwinding(pass_context& cx) {
  analysis& out = cx.out;
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& [entry, r] : out.routines) {
      if (r.may_unwind) continue;
      for (auto& [p, n] : r.code) {
        bool u = false;
        if (n.kind == flow::jump_indirect) u = out.any_unwind;
        auto tail = [&](const target_ref& t) {
          if (!t.internal && !t.self_entry && out.routines.count(t.to)) {
            u = u || out.routines.at(t.to).may_unwind;
            if (t.both_banks) u = u || out.routines.at({t.to.address, 1}).may_unwind;
          }
        };
        if (n.kind == flow::jump || n.kind == flow::branch) tail(n.target);
        if (n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip || n.kind == flow::call ||
            (n.kind == flow::call_indirect && !n.noreturn_call)) {
          if (!(n.kind == flow::call && n.noreturn_call)) tail(cx.fall_through(r, n.in));
        }
        if (u) {
          r.may_unwind = true;
          changed = true;
          break;
        }
      }
      if (r.may_unwind) out.any_unwind = true;
    }
    bool any = false;
    for (auto& [e, r] : out.routines) any = any || r.may_unwind;
    if (any && !out.any_unwind) {
      out.any_unwind = true;
      changed = true;
    }
  }
}

}  // namespace recomp
