// One routine as C++: labels, checks, the hook, cycle additions and each instruction's work, an
// ordinary instruction fused with the conditional branch that reads its flags.
#include "emit_insn.h"

#include "emit_body.h"

namespace recomp {

void routine_emitter::prologue(node_iterator it) {
  const node& n = it->second;
  if (n.label || it->first == r.entry) w.label(it->first);
  if (n.check) w.deadline_check(n.in.at.address);
  if (n.hook) w.frame_hook(n.in.at.address);
  w.comment(n.in.at.address, n.in.text);
  if (n.may_sync) w.flush_cycles();
}

bool routine_emitter::body(const node& n, std::vector<statement>& out, uint8_t store, uint8_t need, bool& has_f) {
  body_context b{prog, r, n, out, error, store, need, false};
  bool ok = false;
  switch (form_of(n.in.what()).family) {
    case insn_family::alu: ok = emit_alu(b); break;
    case insn_family::read_modify_write: ok = emit_read_modify_write(b); break;
    case insn_family::stack: ok = emit_stack(b); break;
    case insn_family::transfer: ok = emit_transfer(b); break;
    case insn_family::flow:
      // NOP and BRN do nothing; the others leave the instruction and are written by emit_flow.cpp.
      ok = n.in.what() == m6809::kind::nop || n.in.what() == m6809::kind::branch_never ||
           b.fail("no translation for this instruction");
      break;
    case insn_family::none: ok = b.fail("no translation for this instruction"); break;
  }
  has_f = b.has_f;
  return ok;
}

// The conditional branch right after `it` that reads flags it writes, when nothing enters
// between them: the flags go to the branch through the local `f`.
const node* routine_emitter::fused_branch(node_iterator it) const {
  const node& n = it->second;
  auto nx = std::next(it);
  if (nx == r.code.end()) return nullptr;
  const node& b = nx->second;
  if (b.kind != flow::branch || b.label || b.check || b.hook) return nullptr;
  if (nx->first != prog.normalise({n.in.next(), n.in.at.bank}) || !(b.reads & n.writes)) return nullptr;
  return &b;
}

// An instruction that falls through, possibly fused with the branch that follows.
bool routine_emitter::ordinary(node_iterator it, bool& consumed_next) {
  const node& n = it->second;
  const node* br = fused_branch(it);
  const uint8_t store = n.writes & (br ? br->live_out : n.live_out);
  const uint8_t need = br ? (br->reads & n.writes) : 0;
  std::vector<statement> stmts;
  bool has_f = false;
  if (!body(n, stmts, store, need, has_f)) return false;
  if (br && !has_f) {  // no flags value to hand over: the branch reads the stored flags
    br = nullptr;
    stmts.clear();
    if (!body(n, stmts, n.writes & n.live_out, 0, has_f)) return false;
  }
  const bool block = stmts.size() > 1 || br || (stmts.size() == 1 && stmts[0].declares);
  if (block) w.open_block();
  w.statements(stmts);
  w.add_cycles(n.in.cycles);
  if (br) {
    fused(n, *br);
    consumed_next = true;
  }
  if (block) w.close_block();
  return true;
}

void routine_emitter::emit_node(node_iterator it, bool& consumed_next) {
  const node& n = it->second;
  consumed_next = false;
  prologue(it);
  switch (n.kind) {
    case flow::call: call(n); return;
    case flow::call_indirect:
    case flow::jump_indirect: indirect(n); return;
    case flow::jump: w.line(transfer(n.target, w.take_cycles(n.in.cycles))); return;
    case flow::ret: ret(n); return;
    case flow::ret_unwind: consumed_next = ret_unwind(it); return;
    case flow::rti: w.leave(w.take_cycles(n.in.row->cycles_taken)); return;
    case flow::trap: w.trap(w.take_cycles(n.in.cycles), n.in.at.address); return;
    case flow::branch: branch(n); return;
    case flow::next:
    case flow::skip: ordinary(it, consumed_next); return;
  }
}

void routine_emitter::emit() {
  if (r.code.begin()->first != r.entry) w.line(w.go_to(r.entry));
  for (auto it = r.code.begin(); it != r.code.end();) {
    bool consumed = false;
    emit_node(it, consumed);
    if (!error.empty()) return;
    auto last = consumed ? std::next(it) : it;
    const node& ln = last->second;
    auto after = std::next(last);
    // Falling out of this instruction: continue in order, or leave explicitly.
    const bool falls = ln.kind == flow::next || ln.kind == flow::skip || ln.kind == flow::branch ||
                       ((ln.kind == flow::call_indirect || ln.kind == flow::call) && !ln.noreturn_call);
    if (falls) {
      const place f = prog.normalise({ln.in.next(), ln.in.at.bank});
      if (after == r.code.end() || after->first != f || f == r.entry) {
        w.flush_cycles();
        fall_transfer(ln);
      }
    } else {
      w.drop_cycles();
    }
    it = after;
  }
}

}  // namespace recomp
