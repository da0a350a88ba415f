// One routine as C++: labels, checks, the hook, cycle additions and each instruction's work.
// Runtime operations are written as ops::name: every generated file binds `ops` to the name space
// of its CPU's runtime (the description's runtime-namespace), so the text is the same for all.
#include "emit_insn.h"

#include <cstdio>

#include "emit.h"

namespace recomp {

namespace {

using m6809::index_form;
using m6809::kind;
using m6809::mode;
using m6809::reg;

std::string hx(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}
std::string h2(unsigned v) { return hx(v & 0xFF, 2); }
std::string h4(unsigned v) { return hx(v & 0xFFFF, 4); }

const char* reg16(reg r) {
  switch (r) {
    case reg::x: return "c.X";
    case reg::y: return "c.Y";
    case reg::u: return "c.U";
    case reg::s: return "c.S";
    default: return nullptr;
  }
}

std::string put(uint8_t mask, const std::string& f) {
  mask &= all_flags;
  if (!mask) return "";
  return "recompiled::put<" + h2(mask) + ">(c, " + f + ");";
}

// An effective address: a constant or the local `ea`.
struct address {
  bool constant = false;
  uint16_t value = 0;
};

}  // namespace

std::string routine_emitter::label_of(place p) const { return "at_" + hex4(p.address); }

std::string routine_emitter::goto_label(place p) {
  jumped_to.insert(p);
  return "goto " + label_of(p) + ";";
}

std::vector<std::string> routine_emitter::code() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto label = label_lines.find(i);
    if (label == label_lines.end() || jumped_to.count(label->second)) out.push_back(lines[i]);
  }
  return out;
}

void routine_emitter::flush() {
  if (pending) line("c.cycles += " + std::to_string(pending) + ";");
  pending = 0;
}

std::string routine_emitter::cycles_plus(int extra) {
  const int n = pending + extra;
  pending = 0;
  return n ? "c.cycles += " + std::to_string(n) + "; " : "";
}

std::string routine_emitter::transfer(const target_ref& t, int cycles) {
  std::string s = cycles_plus(cycles);
  if (t.internal) return s + goto_label(t.to);
  if (t.self_entry) return s + goto_label(r.entry);
  if (t.both_banks)
    return s + "if (c.bank) return " + routine_function({t.to.address, 1}) + "(); return " +
           routine_function({t.to.address, 0}) + "();";
  return s + "return " + routine_function(t.to) + "();";
}

namespace {

struct body_context {
  program& prog;
  const routine& r;
  const node& n;
  const std::string& widescreen;
  std::vector<std::string>& out;
  std::string& error;

  void add(const std::string& s) {
    if (!s.empty()) out.push_back(s);
  }
  bool fail(const std::string& m) {
    error = place_name(n.in.at) + ": " + n.in.text + ": " + m;
    return false;
  }

  std::string mem_const(uint16_t a) const { return "c.memory[" + h4(prog.memory_index(a)) + "]"; }

  std::string read8(const address& a) const {
    if (!a.constant) return "ops::mem_read8(ea)";
    switch (prog.classify(a.value)) {
      case region::ram:
      case region::rom: return mem_const(a.value);
      case region::io: return "ops::io_read8(" + h4(a.value) + ")";
      case region::banked: return "ops::mem_read8(" + h4(a.value) + ")";
    }
    return "";
  }
  std::string read16(const address& a) const {
    if (!a.constant) return "ops::mem_read16(ea)";
    if (prog.classify(a.value) == region::io && prog.desc->map == memory_map::main)
      return "ops::io_read16(" + h4(a.value) + ")";
    return "ops::mem_read16(" + h4(a.value) + ")";
  }
  std::string write8(const address& a, const std::string& v) const {
    if (!a.constant) return "ops::mem_write8(ea, " + v + ");";
    switch (prog.classify(a.value)) {
      case region::ram: return mem_const(a.value) + " = " + v + ";";
      case region::io: return "ops::io_write8(" + h4(a.value) + ", " + v + ");";
      case region::rom:
      case region::banked: return "(void)(" + v + ");  // ROM: the write is dropped";
    }
    return "";
  }
  std::string write16(const address& a, const std::string& v) const {
    if (!a.constant) return "ops::mem_write16(ea, " + v + ");";
    if (prog.classify(a.value) == region::io && prog.desc->map == memory_map::main)
      return "ops::io_write16(" + h4(a.value) + ", " + v + ");";
    return "ops::mem_write16(" + h4(a.value) + ", " + v + ");";
  }

