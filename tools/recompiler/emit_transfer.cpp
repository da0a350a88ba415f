// Instructions that move a value without computing one: loads and stores (N and Z of the value),
// LEA (Z for X and Y), TFR and EXG between the registers their postbyte names.
#include "emit_body.h"

namespace recomp {

using m6809::kind;
using m6809::reg;

// Eight-bit registers are widened with 0xFF in the high byte: A = 0x12 reads as 0xFF12. PC reads
// as the address of the next instruction, a constant in the generated text, and undefined codes
// read as 0xFFFF.
std::string reg_read(int code, uint16_t next_pc) {
  switch (code) {
    case 0: return "get_d(c)";
    case 1: return "c.X";
    case 2: return "c.Y";
    case 3: return "c.U";
    case 4: return "c.S";
    case 5: return h4(next_pc);
    case 8: return "static_cast<uint16_t>(0xFF00 | c.A)";
    case 9: return "static_cast<uint16_t>(0xFF00 | c.B)";
    case 10: return "static_cast<uint16_t>(0xFF00 | pack_cc(c))";
    case 11: return "static_cast<uint16_t>(0xFF00 | c.DP)";
    default: return "static_cast<uint16_t>(0xFFFF)";
  }
}

void reg_write(body_context& b, int code, const std::string& v) {
  switch (code) {
    case 0: b.add("set_d(c, " + v + ");"); break;
    case 1: b.add("c.X = " + v + ";"); break;
    case 2: b.add("c.Y = " + v + ";"); break;
    case 3: b.add("c.U = " + v + ";"); break;
    case 4: b.add("c.S = " + v + ";"); break;
    case 8: b.add("c.A = static_cast<uint8_t>(" + v + ");"); break;
    case 9: b.add("c.B = static_cast<uint8_t>(" + v + ");"); break;
    case 10: write_cc(b, "static_cast<uint8_t>(" + v + ")"); break;
    case 11: b.add("c.DP = static_cast<uint8_t>(" + v + ");"); break;
    default: break;  // undefined codes: nothing is written
  }
}

namespace {

void load_store8(body_context& b) {
  const std::string R = acc8(b.n.in.on());
  if (b.n.in.what() == kind::store) {
    const address a = b.effective();
    b.add(b.write8(a, R));
  } else {
    // operand8 emits its declarations while this text is being built, so they precede the
    // assignment.
    b.add(R + " = " + b.operand8() + ";");
  }
  // The flags are taken from the register, which after a load already holds the new value; moving
  // this up would test the old one.
  b.logic(R, false);
}

void load_store16(body_context& b) {
  const reg on = b.n.in.on();
  if (b.n.in.what() == kind::store) {
    const address a = b.effective();
    b.add(b.write16(a, get16(on)));
  } else {
    // For LDX ,X the word is read through ea into v before X is overwritten.
    b.add(set16(on, b.operand16()));
  }
  b.logic(get16(on), true);
}

void load_effective_address(body_context& b) {
  const address a = b.effective();
  const reg on = b.n.in.on();
  const std::string R = get16(on);
  // This follows any increment that effective emitted, so LEAX ,X+ ends with X at its old value.
  b.add(R + " = " + (a.constant ? h4(a.value) : "ea") + ";");
  // Only Z may change, and only for X and Y; LEAS and LEAU emit no f at all.
  if (on == reg::x || on == reg::y) b.flags(R + " == 0 ? m6809::fZ : 0", b.store & m6809::fZ);
}

}  // namespace

bool emit_transfer(body_context& b) {
  const insn& in = b.n.in;
  // The high nibble is the source and the low one the destination: 0x81 is A to X.
  const int s = in.post >> 4, t = in.post & 15;
  switch (in.what()) {
    case kind::load:
    case kind::store:
      if (in.on() == reg::a || in.on() == reg::b) load_store8(b);
      else load_store16(b);
      return true;
    case kind::lea: load_effective_address(b); return true;
    case kind::transfer: reg_write(b, t, reg_read(s, in.next())); return true;
    case kind::exchange:
      // Both registers are read before either is written. EXG A,X with A = 0x12 and X = 0x3456
      // leaves X = 0xFF12 and A = 0x56.
      b.declare("const uint16_t first = " + reg_read(s, in.next()) + ";");
      b.declare("const uint16_t second = " + reg_read(t, in.next()) + ";");
      reg_write(b, s, "second");
      reg_write(b, t, "first");
      return true;
    default: return b.fail("no translation for this instruction");
  }
}

}  // namespace recomp
