// Control flow: gotos inside the routine, tail calls to other routines, calls (direct, through
// an address, by bank), returns (RTS, PULS PC, the unwinding RTS, RTI), SWI and the branches,
// read from the flag bytes or from the producer's `f` when fused.
#include "emit.h"
#include "emit_body.h"
#include "emit_insn.h"

namespace recomp {

namespace {

// The condition number of a branch (the low nibble of its opcode).
unsigned condition(const insn& in) { return in.bytes[in.size == 2 ? 0 : 1] & 15; }

}  // namespace

std::string routine_emitter::transfer(const target_ref& t, int cycles) {
  const std::string s = cycles_prefix(cycles);
  if (t.internal) return s + w.go_to(t.to);
  if (t.self_entry) return s + w.go_to(r.entry);
  if (t.both_banks)
    return s + tail_call_by_bank(routine_function({t.to.address, 1}), routine_function({t.to.address, 0}));
  return s + tail_call(routine_function(t.to));
}

void routine_emitter::fall_transfer(const node& n) {
  if (single) {
    w.leave(0);
    return;
  }
  target_ref f;
  f.to = prog.normalise({n.in.next(), n.in.at.bank});
  const bool into_window = !prog.banked_window(n.in.at.address) && prog.banked_window(f.to.address);
  if (into_window) f.to.bank = 0;
  f.self_entry = f.to == r.entry;
  f.internal = !f.self_entry && r.code.count(f.to);
  if (!f.internal && !f.self_entry && into_window && an.routines.count({f.to.address, 1}) &&
      an.routines.count({f.to.address, 0}))
    f.both_banks = true;
  w.line(transfer(f, 0));
}

void routine_emitter::call(const node& n) {
  const target_ref& t = n.target;
  const std::string callee =
      t.both_banks ? call_by_bank(routine_function({t.to.address, 1}), routine_function({t.to.address, 0}))
                   : routine_function(t.to) + "();";
  w.call(w.take_cycles(n.in.cycles), callee);
  if (n.noreturn_call) {
    w.bad_target(n.in.next(), n.in.at.bank, "declared never to return");
    return;
  }
  bool unwinds = an.routines.at(t.to).may_unwind;
  if (t.both_banks) unwinds = unwinds || an.routines.at({t.to.address, 1}).may_unwind;
  if (unwinds) w.unwind_check();
}

// JSR or JMP through memory or a register (TFR r,PC): the runtime finds the routine.
void routine_emitter::indirect(const node& n) {
  const insn& in = n.in;
  std::vector<statement> stmts;
  body_context b{prog, r, n, stmts, error, 0, 0, false};
  std::string target;
  if (in.what() == m6809::kind::transfer) {
    target = reg_read(in.post >> 4, in.next());
  } else {
    const address a = b.effective();
    target = a.constant ? h4(a.value) : "ea";
  }
  w.open_block();
  w.statements(stmts);
  if (n.kind == flow::call_indirect) {
    w.call_address(w.take_cycles(in.cycles), target);
    if (n.noreturn_call) w.bad_target(in.next(), in.at.bank, "no code follows the call");
    else if (an.any_unwind) w.unwind_check();
  } else {
    w.jump_address(w.take_cycles(in.cycles), target);
  }
  w.close_block();
}

// RTS, or a pull of PC (PULS ...,PC) whose other registers are pulled first.
void routine_emitter::ret(const node& n) {
  if (n.in.what() == m6809::kind::ret) {
    w.ret(w.take_cycles(n.in.cycles));
    return;
  }
  std::vector<statement> stmts;
  bool has_f = false;
  if (!body(n, stmts, 0, 0, has_f)) return;
  w.open_block();
  w.statements(stmts);
  w.close_block();
  w.leave(w.take_cycles(n.in.cycles));
}

// LEAS 2,S then RTS: drop the caller's return address and return to the caller's caller. True
// when the RTS was written here and is the next node.
bool routine_emitter::ret_unwind(node_iterator it) {
  const insn& in = it->second.in;
  const place rts_at = prog.normalise({in.next(), in.at.bank});
  const node& rts = r.code.at(rts_at);
  w.drop_return_address();
  w.add_cycles(in.cycles);
  w.comment(rts.in.at.address, rts.in.text + " (returns to the caller's caller)");
  w.ret_unwind(w.take_cycles(rts.in.cycles));
  return std::next(it) != r.code.end() && std::next(it)->first == rts_at && !rts.label && !rts.check && !rts.hook;
}

// A branch not fused with a flag producer: the condition reads the flag bytes.
void routine_emitter::branch(const node& n) {
  const insn& in = n.in;
  const std::string cc = "recompiled::cc_of<" + h2(in.row->flags_read) + ">(c)";
  w.branch(condition(in), cc, transfer(n.target, w.pending_cycles() + in.row->cycles_taken));
  w.add_cycles(in.row->cycles);
}

// A branch fused with the instruction before it: the flags it writes come from `f`, the others
// from the flag bytes.
void routine_emitter::fused(const node& producer, const node& br) {
  const insn& bi = br.in;
  w.comment(bi.at.address, bi.text);
  const uint8_t local = br.reads & producer.writes, fields = br.reads & ~producer.writes;
  std::string cc = "(f & " + h2(local) + ")";
  if (fields) cc += " | recompiled::cc_of<" + h2(fields) + ">(c)";
  w.branch(condition(bi), "static_cast<uint8_t>(" + cc + ")",
           transfer(br.target, w.pending_cycles() + bi.row->cycles_taken));
  w.add_cycles(bi.row->cycles);
}

}  // namespace recomp