  // Effective address of a memory operand (direct, extended, indexed); statements go to `out`.
  address effective() {
    const insn& in = n.in;
    address a;
    if (in.mode() == mode::direct) {
      a.constant = true;
      a.value = static_cast<uint16_t>(n.dp << 8 | in.operand);
      return a;
    }
    if (in.mode() == mode::extended) {
      a.constant = true;
      a.value = in.operand;
      return a;
    }
    const char* regs[4] = {"c.X", "c.Y", "c.U", "c.S"};
    const std::string R = regs[in.ix.reg];
    const int16_t off = static_cast<int16_t>(in.operand);
    std::string base;
    switch (in.ix.form) {
      case index_form::offset5:
      case index_form::offset8:
      case index_form::offset16:
        base = off == 0 ? R
                        : "static_cast<uint16_t>(" + R + (off < 0 ? " - " : " + ") +
                              std::to_string(off < 0 ? -off : off) + ")";
        add("uint16_t ea = " + base + ";");
        break;
      case index_form::post_inc1: add("uint16_t ea = " + R + "; " + R + " = static_cast<uint16_t>(ea + 1);"); break;
      case index_form::post_inc2: add("uint16_t ea = " + R + "; " + R + " = static_cast<uint16_t>(ea + 2);"); break;
      case index_form::pre_dec1: add(R + " = static_cast<uint16_t>(" + R + " - 1); uint16_t ea = " + R + ";"); break;
      case index_form::pre_dec2: add(R + " = static_cast<uint16_t>(" + R + " - 2); uint16_t ea = " + R + ";"); break;
      case index_form::zero: add("uint16_t ea = " + R + ";"); break;
      case index_form::acc_b: add("uint16_t ea = static_cast<uint16_t>(" + R + " + static_cast<int8_t>(c.B));"); break;
      case index_form::acc_a: add("uint16_t ea = static_cast<uint16_t>(" + R + " + static_cast<int8_t>(c.A));"); break;
      case index_form::acc_d: add("uint16_t ea = static_cast<uint16_t>(" + R + " + get_d(c));"); break;
      case index_form::pcr8:
      case index_form::pcr16:
        a.constant = true;
        a.value = static_cast<uint16_t>(in.next() + off);
        break;
      case index_form::extended_address:
        a.constant = true;
        a.value = in.operand;
        break;
      default: break;
    }
    if (in.ix.indirect) {
      const std::string ptr = read16(a);
      if (a.constant) add("uint16_t ea = " + ptr + ";");
      else add("ea = " + ptr + ";");
      a.constant = false;
    }
    return a;
  }

  std::string imm16(uint16_t v) {
    for (variant_decl& x : prog.desc_variants())
      if (x.kind == variant_kind::imm16 && prog.normalise(x.routine) == r.entry && x.from == v) {
        ++x.uses;
        return "(" + widescreen + " ? " + h4(x.to) + " : " + h4(v) + ")";
      }
    return h4(v);
  }
  std::string doubled(const address& a, const std::string& v) {
    if (!a.constant) return v;
    for (variant_decl& x : prog.desc_variants())
      if (x.kind == variant_kind::double16 && prog.normalise(x.routine) == r.entry && x.from == a.value) {
        ++x.uses;
        return "static_cast<uint16_t>(" + widescreen + " ? " + v + " << 1 : " + v + ")";
      }
    return v;
  }

