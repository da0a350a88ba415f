// Emission of one routine's instructions (internal to the emitter).
#pragma once

#include <string>
#include <vector>

#include "analysis.h"

namespace recomp {

struct routine_emitter {
  program& prog;
  const analysis& an;
  const routine& r;
  std::string widescreen;  // C++ expression
  std::vector<std::string> lines;
  int pending = 0;         // cycles not yet added to c.cycles
  std::string error;
  bool single = false;     // one instruction that returns after it (the vector runner's routines)

  void line(const std::string& s) { lines.push_back("  " + s); }
  void flush();
  std::string cycles_plus(int extra);  // "c.cycles += N;" with the pending cycles, or ""
  void emit();

 private:
  void emit_node(std::map<place, node>::const_iterator it, bool& consumed_next);
  std::string transfer(const target_ref& t, int cycles);  // statement that leaves by t
  void fall_transfer(const node& n);
  bool body(const node& n, std::vector<std::string>& out, uint8_t store, uint8_t need, bool& has_f);
  std::string label_of(place p) const;
};

}  // namespace recomp
