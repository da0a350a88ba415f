// Read-modify-write instructions of A, B or memory: NEG, COM, the shifts and rotates, DEC, INC
// through the rules their forms name; TST reads only and CLR writes a constant.
#include "emit_body.h"

namespace recomp {

using m6809::kind;
using m6809::reg;

namespace {

// The rule's call on `x`.
std::string rmw_rule(const body_context& b, const insn_form& form) {
  return b.rule(form, form.rule8, std::string("x") + (form.carry_in ? ", c.C" : ""));
}

void on_accumulator(body_context& b, const insn_form& form) {
  const std::string R = acc8(b.n.in.on());
  switch (form.what) {
    case kind::tst: b.logic(R, false); break;
    case kind::clr:
      b.add(R + " = 0;");
      b.flags("m6809::fZ", b.store);
      break;
    default:
      b.declare("const uint8_t x = " + R + ";");
      b.alu(rmw_rule(b, form), R + " = res.r;");
  }
}

void on_memory(body_context& b, const insn_form& form) {
  const address a = b.effective();
  switch (form.what) {
    case kind::clr:
      b.add(b.write8(a, "0"));
      b.flags("m6809::fZ", b.store);
      break;
    case kind::tst:
      b.declare("const uint8_t x = " + b.read8(a) + ";");
      b.logic("x", false);
      break;
    default:
      b.declare("const uint8_t x = " + b.read8(a) + ";");
      b.alu(rmw_rule(b, form), "");
      b.add(b.write8(a, "res.r"));
  }
}

}  // namespace

bool emit_read_modify_write(body_context& b) {
  const insn_form& form = form_of(b.n.in.what());
  if (b.n.in.on() != reg::none) on_accumulator(b, form);
  else on_memory(b, form);
  return true;
}

}  // namespace recomp