  // Operand value of an 8- or 16-bit register-memory instruction.
  std::string operand8() {
    if (n.in.mode() == mode::imm8) return h2(n.in.operand);
    const address a = effective();
    add("const uint8_t v = " + read8(a) + ";");
    return "v";
  }
  std::string operand16() {
    if (n.in.mode() == mode::imm16) return imm16(n.in.operand);
    const address a = effective();
    add("const uint16_t raw = " + read16(a) + ";");
    add("const uint16_t v = " + doubled(a, "raw") + ";");
    return "v";
  }
};

std::string reg_read(int code, uint16_t next_pc) {
  switch (code) {
    case 0: return "get_d(c)";
    case 1: return "c.X";
    case 2: return "c.Y";
    case 3: return "c.U";
    case 4: return "c.S";
    case 5: return hx(next_pc, 4);
    case 8: return "static_cast<uint16_t>(0xFF00 | c.A)";
    case 9: return "static_cast<uint16_t>(0xFF00 | c.B)";
    case 10: return "static_cast<uint16_t>(0xFF00 | pack_cc(c))";
    case 11: return "static_cast<uint16_t>(0xFF00 | c.DP)";
    default: return "static_cast<uint16_t>(0xFFFF)";
  }
}

// A whole CC byte into the flags; I goes through mask_irq / unmask_irq.
void write_cc(std::vector<std::string>& out, const std::string& v) {
  out.push_back("{ const uint8_t cc = " + v + "; recompiled::put_cc(c, cc); const uint8_t i = cc >> 4 & 1;");
  out.push_back("  if (i != c.I) { if (i) ops::mask_irq(); else ops::unmask_irq(); } }");
}

void reg_write(std::vector<std::string>& out, int code, const std::string& v) {
  switch (code) {
    case 0: out.push_back("set_d(c, " + v + ");"); break;
    case 1: out.push_back("c.X = " + v + ";"); break;
    case 2: out.push_back("c.Y = " + v + ";"); break;
    case 3: out.push_back("c.U = " + v + ";"); break;
    case 4: out.push_back("c.S = " + v + ";"); break;
    case 8: out.push_back("c.A = static_cast<uint8_t>(" + v + ");"); break;
    case 9: out.push_back("c.B = static_cast<uint8_t>(" + v + ");"); break;
    case 10: write_cc(out, "static_cast<uint8_t>(" + v + ")"); break;
    case 11: out.push_back("c.DP = static_cast<uint8_t>(" + v + ");"); break;
    default: break;  // undefined codes: nothing is written
  }
}

}  // namespace

