// Emission of one routine's instructions (internal to the emitter): the walk over its code
// (emit_insn.cpp) and the control flow between instructions and routines (emit_flow.cpp); the
// work of each instruction is written by its family's writer (emit_body.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "analysis.h"
#include "code_writer.h"

namespace recomp {

struct routine_emitter {
  // `single`: one instruction that returns after it (the vector runner's routines).
  routine_emitter(program& p, const analysis& a, const routine& rt, bool one = false)
      : prog(p), an(a), r(rt), single(one) {}

  program& prog;
  const analysis& an;
  const routine& r;
  std::string error;
  bool single = false;

  void emit();
  // The routine's lines without the labels nothing jumps to.
  std::vector<std::string> code() const { return w.code(); }

 private:
  using node_iterator = std::map<place, node>::const_iterator;

  // emit_insn.cpp: the instructions in order and the work of each.
  void emit_node(node_iterator it, bool& consumed_next);
  void prologue(node_iterator it);
  // The statements of n's work, storing the flags of `store` and defining `f` for those of `need`.
  bool body(const node& n, std::vector<statement>& out, uint8_t store, uint8_t need, bool& has_f);
  bool ordinary(node_iterator it, bool& consumed_next);
  const node* fused_branch(node_iterator it) const;

  // emit_flow.cpp: leaving an instruction other than by falling through.
  std::string transfer(const target_ref& t, int cycles);  // statement that leaves by t
  void fall_transfer(const node& n);
  void call(const node& n);
  void indirect(const node& n);
  void ret(const node& n);
  bool ret_unwind(node_iterator it);
  void branch(const node& n);
  void fused(const node& producer, const node& br);

  code_writer w;
};

}  // namespace recomp
