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

namespace recomp {

namespace {

using m6809::index_form;
using m6809::kind;
using m6809::mode;
using m6809::reg;

int reg_src(const insn& in) { return in.post >> 4; }
int reg_dst(const insn& in) { return in.post & 15; }
constexpr int code_u = 3, code_s = 4, code_a = 8, code_b = 9, code_dp = 11;

// Whether the instruction changes A (or B), other than through TFR, EXG or a pull.
bool changes_accumulator(const insn& in, reg acc) {
  const kind k = in.what();
  const reg on = in.on();
  if (m6809::is_register_operation(k))
    return k != kind::cmp && k != kind::bit && k != kind::store && (on == acc || on == reg::d);
  if (m6809::is_read_modify_write(k)) return k != kind::tst && on == acc;
  if (k == kind::mul) return true;
  if (k == kind::daa || k == kind::sex) return acc == reg::a;  // SEX: B is left as it was
  return false;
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
  if (const int width = m6809::memory_write_bytes(*in.row)) {
    const bool via_stack = base && !in.ix.indirect;
    if (via_stack) {
      switch (in.ix.form) {
        case index_form::offset5:
        case index_form::offset8:
        case index_form::offset16: overwrite(*base, static_cast<int16_t>(in.operand), width); break;
        case index_form::zero:
        case index_form::post_inc1:
        case index_form::post_inc2:
        case index_form::pre_dec1:
        case index_form::pre_dec2: overwrite(*base, 0, width); break;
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
  byte_stack* target = in.on() == reg::s ? &o.s : in.on() == reg::u ? &o.u : nullptr;
  byte_stack* base = stack_of(o, in);
  int step = 0;
  bool before = false;
  const bool moves = auto_step(in.ix.form, step, before);
  if (target && target == base && !in.ix.indirect) {
    switch (in.ix.form) {
      case index_form::offset5:
      case index_form::offset8:
      case index_form::offset16: move_pointer(*target, static_cast<int16_t>(in.operand)); break;
      case index_form::zero: break;
      case index_form::pre_dec1:
      case index_form::pre_dec2: move_pointer(*target, -step); break;
      case index_form::post_inc1:
      case index_form::post_inc2: break;  // the register is loaded with its value from before the increment
      default: target->clear(); break;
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
  const kind k = in.what();
  if (k == kind::transfer || k == kind::exchange) {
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
    if (k == kind::exchange) escape(t);
    assign(t, sv);
    if (k == kind::exchange) assign(s, tv);
    return o;
  }
  if (changes_accumulator(in, reg::a)) o.a = dp_unknown;
  if (changes_accumulator(in, reg::b)) o.b = dp_unknown;
  const bool immediate = in.mode() == mode::imm8 || in.mode() == mode::imm16;
  if (k == kind::load && immediate) {
    if (in.on() == reg::a) o.a = in.operand;
    if (in.on() == reg::b) o.b = in.operand;
    if (in.on() == reg::d) o.a = in.operand >> 8, o.b = in.operand & 0xFF;
  }
  if (k == kind::clr && in.on() == reg::a) o.a = 0;
  if (k == kind::clr && in.on() == reg::b) o.b = 0;

  if (in.mode() == mode::indexed) {
    if (k == kind::lea) load_effective_address(in, o);
    else indexed_access(in, o);
  }
  if (k == kind::load && in.on() == reg::s) o.s.clear();
  if (k == kind::load && in.on() == reg::u) o.u.clear();
  if (k == kind::store && in.on() == reg::s) o.s_escaped = true;
  if (k == kind::store && in.on() == reg::u) o.u_escaped = true;

  if (k == kind::push || k == kind::pull) {
    const bool on_s = in.on() == reg::s;
    byte_stack& stack = on_s ? o.s : o.u;
    byte_stack& other = on_s ? o.u : o.s;
    const uint8_t mask = in.post;
    if (k == kind::push) {  // PC, U/S, Y, X (low byte first), DP, B, A, CC
      for (int bit = 7; bit >= 4; --bit)
        if (mask & (1 << bit)) push(stack, dp_unknown), push(stack, dp_unknown);
      if (mask & 0x40) (on_s ? o.u_escaped : o.s_escaped) = true;
      if (mask & 0x08) push(stack, st.dp);
      if (mask & 0x04) push(stack, st.b);
      if (mask & 0x02) push(stack, st.a);
      if (mask & 0x01) push(stack, dp_unknown);
    } else {  // CC, A, B, DP, X, Y, U/S, PC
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