bool routine_emitter::body(const node& n, std::vector<std::string>& out, uint8_t store, uint8_t need, bool& has_f) {
  body_context b{prog, r, n, widescreen, out, error};
  const insn& in = n.in;
  has_f = false;
  // The masked form of an ALU rule: only the flags stored or read by a fused branch.
  const std::string want = h2((store | need) & all_flags);
  auto masked = [&](const char* op) { return "m6809::masked::" + std::string(op) + "<" + want + ">("; };
  auto alu = [&](const std::string& expr, const std::string& assign) {
    b.add("const auto res = " + expr + ";");
    if (!assign.empty()) b.add(assign);
    b.add("[[maybe_unused]] const uint8_t f = res.f;");
    b.add(put(store, "f"));
    has_f = true;
  };
  auto logic = [&](const std::string& value_expr, bool wide) {
    b.add(std::string("[[maybe_unused]] const uint8_t f = m6809::logic") + (wide ? "16(" : "8(") + value_expr + ");");
    b.add(put(store, "f"));
    has_f = true;
  };

  const kind k = in.what();
  // Register-memory operations.
  if (m6809::is_register_operation(k)) {
    if (in.on() == reg::a || in.on() == reg::b) {
      const std::string R = in.on() == reg::a ? "c.A" : "c.B";
      if (k == kind::store) {
        const address a = b.effective();
        b.add(b.write8(a, R));
        logic(R, false);
        return true;
      }
      const std::string v = b.operand8();
      switch (k) {
        case kind::sub: alu(masked("sub8") + R + ", " + v + ", 0)", R + " = res.r;"); break;
        case kind::cmp: alu(masked("sub8") + R + ", " + v + ", 0)", ""); break;
        case kind::sbc: alu(masked("sub8") + R + ", " + v + ", c.C)", R + " = res.r;"); break;
        case kind::add: alu(masked("add8") + R + ", " + v + ", 0)", R + " = res.r;"); break;
        case kind::adc: alu(masked("add8") + R + ", " + v + ", c.C)", R + " = res.r;"); break;
        case kind::and_:
          b.add(R + " &= " + v + ";");
          logic(R, false);
          break;
        case kind::or_:
          b.add(R + " |= " + v + ";");
          logic(R, false);
          break;
        case kind::eor:
          b.add(R + " ^= " + v + ";");
          logic(R, false);
          break;
        case kind::bit: logic("static_cast<uint8_t>(" + R + " & " + v + ")", false); break;
        case kind::load:
          b.add(R + " = " + v + ";");
          logic(R, false);
          break;
        default: return b.fail("no 8-bit form");
      }
      return true;
    }
    // 16-bit registers.
    const std::string get = in.on() == reg::d ? "get_d(c)" : reg16(in.on());
    auto set = [&](const std::string& v) { return in.on() == reg::d ? "set_d(c, " + v + ");" : get + " = " + v + ";"; };
    if (k == kind::store) {
      const address a = b.effective();
      b.add(b.write16(a, get));
      logic(get, true);
      return true;
    }
    const std::string v = b.operand16();
    switch (k) {
      case kind::sub: alu(masked("sub16") + get + ", " + v + ")", set("res.r")); break;
      case kind::add: alu(masked("add16") + get + ", " + v + ")", set("res.r")); break;
      case kind::cmp: alu(masked("sub16") + get + ", " + v + ")", ""); break;
      case kind::load:
        b.add(set(v));
        logic(get, true);
        break;
      default: return b.fail("no 16-bit form");
    }
    return true;
  }

  // Read-modify-write operations on A, B or memory.
  if (m6809::is_read_modify_write(k)) {
    std::string call;
    switch (k) {
      case kind::neg: call = "m6809::neg8(x)"; break;
      case kind::com: call = "m6809::com8(x)"; break;
      case kind::lsr: call = "m6809::lsr8(x)"; break;
      case kind::ror: call = "m6809::ror8(x, c.C)"; break;
      case kind::asr: call = "m6809::asr8(x)"; break;
      case kind::asl: call = "m6809::asl8(x)"; break;
      case kind::rol: call = "m6809::rol8(x, c.C)"; break;
      case kind::dec: call = masked("dec8") + "x)"; break;
      case kind::inc: call = masked("inc8") + "x)"; break;
      default: break;  // TST and CLR compute no result
    }
    if (in.on() != reg::none) {
      const std::string R = in.on() == reg::a ? "c.A" : "c.B";
      if (k == kind::tst) logic(R, false);
      else if (k == kind::clr) {
        b.add(R + " = 0;");
        b.add("[[maybe_unused]] const uint8_t f = m6809::fZ;");
        b.add(put(store, "f"));
        has_f = true;
      } else {
        b.add("const uint8_t x = " + R + ";");
        alu(call, R + " = res.r;");
      }
      return true;
    }
    const address a = b.effective();
    if (k == kind::clr) {
      b.add(b.write8(a, "0"));
      b.add("[[maybe_unused]] const uint8_t f = m6809::fZ;");
      b.add(put(store, "f"));
      has_f = true;
    } else if (k == kind::tst) {
      b.add("const uint8_t x = " + b.read8(a) + ";");
      logic("x", false);
    } else {
      b.add("const uint8_t x = " + b.read8(a) + ";");
      alu(call, "");
      b.add(b.write8(a, "res.r"));
    }
    return true;
  }

  switch (k) {
    case kind::lea: {
      const address a = b.effective();
      const std::string v = a.constant ? h4(a.value) : "ea";
      const std::string R = reg16(in.on());
      b.add(R + " = " + v + ";");
      if (in.on() == reg::x || in.on() == reg::y) {
        b.add("[[maybe_unused]] const uint8_t f = " + R + " == 0 ? m6809::fZ : 0;");
        b.add(put(store & m6809::fZ, "f"));
        has_f = true;
      }
      return true;
    }
    case kind::nop:
    case kind::branch_never: return true;
    case kind::abx: b.add("c.X = static_cast<uint16_t>(c.X + c.B);"); return true;
    case kind::mul: alu("m6809::mul8(c.A, c.B)", "set_d(c, res.r);"); return true;
    case kind::sex: alu("m6809::sex8(c.B)", "set_d(c, res.r);"); return true;
    case kind::daa: b.add("ops::daa();"); return true;
    case kind::orcc:
    case kind::andcc: {
      const uint8_t v = static_cast<uint8_t>(in.operand);
      const bool orcc = k == kind::orcc;
      const char* names[6] = {"C", "V", "Z", "N", nullptr, "H"};
      for (int bit = 0; bit < 6; ++bit) {
        if (!names[bit]) continue;
        if (orcc && (v & (1 << bit))) b.add(std::string("c.") + names[bit] + " = 1;");
        if (!orcc && !(v & (1 << bit))) b.add(std::string("c.") + names[bit] + " = 0;");
      }
      if (orcc && (v & m6809::fI)) b.add("ops::mask_irq();");
      if (!orcc && !(v & m6809::fI)) b.add("ops::unmask_irq();");
      return true;
    }
    case kind::transfer: {
      const int s = in.post >> 4, t = in.post & 15;
      reg_write(out, t, reg_read(s, in.next()));
      return true;
    }
    case kind::exchange: {
      const int s = in.post >> 4, t = in.post & 15;
      b.add("const uint16_t first = " + reg_read(s, in.next()) + ";");
      b.add("const uint16_t second = " + reg_read(t, in.next()) + ";");
      reg_write(out, s, "second");
      reg_write(out, t, "first");
      return true;
    }
    case kind::push:
    case kind::pull: {
      const bool s_stack = in.on() == reg::s;
      const std::string SP = s_stack ? "c.S" : "c.U";
      const std::string other = s_stack ? "c.U" : "c.S";
      const uint8_t mask = in.post;
      auto push8 = [&](const std::string& v) { b.add("c.memory[--" + SP + "] = " + v + ";"); };
      auto push16 = [&](const std::string& v) {
        b.add("{ const uint16_t w = " + v + "; c.memory[--" + SP + "] = static_cast<uint8_t>(w); c.memory[--" + SP +
              "] = static_cast<uint8_t>(w >> 8); }");
      };
      if (k == kind::push) {  // PC, U/S, Y, X, DP, B, A, CC
        if (mask & 0x80) push16(h4(in.next()));
        if (mask & 0x40) push16(other);
        if (mask & 0x20) push16("c.Y");
        if (mask & 0x10) push16("c.X");
        if (mask & 0x08) push8("c.DP");
        if (mask & 0x04) push8("c.B");
        if (mask & 0x02) push8("c.A");
        if (mask & 0x01) push8("pack_cc(c)");
      } else {  // CC, A, B, DP, X, Y, U/S, PC
        auto pull8 = [&]() { return "c.memory[" + SP + "++]"; };
        auto pull16 = [&](const std::string& dst) {
          b.add("{ const uint8_t hi = c.memory[" + SP + "++]; const uint8_t lo = c.memory[" + SP + "++]; " + dst +
                " = static_cast<uint16_t>(hi << 8 | lo); }");
        };
        if (mask & 0x01) write_cc(out, pull8());
        if (mask & 0x02) b.add("c.A = " + pull8() + ";");
        if (mask & 0x04) b.add("c.B = " + pull8() + ";");
        if (mask & 0x08) b.add("c.DP = " + pull8() + ";");
        if (mask & 0x10) pull16("c.X");
        if (mask & 0x20) pull16("c.Y");
        if (mask & 0x40) pull16(other);
        if (mask & 0x80) b.add(SP + " = static_cast<uint16_t>(" + SP + " + 2);  // the return address is not read");
      }
      return true;
    }
    default: break;
  }
  return b.fail("no translation for this instruction");
}

