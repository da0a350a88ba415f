// An instruction's operands and the memory it reaches: constant addresses go to the memory
// element, the I/O calls or the banked reads as the memory map says; the rest through `ea`.
// Runtime operations are written as ops::name: every generated file binds `ops` to the name space
// of its CPU's runtime (the description's runtime-namespace), so the text is the same for all.
#include "emit_body.h"

namespace recomp {

using m6809::index_form;
using m6809::mode;
using m6809::reg;

// Empty text is dropped, so a caller can pass "" where it has no assignment to make, as the memory
// forms of the read-modify-write instructions do with alu.
void body_context::add(const std::string& s) {
  if (!s.empty()) out.push_back({s, false});
}

// Used mainly for text that introduces names later statements read (ea, v, res, f), so it has to
// be emitted before them.
void body_context::declare(const std::string& s) { out.push_back({s, true}); }

// Returns false so that a writer can report and leave in one step with `return b.fail(...)`.
bool body_context::fail(const std::string& m) {
  error = place_name(n.in.at) + ": " + n.in.text + ": " + m;
  return false;
}

std::string body_context::mem_const(uint16_t a) const { return "c.memory[" + h4(prog.memory_index(a)) + "]"; }

// A computed address is tested by the runtime on each access; a constant one is classified here,
// once, and RAM and ROM become a plain array element.
std::string body_context::read8(const address& a) const {
  if (!a.constant) return "ops::mem_read8(ea)";
  switch (prog.classify(a.value)) {
    case region::ram:
    case region::rom: return mem_const(a.value);
    case region::io: return "ops::io_read8(" + h4(a.value) + ")";
    case region::banked: return "ops::mem_read8(" + h4(a.value) + ")";
  }
  return "";
}

// The region is that of the first byte alone. Unlike read8, RAM and ROM words also go through the
// runtime, and only the main map uses the 16-bit I/O call.
std::string body_context::read16(const address& a) const {
  if (!a.constant) return "ops::mem_read16(ea)";
  if (prog.classify(a.value) == region::io && prog.desc->map == memory_map::main)
    return "ops::io_read16(" + h4(a.value) + ")";
  return "ops::mem_read16(" + h4(a.value) + ")";
}

// A dropped ROM write still evaluates its value, so names declared for it, such as res, stay used
// in the generated code.
std::string body_context::write8(const address& a, const std::string& v) const {
  if (!a.constant) return "ops::mem_write8(ea, " + v + ");";
  switch (prog.classify(a.value)) {
    case region::ram: return mem_const(a.value) + " = " + v + ";";
    case region::io: return "ops::io_write8(" + h4(a.value) + ", " + v + ");";
    case region::rom:
    case region::banked: return "(void)(" + v + ");  // ROM: the write is dropped";
  }
  return "";
}

std::string body_context::write16(const address& a, const std::string& v) const {
  if (!a.constant) return "ops::mem_write16(ea, " + v + ");";
  if (prog.classify(a.value) == region::io && prog.desc->map == memory_map::main)
    return "ops::io_write16(" + h4(a.value) + ", " + v + ");";
  return "ops::mem_write16(" + h4(a.value) + ", " + v + ");";
}

namespace {

// The statement computing `ea` from index register R, or "" for a constant (PC-relative,
// extended indirect) address.
std::string index_statement(index_form form, const std::string& R, int16_t off) {
  // A negative offset is printed as a subtraction: -3 from X gives `c.X - 3`. The cast wraps the
  // sum to 16 bits, so 0xFFFF + 2 is 1.
  switch (form) {
    case index_form::offset5:
    case index_form::offset8:
    case index_form::offset16:
      if (off == 0) return "uint16_t ea = " + R + ";";
      return "uint16_t ea = static_cast<uint16_t>(" + R + (off < 0 ? " - " : " + ") +
             std::to_string(off < 0 ? -off : off) + ");";
    // Post-increment copies the register into ea before advancing it; the pre-decrement forms
    // below change the register first and then copy it.
    case index_form::post_inc1: return "uint16_t ea = " + R + "; " + R + " = static_cast<uint16_t>(ea + 1);";
    case index_form::post_inc2: return "uint16_t ea = " + R + "; " + R + " = static_cast<uint16_t>(ea + 2);";
    case index_form::pre_dec1: return R + " = static_cast<uint16_t>(" + R + " - 1); uint16_t ea = " + R + ";";
    case index_form::pre_dec2: return R + " = static_cast<uint16_t>(" + R + " - 2); uint16_t ea = " + R + ";";
    case index_form::zero: return "uint16_t ea = " + R + ";";
    // A and B are signed offsets: B = 0xFF addresses one byte below the register. D needs no sign
    // extension, because a 16-bit sum wraps to the same address either way.
    case index_form::acc_b: return "uint16_t ea = static_cast<uint16_t>(" + R + " + static_cast<int8_t>(c.B));";
    case index_form::acc_a: return "uint16_t ea = static_cast<uint16_t>(" + R + " + static_cast<int8_t>(c.A));";
    case index_form::acc_d: return "uint16_t ea = static_cast<uint16_t>(" + R + " + get_d(c));";
    default: return "";
  }
}

}  // namespace

// Call this once per instruction: it may emit the declaration of ea and the register's increment
// or decrement, and a second call would emit both again.
address body_context::effective() {
  const insn& in = n.in;
  // The page comes from the analysis, not from c.DP at run time: page 0x20 with operand 0x45 gives
  // the constant 0x2045.
  if (in.mode() == mode::direct) return {true, static_cast<uint16_t>(n.dp << 8 | in.operand)};
  if (in.mode() == mode::extended) return {true, in.operand};
  const char* regs[4] = {"c.X", "c.Y", "c.U", "c.S"};
  const int16_t off = static_cast<int16_t>(in.operand);
  address a;
  switch (in.ix.form) {
    case index_form::pcr8:
    // PC-relative offsets count from the following instruction: with next() = 0x8003 and offset -3
    // the address is 0x8000.
    case index_form::pcr16: a = {true, static_cast<uint16_t>(in.next() + off)}; break;
    case index_form::extended_address: a = {true, in.operand}; break;
    default: {
      const std::string s = index_statement(in.ix.form, regs[in.ix.reg], off);
      if (!s.empty()) declare(s);
    }
  }
  if (in.ix.indirect) {
    const std::string ptr = read16(a);
    // A constant pointer address has declared no ea yet, so it is declared here; otherwise the
    // existing ea is overwritten, since a second declaration would not compile.
    if (a.constant) declare("uint16_t ea = " + ptr + ";");
    else add("ea = " + ptr + ";");
    // The pointer's contents are known only at run time, so later accesses must go through ea even
    // if the pointer itself was at a constant address.
    a.constant = false;
  }
  return a;
}

namespace {
// What a wide-screen variant reads on each execution: the runtime's setting, true in wide-screen
// mode (the machine keeps it equal to the player's choice).
constexpr const char* widescreen_call = "ops::widescreen()";
}  // namespace

// A variant is matched by routine and old value, not by instruction address, so each equal
// immediate translated through here in that routine is replaced. The first matching declaration
// wins.
std::string body_context::imm16(uint16_t v) {
  for (variant_decl& x : prog.desc_variants())
    if (x.kind == variant_kind::imm16 && prog.normalise(x.routine) == r.entry && x.from == v) {
      ++x.uses;
      return std::string("(") + widescreen_call + " ? " + h4(x.to) + " : " + h4(v) + ")";
    }
  return h4(v);
}

// Matched by the operand's address, so only constant addresses can be doubled. The text of v
// appears twice in the result, so v should be a plain name. The cast drops the carry: 0x9000
// becomes 0x2000.
std::string body_context::doubled(const address& a, const std::string& v) {
  if (!a.constant) return v;
  for (variant_decl& x : prog.desc_variants())
    if (x.kind == variant_kind::double16 && prog.normalise(x.routine) == r.entry && x.from == a.value) {
      ++x.uses;
      return std::string("static_cast<uint16_t>(") + widescreen_call + " ? " + v + " << 1 : " + v + ")";
    }
  return v;
}

// A memory operand is read once into v, because the writer may name it several times while an I/O
// read must happen once.
std::string body_context::operand8() {
  if (n.in.mode() == mode::imm8) return h2(n.in.operand);
  const address a = effective();
  declare("const uint8_t v = " + read8(a) + ";");
  return "v";
}

std::string body_context::operand16() {
  if (n.in.mode() == mode::imm16) return imm16(n.in.operand);
  const address a = effective();
  // The word is held in raw first, so that doubled repeats a name and not the memory access.
  declare("const uint16_t raw = " + read16(a) + ";");
  declare("const uint16_t v = " + doubled(a, "raw") + ";");
  return "v";
}

// A masked rule computes the flags to be stored and those a following condition needs: store = C
// (1) and need = Z (4) give the template argument 5.
std::string body_context::rule(const insn_form& form, const char* name, const std::string& args) const {
  if (!form.masked) return std::string("m6809::") + name + "(" + args + ")";
  return std::string("m6809::masked::") + name + "<" + h2((store | need) & all_flags) + ">(" + args + ")";
}

// The result is computed before assign runs, so the rule sees the old register; the flags come
// from res and are unaffected by the assignment.
void body_context::alu(const std::string& expr, const std::string& assign) {
  declare("const auto res = " + expr + ";");
  add(assign);
  flags("res.f", store);
}

void body_context::logic(const std::string& value, bool wide) {
  flags(std::string("m6809::logic") + (wide ? "16(" : "8(") + value + ")", store);
}

// f is declared even when nothing is stored, since a condition may still read it. Call it at most
// once per instruction, as a second f would clash.
void body_context::flags(const std::string& value, uint8_t mask) {
  declare("[[maybe_unused]] const uint8_t f = " + value + ";");
  mask &= all_flags;
  if (mask) add("recompiled::put<" + h2(mask) + ">(c, f);");
  has_f = true;
}

// Any register but A yields B, so callers must have ruled out the others.
const char* acc8(reg r) { return r == reg::a ? "c.A" : "c.B"; }

std::string get16(reg r) {
  switch (r) {
    case reg::d: return "get_d(c)";
    case reg::x: return "c.X";
    case reg::y: return "c.Y";
    case reg::u: return "c.U";
    case reg::s: return "c.S";
    default: return "";
  }
}

// D has no field of its own in the generated code and goes through set_d; the other registers are
// assigned directly.
std::string set16(reg r, const std::string& v) {
  if (r == reg::d) return "set_d(c, " + v + ");";
  return get16(r) + " = " + v + ";";
}

void write_cc(body_context& b, const std::string& v) {
  // The value is copied to cc first because its text may have side effects, such as a pull that
  // advances the stack pointer. This statement opens a block that the next one closes, so nothing
  // may come between them.
  b.declare("{ const uint8_t cc = " + v + "; recompiled::put_cc(c, cc); const uint8_t i = cc >> 4 & 1;");
  b.add("  if (i != c.I) { if (i) ops::mask_irq(); else ops::unmask_irq(); } }");
}

}  // namespace recomp
