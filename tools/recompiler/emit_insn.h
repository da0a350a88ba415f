// Emission of one routine's instructions (internal to the emitter).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis.h"

namespace recomp {

struct routine_emitter {
  // `widescreen`: the C++ expression wide-screen variants read; `single`: one instruction that
  // returns after it (the vector runner's routines).
  routine_emitter(program& p, const analysis& a, const routine& rt, std::string ws, bool one = false)
      : prog(p), an(a), r(rt), widescreen(std::move(ws)), single(one) {}

  program& prog;
  const analysis& an;
  const routine& r;
  std::string widescreen;
  std::vector<std::string> lines;
  int pending = 0;  // cycles not yet added to c.cycles
  std::string error;
  bool single = false;

  void line(const std::string& s) { lines.push_back("  " + s); }
  void flush();
  std::string cycles_plus(int extra);  // "c.cycles += N;" with the pending cycles, or ""
  void emit();
  // The routine's lines without the labels nothing jumps to.
  std::vector<std::string> code() const;

 private:
  void emit_node(std::map<place, node>::const_iterator it, bool& consumed_next);
  std::string transfer(const target_ref& t, int cycles);  // statement that leaves by t
  void fall_transfer(const node& n);
  bool body(const node& n, std::vector<std::string>& out, uint8_t store, uint8_t need, bool& has_f);
  std::string label_of(place p) const;
  std::string goto_label(place p);  // "goto at_XXXX;", noting the label as used

  std::map<size_t, place> label_lines;  // index in `lines` of each label
  std::set<place> jumped_to;            // labels a goto names
};

}  // namespace recomp
