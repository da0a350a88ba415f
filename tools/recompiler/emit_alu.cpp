// ALU instructions: a register with an immediate or memory operand (SUBA, ADDD, ANDB, CMPX...)
// through the shared flag rules their forms name, and the inherent ones (ABX, MUL, SEX, DAA,
// ORCC, ANDCC).
#include "emit_body.h"

namespace recomp {

using m6809::kind;
using m6809::reg;

namespace {

bool alu8(body_context& b, const insn_form& form) {
  const std::string R = acc8(b.n.in.on());
  const std::string v = b.operand8();
  if (form.rule8) {
    b.alu(b.rule(form, form.rule8, R + ", " + v + ", " + (form.carry_in ? "c.C" : "0")),
          form.keeps_result ? R + " = res.r;" : "");
  } else if (form.logic && form.keeps_result) {
    b.add(R + " " + form.logic + "= " + v + ";");
    b.logic(R, false);
  } else if (form.logic) {  // BIT: the flags of the result only
    b.logic("static_cast<uint8_t>(" + R + " " + form.logic + " " + v + ")", false);
  } else {
    return b.fail("no 8-bit form");
  }
  return true;
}

bool alu16(body_context& b, const insn_form& form) {
  const reg on = b.n.in.on();
  const std::string v = b.operand16();
  if (!form.rule16) return b.fail("no 16-bit form");
  b.alu(b.rule(form, form.rule16, get16(on) + ", " + v), form.keeps_result ? set16(on, "res.r") : "");
  return true;
}

// ORCC sets and ANDCC clears the flags of its operand's bits; I through mask_irq / unmask_irq.
void condition_codes(body_context& b) {
  const uint8_t v = static_cast<uint8_t>(b.n.in.operand);
  const bool orcc = b.n.in.what() == kind::orcc;
  const char* names[6] = {"C", "V", "Z", "N", nullptr, "H"};
  for (int bit = 0; bit < 6; ++bit) {
    if (!names[bit]) continue;
    if (orcc && (v & (1 << bit))) b.add(std::string("c.") + names[bit] + " = 1;");
    if (!orcc && !(v & (1 << bit))) b.add(std::string("c.") + names[bit] + " = 0;");
  }
  if (orcc && (v & m6809::fI)) b.add("ops::mask_irq();");
  if (!orcc && !(v & m6809::fI)) b.add("ops::unmask_irq();");
}

}  // namespace

bool emit_alu(body_context& b) {
  const insn_form& form = form_of(b.n.in.what());
  switch (b.n.in.what()) {
    case kind::abx: b.add("c.X = static_cast<uint16_t>(c.X + c.B);"); return true;
    case kind::mul: b.alu(b.rule(form, form.rule8, "c.A, c.B"), "set_d(c, res.r);"); return true;
    case kind::sex: b.alu(b.rule(form, form.rule8, "c.B"), "set_d(c, res.r);"); return true;
    case kind::daa: b.add("ops::daa();"); return true;
    case kind::orcc:
    case kind::andcc: condition_codes(b); return true;
    default: break;
  }
  const reg on = b.n.in.on();
  return on == reg::a || on == reg::b ? alu8(b, form) : alu16(b, form);
}

}  // namespace recomp