void routine_emitter::fall_transfer(const node& n) {
  if (single) {
    line("return;");
    return;
  }
  target_ref f;
  f.to = prog.normalise({n.in.next(), n.in.at.bank});
  if (!prog.banked_window(n.in.at.address) && prog.banked_window(f.to.address)) f.to.bank = 0;
  f.self_entry = f.to == r.entry;
  f.internal = !f.self_entry && r.code.count(f.to);
  if (!f.internal && !f.self_entry) {
    if (an.routines.count({f.to.address, 1}) && an.routines.count({f.to.address, 0}) &&
        !prog.banked_window(n.in.at.address) && prog.banked_window(f.to.address))
      f.both_banks = true;
  }
  line(transfer(f, 0));
}

void routine_emitter::emit_node(std::map<place, node>::const_iterator it, bool& consumed_next) {
  const node& n = it->second;
  const insn& in = n.in;
  consumed_next = false;
  if (n.label || it->first == r.entry) {
    flush();
    label_lines[lines.size()] = it->first;
    lines.push_back(label_of(it->first) + ":;");
  }
  if (n.check) {
    flush();
    line("if (c.cycles >= c.deadline) ops::deadline_hook(" + hx(in.at.address, 4) + ");");
  }
  if (n.hook) {
    flush();
    line("ops::frame_hook(" + hx(in.at.address, 4) + ");  // per-pass hook");
  }
  line("// " + hex4(in.at.address) + ": " + in.text);
  if (n.may_sync) flush();

  auto callee_call = [&](const target_ref& t) {
    if (t.both_banks)
      return "if (c.bank) " + routine_function({t.to.address, 1}) + "(); else " + routine_function({t.to.address, 0}) +
             "();";
    return routine_function(t.to) + "();";
  };
  auto unwinds = [&](const target_ref& t) {
    bool u = an.routines.at(t.to).may_unwind;
    if (t.both_banks) u = u || an.routines.at({t.to.address, 1}).may_unwind;
    return u;
  };

  switch (n.kind) {
    case flow::call: {
      line("{ " + cycles_plus(in.cycles) + "c.S -= 2; " + callee_call(n.target) + " }");
      if (n.noreturn_call) {
        line("ops::bad_target(" + hx(in.next(), 4) + ", " + std::to_string(in.at.bank) +
             ");  // declared never to return");
        return;
      }
      if (unwinds(n.target)) line("if (c.unwind) { c.unwind = 0; return; }");
      return;
    }
    case flow::call_indirect:
    case flow::jump_indirect: {
      std::vector<std::string> body_lines;
      body_context b{prog, r, n, widescreen, body_lines, error};
      std::string target;
      if (in.what() == kind::transfer) {
        target = reg_read(in.post >> 4, in.next());
      } else {
        const address a = b.effective();
        target = a.constant ? hx(a.value, 4) : "ea";
      }
      line("{");
      for (const std::string& s : body_lines) line("  " + s);
      if (n.kind == flow::call_indirect) {
        line("  " + cycles_plus(in.cycles) + "c.S -= 2; ops::call_address(" + target + ");");
        if (n.noreturn_call)
          line("  ops::bad_target(" + hx(in.next(), 4) + ", " + std::to_string(in.at.bank) +
               ");  // no code follows the call");
        else if (an.any_unwind) line("  if (c.unwind) { c.unwind = 0; return; }");
        line("}");
      } else {
        line("  " + cycles_plus(in.cycles) + "return ops::call_address(" + target + ");");
        line("}");
      }
      return;
    }
    case flow::jump: line(transfer(n.target, in.cycles)); return;
    case flow::ret:
      if (in.what() == kind::ret) {
        line(cycles_plus(in.cycles) + "c.S += 2; return;");
      } else {
        std::vector<std::string> body_lines;
        bool has_f = false;
        if (!body(n, body_lines, 0, 0, has_f)) return;
        line("{");
        for (const std::string& s : body_lines) line("  " + s);
        line("}");
        line(cycles_plus(in.cycles) + "return;");
      }
      return;
    case flow::ret_unwind: {
      // LEAS 2,S then RTS: drop the caller's return address and return to the caller's caller.
      const place rts_at = prog.normalise({in.next(), in.at.bank});
      const node& rts = r.code.at(rts_at);
      line("c.S += 2;");
      pending += in.cycles;
      line("// " + hex4(rts.in.at.address) + ": " + rts.in.text + " (returns to the caller's caller)");
      line(cycles_plus(rts.in.cycles) + "c.S += 2; c.unwind = 1; return;");
      consumed_next =
          std::next(it) != r.code.end() && std::next(it)->first == rts_at && !rts.label && !rts.check && !rts.hook;
      return;
    }
    case flow::rti: line(cycles_plus(in.row->cycles_taken) + "return;"); return;
    case flow::trap: line(cycles_plus(in.cycles) + "ops::trap_halt(" + hx(in.at.address, 4) + ");"); return;
    case flow::branch: {
      // Branch not fused with a flag producer: the condition reads the flag bytes.
      const uint8_t reads = in.row->flags_read;
      const unsigned cond = in.bytes[in.size == 2 ? 0 : 1] & 15;
      const int taken = in.row->cycles_taken, not_taken = in.row->cycles;
      const int saved = pending;
      line("if (m6809::branch_taken(" + std::to_string(cond) + ", recompiled::cc_of<" + h2(reads) + ">(c))) { " +
           transfer(n.target, taken) + " }");
      pending = saved + not_taken;
      return;
    }
    case flow::next:
    case flow::skip: break;
  }

  // Ordinary instruction, possibly fused with the conditional branch that follows.
  auto nx = std::next(it);
  const node* br = nullptr;
  if (nx != r.code.end() && nx->second.kind == flow::branch && !nx->second.label && !nx->second.check &&
      !nx->second.hook && nx->first == prog.normalise({in.next(), in.at.bank}) && (nx->second.reads & n.writes))
    br = &nx->second;
  uint8_t store = n.writes & n.live_out;
  if (br) store = n.writes & br->live_out;
  const uint8_t need = br ? (br->reads & n.writes) : 0;
  std::vector<std::string> body_lines;
  bool has_f = false;
  if (!body(n, body_lines, store, need, has_f)) return;
  if (br && !has_f) {
    br = nullptr;
    body_lines.clear();
    if (!body(n, body_lines, n.writes & n.live_out, 0, has_f)) return;
  }
  const bool block =
      body_lines.size() > 1 || br || (body_lines.size() == 1 && body_lines[0].find("const ") != std::string::npos);
  if (block) line("{");
  for (const std::string& s : body_lines) line((block ? "  " : "") + s);
  pending += in.cycles;
  if (br) {
    const insn& bi = br->in;
    line("// " + hex4(bi.at.address) + ": " + bi.text);
    const uint8_t local = br->reads & n.writes, fields = br->reads & ~n.writes;
    const unsigned cond = bi.bytes[bi.size == 2 ? 0 : 1] & 15;
    std::string cc = "(f & " + h2(local) + ")";
    if (fields) cc += " | recompiled::cc_of<" + h2(fields) + ">(c)";
    const int saved = pending;
    line("  if (m6809::branch_taken(" + std::to_string(cond) + ", static_cast<uint8_t>(" + cc + "))) { " +
         transfer(br->target, bi.row->cycles_taken) + " }");
    pending = saved + bi.row->cycles;
    consumed_next = true;
  }
  if (block) line("}");
}

void routine_emitter::emit() {
  if (r.code.begin()->first != r.entry) line(goto_label(r.entry));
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
        flush();
        fall_transfer(ln);
      }
    } else {
      pending = 0;
    }
    it = after;
  }
}

}  // namespace recomp
