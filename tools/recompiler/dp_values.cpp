// Transfer and meet of the direct-page analysis's values: DP, A, B and the two stacks, byte by
// byte as the 6809 pushes them (PC, U/S, Y, X, DP, B, A, CC; pulls in the reverse order).
//
// What the stacks assume: a routine's pushes lie below the stack pointer it was entered with,
// so nothing the caller holds points at them; they change only through pushes and pulls, moves
// of the stack pointer (LEAS, auto-increment and -decrement, loads), and writes relative to the
// stack register. Once the stack's address has been copied elsewhere, any write through another
// pointer and any call may change every pushed byte. Writes to absolute addresses are taken not
// to land in the stack.
#include "dp_values.h"

#include <algorithm>
#include <string>

namespace recomp {

namespace {

using m6809::index_form;
using m6809::mode;

int reg_src(const insn& in) { return in.post >> 4; }
int reg_dst(const insn& in) { return in.post & 15; }
constexpr int code_u = 3, code_s = 4, code_a = 8, code_b = 9, code_dp = 11;

bool writes_register(const insn& in, char reg) {
  const std::string m = in.row->mnemonic;
  static const char* ops[] = {"LD", "SUB", "SBC", "AND", "EOR", "ADC", "OR", "ADD", "NEG", "COM", "LSR",
                              "ROR", "ASR", "ASL", "ROL", "DEC", "INC", "CLR"};
  for (const char* op : ops)
    if (m == std::string(op) + reg) return true;
  if (m == "LDD" || m == "ADDD" || m == "SUBD" || m == "MUL" || (m == "DAA" && reg == 'A') || (m == "SEX" && reg == 'A'))
    return true;
  if ((m == "PULS" || m == "PULU") && (in.post & (reg == 'A' ? 2 : 4))) return true;
  return false;
}

// Bytes written to memory by a store or a read-modify-write on memory (0: none).
int memory_write_width(const insn& in) {
  const std::string m = in.row->mnemonic;
  const mode md = in.mode();
  if (md != mode::direct && md != mode::indexed && md != mode::extended) return 0;
  if (m == "STA" || m == "STB") return 1;
  if (m.size() == 3 && m.compare(0, 2, "ST") == 0) return 2;  // STD STX STY STU STS
  static const char* rmw[] = {"NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC", "CLR"};
  for (const char* op : rmw)
    if (m == op) return 1;
  return 0;
}

void push(byte_stack& st, int v) { st.push_back(v); }
int pull(byte_stack& st) {
  if (st.empty()) return dp_unknown;
  const int v = st.back();
  st.pop_back();
  return v;
}
// The stack pointer moves by delta bytes: up drops pushed bytes, down reserves unknown ones.
void move_pointer(byte_stack& st, int delta) {
  for (; delta > 0 && !st.empty(); --delta) st.pop_back();
  for (; delta < 0; ++delta) st.push_back(dp_unknown);
}
// A write of `width` bytes at the stack pointer + offset.
void overwrite(byte_stack& st, int offset, int width) {
  for (int i = 0; i < width; ++i) {
    const int from_top = offset + i;
    if (from_top >= 0 && from_top < static_cast<int>(st.size())) st[st.size() - 1 - from_top] = dp_unknown;
  }
}
// Unknown bytes at the bottom say no more than the untracked bytes below them.
void trim(byte_stack& st) {
  size_t n = 0;
  while (n < st.size() && st[n] == dp_unknown) ++n;
  st.erase(st.begin(), st.begin() + static_cast<std::ptrdiff_t>(n));
}

byte_stack meet_stack(const byte_stack& x, const byte_stack& y) {
  const size_t n = std::min(x.size(), y.size());
  byte_stack r(n);
  for (size_t i = 0; i < n; ++i) {  // aligned at the stack pointer: the same offset on both paths
    const int a = x[x.size() - n + i], b = y[y.size() - n + i];
    r[i] = a == b ? a : dp_unknown;
  }
  trim(r);
  return r;
}

bool auto_step(index_form f, int& step, bool& before) {
  switch (f) {
    case index_form::pre_dec1: step = 1, before = true; return true;
    case index_form::pre_dec2: step = 2, before = true; return true;
    case index_form::post_inc1: step = 1, before = false; return true;
    case index_form::post_inc2: step = 2, before = false; return true;
    default: return false;
  }
}

bool has_base_register(index_form f) {
  return f != index_form::pcr8 && f != index_form::pcr16 && f != index_form::extended_address;
}

// The stack of an indexed base register (U or S), or null.
byte_stack* stack_of(dp_values& v, const insn& in) {
  if (!has_base_register(in.ix.form)) return nullptr;
  return in.ix.reg == 3 ? &v.s : in.ix.reg == 2 ? &v.u : nullptr;
}

// Indexed addressing of an instruction other than LEA: the base register's auto-increment or
// -decrement and, for a store, the bytes it writes.
void indexed_access(const insn& in, dp_values& o) {
  byte_stack* base = stack_of(o, in);
  int step = 0;
  bool before = false;
  const bool moves = auto_step(in.ix.form, step, before);
  if (base && moves && before) move_pointer(*base, -step);
  if (const int width = memory_write_width(in)) {
    const bool via_stack = base && !in.ix.indirect;
    if (via_stack) {
      switch (in.ix.form) {
        case index_form::offset5:
        case index_form::offset8:
        case index_form::offset16:
          overwrite(*base, static_cast<int16_t>(in.operand), width);
          break;
        case index_form::zero:
        case index_form::post_inc1:
        case index_form::post_inc2:
        case index_form::pre_dec1:
        case index_form::pre_dec2:
          overwrite(*base, 0, width);
          break;
        default:  // offset in an accumulator
          base->clear();
          break;
      }
    }
    const bool absolute = !has_base_register(in.ix.form) && !in.ix.indirect;
    if (!absolute) {  // through another pointer: any stack whose address escaped
      if (o.s_escaped && !(via_stack && base == &o.s)) o.s.clear();
      if (o.u_escaped && !(via_stack && base == &o.u)) o.u.clear();
    }
  }
  if (base && moves && !before) move_pointer(*base, step);
}

// LEAX, LEAY, LEAS, LEAU.
void load_effective_address(const insn& in, dp_values& o) {
  const char t = in.row->mnemonic[3];
  byte_stack* target = t == 'S' ? &o.s : t == 'U' ? &o.u : nullptr;
  byte_stack* base = stack_of(o, in);
  int step = 0;
  bool before = false;
  const bool moves = auto_step(in.ix.form, step, before);
  if (target && target == base && !in.ix.indirect) {
    switch (in.ix.form) {
      case index_form::offset5:
      case index_form::offset8:
      case index_form::offset16:
        move_pointer(*target, static_cast<int16_t>(in.operand));
        break;
      case index_form::zero:
        break;
      case index_form::pre_dec1:
      case index_form::pre_dec2:
        move_pointer(*target, -step);
        break;
      case index_form::post_inc1:
      case index_form::post_inc2:
        break;  // the register is loaded with its value from before the increment
      default:
        target->clear();
        break;
    }
    return;
  }
  if (base && moves) move_pointer(*base, before ? -step : step);
  if (base && !in.ix.indirect) {  // the target now holds an address in that stack
    if (base == &o.s) o.s_escaped = true;
    else o.u_escaped = true;
  }
  if (target) target->clear();
}

}  // namespace

int meet_dp(int a, int b) {
  if (a == dp_top) return b;
  if (b == dp_top) return a;
  return a == b ? a : dp_unknown;
}

dp_values meet_values(const dp_values& x, const dp_values& y) {
  if (x.dp == dp_top) return y;
  if (y.dp == dp_top) return x;
  dp_values r;
  r.dp = meet_dp(x.dp, y.dp);
  r.a = x.a == y.a ? x.a : dp_unknown;
  r.b = x.b == y.b ? x.b : dp_unknown;
  r.s = meet_stack(x.s, y.s);
  r.u = meet_stack(x.u, y.u);
  r.s_escaped = x.s_escaped || y.s_escaped;
  r.u_escaped = x.u_escaped || y.u_escaped;
  return r;
}

void forget_escaped_stacks(dp_values& v) {
  if (v.s_escaped) v.s.clear();
  if (v.u_escaped) v.u.clear();
}

dp_values step_values(const insn& in, const dp_values& st, bool& pulled_unknown_dp) {
  dp_values o = st;
  pulled_unknown_dp = false;
  const std::string m = in.row->mnemonic;
  if (m == "TFR" || m == "EXG") {
    const int s = reg_src(in), t = reg_dst(in);
    auto value_of = [&](int code) {
      if (code == code_a) return st.a;
      if (code == code_b) return st.b;
      if (code == code_dp) return st.dp;
      return dp_unknown;
    };
    const int sv = value_of(s), tv = value_of(t);
    auto assign = [&](int code, int v) {
      if (code == code_a) o.a = v;
      else if (code == code_b) o.b = v;
      else if (code == code_dp) o.dp = v == dp_top ? dp_unknown : v;
      else if (code == 0) o.a = o.b = dp_unknown;
      else if (code == code_s) o.s.clear();
      else if (code == code_u) o.u.clear();
    };
    auto escape = [&](int code) {
      if (code == code_s) o.s_escaped = true;
      if (code == code_u) o.u_escaped = true;
    };
    escape(s);
    if (m == "EXG") escape(t);
    assign(t, sv);
    if (m == "EXG") assign(s, tv);
    return o;
  }
  if (writes_register(in, 'A')) o.a = dp_unknown;
  if (writes_register(in, 'B')) o.b = dp_unknown;
  if (m == "LDA" && in.mode() == mode::imm8) o.a = in.operand;
  if (m == "LDB" && in.mode() == mode::imm8) o.b = in.operand;
  if (m == "CLRA") o.a = 0;
  if (m == "CLRB") o.b = 0;
  if (m == "LDD" && in.mode() == mode::imm16) o.a = in.operand >> 8, o.b = in.operand & 0xFF;

  if (in.mode() == mode::indexed) {
    if (m.compare(0, 3, "LEA") == 0) load_effective_address(in, o);
    else indexed_access(in, o);
  }
  if (m == "LDS") o.s.clear();
  if (m == "LDU") o.u.clear();
  if (m == "STS") o.s_escaped = true;
  if (m == "STU") o.u_escaped = true;

  if (in.mode() == mode::stack_s || in.mode() == mode::stack_u) {
    const bool on_s = in.mode() == mode::stack_s;
    byte_stack& stack = on_s ? o.s : o.u;
    byte_stack& other = on_s ? o.u : o.s;
    const uint8_t mask = in.post;
    if (m[1] == 'S') {  // push: PC, U/S, Y, X (low byte first), DP, B, A, CC
      for (int bit = 7; bit >= 4; --bit)
        if (mask & (1 << bit)) push(stack, dp_unknown), push(stack, dp_unknown);
      if (mask & 0x40) (on_s ? o.u_escaped : o.s_escaped) = true;
      if (mask & 0x08) push(stack, st.dp);
      if (mask & 0x04) push(stack, st.b);
      if (mask & 0x02) push(stack, st.a);
      if (mask & 0x01) push(stack, dp_unknown);
    } else {  // pull: CC, A, B, DP, X, Y, U/S, PC
      if (mask & 0x01) pull(stack);
      if (mask & 0x02) o.a = pull(stack);
      if (mask & 0x04) o.b = pull(stack);
      if (mask & 0x08) {
        o.dp = pull(stack);
        pulled_unknown_dp = o.dp == dp_unknown;
      }
      for (int bit = 4; bit <= 7; ++bit)
        if (mask & (1 << bit)) pull(stack), pull(stack);
      if (mask & 0x40) other.clear();  // the other stack pointer was loaded
    }
  }
  trim(o.s);
  trim(o.u);
  return o;
}

}  // namespace recomp
