// Routine discovery, routine code, direct-page tracking, the unwind rule and flag liveness.
#include "analysis.h"

#include <algorithm>
#include <deque>
#include <functional>

namespace recomp {

namespace {

using m6809::kind;
using m6809::mode;

// TFR/EXG register code of the source (high nibble) and destination (low nibble).
int reg_src(const insn& in) { return in.post >> 4; }
int reg_dst(const insn& in) { return in.post & 15; }
constexpr int code_pc = 5, code_cc = 10;

// How control leaves an instruction (before the unwind rule).
flow flow_of(const insn& in) {
  switch (in.what()) {
    case kind::call: return in.mode() == mode::indexed ? flow::call_indirect : flow::call;
    case kind::jump: return in.mode() == mode::extended ? flow::jump : flow::jump_indirect;
    case kind::branch_always: return flow::jump;
    case kind::branch_never: return flow::skip;
    case kind::branch_if: return flow::branch;
    case kind::ret: return flow::ret;
    case kind::rti: return flow::rti;
    case kind::swi: return flow::trap;
    case kind::pull: return in.post & 0x80 ? flow::ret : flow::next;
    case kind::transfer: return reg_dst(in) == code_pc ? flow::jump_indirect : flow::next;
    default: return flow::next;
  }
}

// The address a direct call, jump or branch goes to.
uint16_t direct_target(const insn& in) { return in.mode() == mode::extended ? in.operand : in.target; }

bool is_leas_2s(const insn& in) {
  if (in.what() != kind::lea || in.on() != m6809::reg::s || in.ix.indirect || in.ix.reg != 3) return false;
  return (in.ix.form == m6809::index_form::offset5 || in.ix.form == m6809::index_form::offset8) && in.operand == 2;
}

struct error_sink {
  std::string& error;
  bool fail(const std::string& m) {
    if (error.empty()) error = m;
    return false;
  }
};

}  // namespace

bool analyse(program& prog, analysis& out, std::string& error, const analysis_limits& limits) {
  const description& d = *prog.desc;
  error.clear();
  error_sink sink{error};
  out = analysis{};
  const std::string& file = d.file;
  auto at_line = [&](int line) { return file + ":" + std::to_string(line) + ": "; };

  // --- Seeds: vectors, entries, tables -------------------------------------------------------
  struct seed {
    place at;
    std::string label;
    bool listed = false;
    bool indirect = false;
    bool outside = false;
  };
  std::map<place, seed> seeds;
  auto add_seed = [&](place p, const std::string& label, bool indirect, bool outside = false) {
    p = prog.normalise(p);
    seed& s = seeds[p];
    s.at = p;
    if (!label.empty()) {
      s.label = label;
      s.listed = true;
    }
    s.indirect = s.indirect || indirect;
    s.outside = s.outside || outside;
  };
  if (d.have_reset) out.reset = prog.normalise(d.reset.at);
  else out.reset = prog.normalise({prog.code_word({0xFFFE, 0}, 0), 0});
  add_seed(out.reset, d.have_reset ? d.reset.label : "RESET", false);
  if (d.have_irq) {
    out.irq = prog.normalise(d.irq.at);
    out.have_irq = true;
  } else if (d.map != memory_map::flat) {
    const uint16_t v = prog.code_word({0xFFF8, 0}, 0);
    if (v != 0xFFFF && v != 0x0000) {
      out.irq = prog.normalise({v, 0});
      out.have_irq = true;
    }
  }
  if (out.have_irq) add_seed(out.irq, d.have_irq ? d.irq.label : "IRQ", false);
  if (d.have_reset && !d.reset.label.empty()) seeds[out.reset].label = d.reset.label;
  for (const entry_decl& e : d.entries) add_seed(e.at, e.label, e.outside, e.outside);
  for (const variant_decl& v : d.variants) add_seed(v.routine, "", false);  // the variants' routines are rows
  for (const table_decl& t : d.tables) {
    for (int i = 0; i < t.count; ++i) {
      const uint16_t a = prog.code_word(t.at, static_cast<uint16_t>(2 * i));
      place p{a, static_cast<uint8_t>(t.target_bank)};
      add_seed(p, "", true);
    }
  }
  std::set<place> noreturn;
  for (const entry_decl& e : d.noreturns) noreturn.insert(prog.normalise(e.at));

  // Target of a direct transfer from `src` to `addr`.
  auto resolve = [&](place src, uint16_t addr, bool& both) {
    both = false;
    place p = prog.normalise({addr, 0});
    if (!prog.banked_window(p.address)) return p;
    if (prog.banked_window(src.address)) return place{p.address, src.bank};
    const bool has0 = seeds.count({p.address, 0}) > 0, has1 = seeds.count({p.address, 1}) > 0;
    if (has1 && !has0) return place{p.address, 1};
    both = has0 && has1;
    return p;
  };

  // --- Global walk: every instruction reachable from the seeds, and the call/jump targets ----
  std::map<place, insn> decoded;
  std::map<place, place> reached_from;
  std::set<place> entries;
  for (const auto& [p, s] : seeds) entries.insert(p);
  std::set<place> extra_entries;  // both-banks targets, discovered as bank 0 and bank 1
  std::deque<place> work(entries.begin(), entries.end());
  auto where = [&](place p) {
    auto it = reached_from.find(p);
    return it == reached_from.end() ? std::string() : " (reached from " + place_name(it->second) + ")";
  };
  // Places reached only as the continuation after a call: if no code stands there, the callee
  // is taken not to return to that call (a warning says so).
  std::set<place> after_call, reached_otherwise, dead_after_call;
  auto push = [&](place from, place to) {
    to = prog.normalise(to);
    if (!decoded.count(to) && !reached_from.count(to)) reached_from[to] = from;
    reached_otherwise.insert(to);
    work.push_back(to);
  };
  auto push_after_call = [&](place from, place to) {
    to = prog.normalise(to);
    if (!decoded.count(to) && !reached_from.count(to)) reached_from[to] = from;
    after_call.insert(to);
    work.push_back(to);
  };
  std::set<place> visited;
  while (!work.empty()) {
    const place p = work.front();
    work.pop_front();
    if (!visited.insert(p).second) continue;
    if (p.bank == 1 && prog.images.bank1.empty())
      return sink.fail(place_name(p) + ": code in the second bank, but no second-bank image was given" + where(p));
    const insn in = decode(prog, p);
    if (!in.row && after_call.count(p) && !reached_otherwise.count(p) && !entries.count(p)) {
      dead_after_call.insert(p);
      out.warnings.push_back(place_name(p) + ": no code after the call at " + place_name(reached_from[p]) +
                             "; the callee is taken not to return there");
      continue;
    }
    if (!in.row) {
      if (entries.count(p))
        return sink.fail(place_name(p) + ": routine entry is not code (undefined opcode " + in.text + ")" + where(p));
      return sink.fail(place_name(p) + ": undefined opcode " + in.text + where(p));
    }
    if (in.mode() == mode::indexed && !in.ix.documented)
      return sink.fail(place_name(p) + ": " + in.text + ": undocumented indexed postbyte $" + hex4(in.post).substr(2) + where(p));
    const kind k = in.what();
    if (k == kind::cwai || k == kind::sync || k == kind::swi2 || k == kind::swi3)
      return sink.fail(place_name(p) + ": " + in.row->mnemonic + " has no operation in the runtime" + where(p));
    if (k == kind::exchange && (reg_src(in) == code_pc || reg_dst(in) == code_pc))
      return sink.fail(place_name(p) + ": EXG with PC has no translation" + where(p));
    if ((k == kind::jump || k == kind::call) && in.mode() == mode::direct)
      return sink.fail(place_name(p) + ": " + in.text + ": a jump into the direct page has no translation" + where(p));
    decoded[p] = in;
    const place next = prog.normalise({in.next(), p.bank});
    bool both = false;
    auto enter = [&](place tp) {  // a routine entry reached by a direct call or JMP
      entries.insert(tp);
      push(p, tp);
      if (both) {
        entries.insert({tp.address, 1});
        push(p, {tp.address, 1});
      }
    };
    switch (flow_of(in)) {
      case flow::call: {
        const place tp = resolve(p, direct_target(in), both);
        enter(tp);
        if (!noreturn.count(tp)) push_after_call(p, next);
        break;
      }
      case flow::call_indirect:
        push_after_call(p, next);
        break;
      case flow::jump:
        if (k == kind::jump) enter(resolve(p, in.operand, both));
        else push(p, resolve(p, in.target, both));
        break;
      case flow::branch:
        push(p, resolve(p, in.target, both));
        push(p, next);
        break;
      case flow::next:
      case flow::skip:
        push(p, next);
        break;
      default:  // no successor
        break;
    }
  }
  (void)extra_entries;

  // --- Routines and their code ---------------------------------------------------------------
  for (const place& e : entries) {
    routine r;
    r.entry = e;
    auto s = seeds.find(e);
    if (s != seeds.end()) {
      r.label = s->second.label;
      r.listed_label = s->second.listed;
      r.indirect_target = s->second.indirect;
      r.outside_entry = s->second.outside;
    }
    if (r.label.empty()) {
      r.label = e.bank ? "K" : "L";
      r.label += hex4(e.address);
    }
    r.noreturn = noreturn.count(e) > 0;
    out.routines[e] = r;
  }
  for (const entry_decl& h : d.hooks)
    if (!decoded.count(prog.normalise(h.at)))
      return sink.fail(at_line(h.line) + "hook address " + place_name(h.at) + " is not an instruction of the program");
  for (const dp_decl& x : d.dps)
    if (!out.routines.count(prog.normalise(x.at)))
      return sink.fail(at_line(x.line) + "'dp' names " + place_name(x.at) + ", which is not a routine entry");
  for (const variant_decl& v : d.variants)
    if (!out.routines.count(prog.normalise(v.routine)))
      return sink.fail(at_line(v.line) + "variant routine " + place_name(v.routine) + " is not a routine entry");
  for (const entry_decl& e : d.noreturns)
    if (!out.routines.count(prog.normalise(e.at)))
      return sink.fail(at_line(e.line) + "'noreturn' names " + place_name(e.at) + ", which is not a routine entry");

  for (auto& [entry, r] : out.routines) {
    auto make_ref = [&](place from, uint16_t addr) {
      target_ref t;
      bool both = false;
      t.to = resolve(from, addr, both);
      t.both_banks = both;
      if (t.to == entry) t.self_entry = true;
      else if (!out.routines.count(t.to)) t.internal = true;
      return t;
    };
    std::deque<place> todo{entry};
    while (!todo.empty()) {
      const place p = todo.front();
      todo.pop_front();
      if (r.code.count(p)) continue;
      node n;
      n.in = decoded.at(p);
      const insn& in = n.in;
      target_ref fall = make_ref(p, in.next());
      auto follow = [&](const target_ref& t) {
        if (t.internal) todo.push_back(t.to);
      };
      n.kind = flow_of(in);
      switch (n.kind) {
        case flow::call:
          n.target = make_ref(p, direct_target(in));
          n.target.internal = false;
          n.target.self_entry = false;
          n.noreturn_call = noreturn.count(n.target.to) > 0 || dead_after_call.count(fall.to) > 0;
          if (!n.noreturn_call) follow(fall);
          break;
        case flow::call_indirect:
          n.noreturn_call = dead_after_call.count(fall.to) > 0;
          if (!n.noreturn_call) follow(fall);
          break;
        case flow::jump:
          n.target = make_ref(p, direct_target(in));
          if (in.what() == kind::jump) n.target.internal = false;  // a JMP target is always a routine
          else follow(n.target);
          break;
        case flow::branch:
          n.target = make_ref(p, in.target);
          follow(n.target);
          follow(fall);
          break;
        case flow::next:
        case flow::skip:
          follow(fall);
          break;
        default:
          break;
      }
      n.target.to = prog.normalise(n.target.to);
      r.code[p] = n;
    }
    // LEAS 2,S directly followed by RTS: the unwind return.
    for (auto& [p, n] : r.code) {
      if (!is_leas_2s(n.in)) continue;
      auto it = r.code.find(prog.normalise({n.in.next(), p.bank}));
      if (it != r.code.end() && it->second.in.what() == kind::ret) {
        n.fused_leas = true;
        n.kind = flow::ret_unwind;
        r.may_unwind = true;
      }
    }
    // Labels and checks: internal targets; a target at or before its branch heads a loop.
    r.code.at(entry).check = true;
    for (auto& [p, n] : r.code) {
      if ((n.kind == flow::branch || n.kind == flow::jump) && n.target.internal) {
        node& t = r.code.at(n.target.to);
        t.label = true;
        if (n.target.to.address <= p.address) t.check = true;
      }
    }
    // Fall-through into an instruction that does not follow in address order needs a label.
    for (auto it = r.code.begin(); it != r.code.end(); ++it) {
      const node& n = it->second;
      if (n.kind == flow::jump || n.kind == flow::jump_indirect || n.kind == flow::ret || n.kind == flow::rti ||
          n.kind == flow::trap || n.kind == flow::ret_unwind || (n.kind == flow::call && n.noreturn_call))
        continue;
      const place f = prog.normalise({n.in.next(), it->first.bank});
      auto nx = std::next(it);
      if (r.code.count(f) && (nx == r.code.end() || nx->first != f)) {
        node& t = r.code.at(f);
        t.label = true;
        if (f.address <= it->first.address) t.check = true;
      }
    }
    for (const entry_decl& h : d.hooks) {
      auto it = r.code.find(prog.normalise(h.at));
      if (it != r.code.end()) it->second.hook = true;
    }
  }

  // Every round of a fix-point loop but the last changes a routine's value, and each value only
  // moves one way through a few levels (DP: unset, one page, unknown; flag sets: five bits), so
  // a well-formed analysis settles within a small multiple of the routine count.
  const int default_rounds = 16 + 12 * static_cast<int>(out.routines.size());
  auto not_settled = [](const char* what, int rounds, const routine& r) {
    return "the " + std::string(what) + " analysis did not settle in " + std::to_string(rounds) +
           " rounds (routine " + r.label + " at " + place_name(r.entry) + " still changing)";
  };

  // --- Direct page ---------------------------------------------------------------------------
  std::map<place, int> declared_dp;
  for (const dp_decl& x : d.dps) declared_dp[prog.normalise(x.at)] = x.value;
  const int dp_rounds = limits.dp_rounds ? limits.dp_rounds : default_rounds;
  const routine* unsettled = nullptr;  // a routine whose values changed in the last round
  for (int round = 0; round < dp_rounds; ++round) {
    std::map<place, int> incoming;  // meet of DP at call and jump sites
    const routine* changed = nullptr;
    for (auto& [entry, r] : out.routines) {
      std::map<place, dp_values> in_state;
      dp_values start;
      start.dp = dp_entry;
      in_state[entry] = start;
      std::deque<place> todo{entry};
      int exit = dp_top;
      auto resolve_dp = [&](int v) { return v == dp_entry ? r.entry_dp : v; };
      auto to_succ = [&](place s, const dp_values& st) {
        auto it = in_state.find(s);
        dp_values merged = it == in_state.end() ? st : meet_values(it->second, st);
        if (it == in_state.end() || !(merged == it->second)) {
          in_state[s] = merged;
          todo.push_back(s);
        }
      };
      auto note_incoming = [&](place t, int v) {
        auto [it, fresh] = incoming.emplace(t, v);
        if (!fresh) it->second = meet_dp(it->second, v);
      };
      while (!todo.empty()) {
        const place p = todo.front();
        todo.pop_front();
        node& n = r.code.at(p);
        const dp_values st = in_state.at(p);
        n.dp = st.dp;
        const insn& in = n.in;
        const dp_values o = step_values(in, st, n.pulls_unknown_dp);
        auto callee_exit = [&](const target_ref& t, int before) {
          const routine& c = out.routines.at(t.to);
          int e = c.exit_dp;
          if (t.both_banks) e = meet_dp(e, out.routines.at({t.to.address, 1}).exit_dp);
          if (e == dp_top || e == dp_entry) return before;
          return e;
        };
        auto leave = [&](const target_ref& t, const dp_values& v) {
          if (t.internal) to_succ(t.to, v);
          else if (t.self_entry) to_succ(entry, v);
          else {
            note_incoming(t.to, resolve_dp(v.dp));
            if (t.both_banks) note_incoming({t.to.address, 1}, resolve_dp(v.dp));
            const int e = callee_exit(t, v.dp);
            if (out.routines.at(t.to).exit_dp != dp_top) exit = meet_dp(exit, e);
          }
        };
        auto fall = [&]() {
          bool both = false;
          target_ref f;
          f.to = resolve(p, in.next(), both);
          f.both_banks = both;
          f.self_entry = f.to == entry;
          f.internal = !f.self_entry && !out.routines.count(f.to);
          return f;
        };
        switch (n.kind) {
          case flow::next:
          case flow::skip:
          case flow::branch:
          case flow::jump: {
            if (n.kind == flow::branch || n.kind == flow::jump) leave(n.target, o);
            if (n.kind != flow::jump) leave(fall(), o);
            break;
          }
          case flow::call: {
            note_incoming(n.target.to, resolve_dp(o.dp));
            if (n.target.both_banks) note_incoming({n.target.to.address, 1}, resolve_dp(o.dp));
            const routine& c = out.routines.at(n.target.to);
            dp_values after = o;
            after.dp = callee_exit(n.target, o.dp);
            after.a = after.b = dp_unknown;
            forget_escaped_stacks(after);
            if (c.may_unwind) exit = meet_dp(exit, after.dp);
            if (!n.noreturn_call) leave(fall(), after);
            break;
          }
          case flow::call_indirect: {
            dp_values after = o;  // indirect callees are assumed to keep DP
            after.a = after.b = dp_unknown;
            forget_escaped_stacks(after);
            if (!n.noreturn_call) leave(fall(), after);
            break;
          }
          case flow::ret:
          case flow::ret_unwind:
            exit = meet_dp(exit, o.dp);
            break;
          default:
            break;
        }
      }
      if (exit != r.exit_dp) {
        r.exit_dp = exit;
        changed = &r;
      }
    }
    for (auto& [entry, r] : out.routines) {
      int v;
      auto dec = declared_dp.find(entry);
      if (dec != declared_dp.end()) v = dec->second;
      else {
        v = dp_top;
        auto inc = incoming.find(entry);
        if (inc != incoming.end()) v = inc->second;
        if (entry == out.reset) v = meet_dp(v, 0);
        if (r.indirect_target || (out.have_irq && entry == out.irq))
          v = meet_dp(v, d.default_dp >= 0 ? d.default_dp : dp_unknown);
        if (v == dp_top) v = d.default_dp >= 0 ? d.default_dp : dp_unknown;
      }
      if (v != r.entry_dp) {
        r.entry_dp = v;
        changed = &r;
      }
    }
    unsettled = changed;
    if (!changed) break;
  }
  if (unsettled) return sink.fail(not_settled("direct-page", dp_rounds, *unsettled));
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      if (n.dp == dp_entry) n.dp = r.entry_dp;
      if (n.in.mode() == mode::direct && (n.dp < 0 || n.dp > 255)) {
        std::string why = "give its DP with a 'dp' line";
        for (const auto& [q, m] : r.code)
          if (m.pulls_unknown_dp) {
            why = "the DP pulled at " + place_name(q) + " is not a byte known to be on the stack";
            break;
          }
        return sink.fail(place_name(p) + ": " + n.in.text + ": the direct page is not known here (routine " + r.label +
                         " at " + place_name(entry) + "); " + why);
      }
    }
  }

  // Memory accesses that can reach the I/O window need the pending cycles first.
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      const insn& in = n.in;
      const kind k = in.what();
      bool touches = false;
      const bool wide = m6809::memory_operand_bytes(*in.row) == 2;
      // A constant access reaches the I/O window when its byte, or the next one for 16 bits, is there.
      auto io_at = [&](uint16_t a, bool two) {
        return prog.classify(a) == region::io || (two && prog.classify(static_cast<uint16_t>(a + 1)) == region::io);
      };
      const bool access = m6809::accesses_memory(*in.row);
      switch (in.mode()) {
        case mode::indexed:
          {
            const bool constant = in.ix.form == m6809::index_form::pcr8 || in.ix.form == m6809::index_form::pcr16 ||
                                  in.ix.form == m6809::index_form::extended_address;
            const uint16_t a = in.ix.form == m6809::index_form::extended_address
                                   ? in.operand
                                   : static_cast<uint16_t>(in.next() + static_cast<int16_t>(in.operand));
            if (in.ix.indirect) touches = (constant ? io_at(a, true) : true) || access;  // the pointer, then the access
            else touches = access && (constant ? io_at(a, wide) : true);
          }
          break;
        case mode::direct:
          touches = access && io_at(static_cast<uint16_t>(n.dp << 8 | in.operand), wide);
          break;
        case mode::extended:
          touches = access && io_at(in.operand, wide);
          break;
        default:
          break;
      }
      if (touches && d.map != memory_map::flat) n.may_sync = true;
      if ((k == kind::orcc && (in.operand & m6809::fI)) || (k == kind::andcc && !(in.operand & m6809::fI))) n.may_sync = true;
      if ((k == kind::transfer || k == kind::exchange) &&
          (reg_dst(in) == code_cc || (k == kind::exchange && reg_src(in) == code_cc)))
        n.may_sync = true;
      if (k == kind::pull && (in.post & 1)) n.may_sync = true;
      if (n.hook) n.may_sync = true;
    }
  }

  // --- Unwind: routines that can return to their caller's caller -------------------------------
  for (bool changed = true; changed;) {
    changed = false;
    for (auto& [entry, r] : out.routines) {
      if (r.may_unwind) continue;
      for (auto& [p, n] : r.code) {
        bool u = false;
        if (n.kind == flow::jump_indirect) u = out.any_unwind;
        auto tail = [&](const target_ref& t) {
          if (!t.internal && !t.self_entry && out.routines.count(t.to)) {
            u = u || out.routines.at(t.to).may_unwind;
            if (t.both_banks) u = u || out.routines.at({t.to.address, 1}).may_unwind;
          }
        };
        if (n.kind == flow::jump || n.kind == flow::branch) tail(n.target);
        if (n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip || n.kind == flow::call ||
            (n.kind == flow::call_indirect && !n.noreturn_call)) {
          bool both = false;
          target_ref f;
          f.to = resolve(p, n.in.next(), both);
          f.internal = !out.routines.count(f.to);
          f.self_entry = f.to == entry;
          f.both_banks = both;
          if (!(n.kind == flow::call && n.noreturn_call)) tail(f);
        }
        if (u) {
          r.may_unwind = true;
          changed = true;
          break;
        }
      }
      if (r.may_unwind) out.any_unwind = true;
    }
    bool any = false;
    for (auto& [e, r] : out.routines) any = any || r.may_unwind;
    if (any && !out.any_unwind) {
      out.any_unwind = true;
      changed = true;
    }
  }

  // --- Flags ---------------------------------------------------------------------------------
  for (auto& [entry, r] : out.routines) {
    for (auto& [p, n] : r.code) {
      const m6809::flag_use u = m6809::flags_for_postbyte(*n.in.row, n.in.post);
      n.reads = u.read & all_flags;
      n.writes = u.written & all_flags;
      if (n.in.what() == kind::daa) n.writes = m6809::fN | m6809::fZ | m6809::fC;  // the runtime's daa keeps V
      // SWI ends in the halt, which pushes nothing: no flag is read there (unless every sync point
      // counts as reading them all, for comparisons with the interpreter).
      if (n.in.what() == kind::swi) n.reads = d.exact_flags ? all_flags : 0;
      if (d.exact_flags && (n.may_sync || n.check || n.hook)) n.reads = all_flags;
    }
  }
  auto fall_ref = [&](const routine& r, place p, const node& n) {
    bool both = false;
    target_ref f;
    f.to = resolve(p, n.in.next(), both);
    f.both_banks = both;
    f.self_entry = f.to == r.entry;
    f.internal = !f.self_entry && !out.routines.count(f.to);
    return f;
  };
  auto has_fall = [](const node& n) {
    return n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip ||
           ((n.kind == flow::call || n.kind == flow::call_indirect) && !n.noreturn_call);
  };
  // Flags certainly written on every path from the entry to a return.
  for (auto& [e, r] : out.routines) r.must_set = all_flags;
  const int must_rounds = limits.must_set_rounds ? limits.must_set_rounds : default_rounds;
  for (int round = 0; round < must_rounds; ++round) {
    const routine* changed = nullptr;
    for (auto& [entry, r] : out.routines) {
      std::map<place, uint8_t> must_in;
      for (auto& [p, n] : r.code) must_in[p] = all_flags;
      must_in[entry] = 0;
      uint8_t at_return = all_flags;
      bool returns = false;
      for (bool again = true; again;) {
        again = false;
        for (auto& [p, n] : r.code) {
          uint8_t o = must_in[p] | n.writes;
          auto callee_must = [&](const target_ref& t) {
            uint8_t m = out.routines.at(t.to).must_set;
            if (t.both_banks) m &= out.routines.at({t.to.address, 1}).must_set;
            return m;
          };
          if (n.kind == flow::call) {
            const uint8_t cm = callee_must(n.target);
            if (out.routines.at(n.target.to).may_unwind) {
              at_return &= o | cm;
              returns = true;
            }
            o |= cm;
          }
          if (n.kind == flow::call_indirect && out.any_unwind) {
            at_return &= o;
            returns = true;
          }
          n.must_out = o;
          auto flow_to = [&](const target_ref& t) {
            if (t.internal || t.self_entry) {
              const place s = t.self_entry ? entry : t.to;
              if (s == entry) return;  // the entry starts with nothing written
              const uint8_t v = must_in[s] & o;
              if (v != must_in[s]) {
                must_in[s] = v;
                again = true;
              }
            } else {
              at_return &= o | callee_must(t);
              returns = true;
            }
          };
          if (n.kind == flow::branch || n.kind == flow::jump) flow_to(n.target);
          if (has_fall(n)) flow_to(fall_ref(r, p, n));
          if (n.kind == flow::ret || n.kind == flow::ret_unwind || n.kind == flow::jump_indirect) {
            at_return &= n.kind == flow::jump_indirect ? o : o;
            returns = true;
          }
        }
      }
      const uint8_t v = returns ? at_return : all_flags;
      if (v != r.must_set) {
        r.must_set = v;
        changed = &r;
      }
    }
    unsettled = changed;
    if (!changed) break;
  }
  if (unsettled) return sink.fail(not_settled("flags-written", must_rounds, *unsettled));
  for (auto& [e, r] : out.routines) {
    if (r.outside_entry) r.flags_out = all_flags;  // callers the generator does not see
    if (d.exact_flags) r.flags_out = all_flags;
  }
  const int live_rounds = limits.liveness_rounds ? limits.liveness_rounds : default_rounds;
  for (int round = 0; round < live_rounds; ++round) {
    const routine* changed = nullptr;
    std::map<place, uint8_t> wanted;  // flags read after routines return, from this round
    // Any row can be reached through call_address: what indirect call sites read after the
    // return, and what follows the return of routines that jump indirectly, every routine owes.
    uint8_t indirect_want = 0;
    for (auto& [entry, r] : out.routines) {
      // Backward liveness to a fixpoint inside the routine.
      for (bool again = true; again;) {
        again = false;
        for (auto it = r.code.rbegin(); it != r.code.rend(); ++it) {
          const place p = it->first;
          node& n = it->second;
          auto live_at = [&](const target_ref& t) -> uint8_t {
            if (t.internal) return r.code.at(t.to).live_in;
            return all_flags;  // a branch, jump or fall-through into a routine entry reads all
          };
          uint8_t lo = 0, li = 0;
          switch (n.kind) {
            case flow::next:
            case flow::skip:
              lo = live_at(fall_ref(r, p, n));
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::branch:
              lo = live_at(n.target) | live_at(fall_ref(r, p, n));
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::jump:
              lo = live_at(n.target);
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::jump_indirect:
              lo = all_flags;
              li = all_flags;
              indirect_want |= r.flags_out;
              break;
            case flow::ret:
              lo = r.flags_out;
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::ret_unwind:
              lo = all_flags;
              li = n.reads | (lo & ~n.writes);
              break;
            case flow::rti:
            case flow::trap:
              lo = 0;
              li = n.reads;
              break;
            case flow::call: {
              const routine& c = out.routines.at(n.target.to);
              uint8_t after = n.noreturn_call ? 0 : live_at(fall_ref(r, p, n));
              if (c.may_unwind) after |= r.flags_out;
              uint8_t must = c.must_set, entry_live = c.live_entry;
              if (n.target.both_banks) {
                const routine& c1 = out.routines.at({n.target.to.address, 1});
                must &= c1.must_set;
                entry_live |= c1.live_entry;
                wanted[c1.entry] |= after;
              }
              wanted[c.entry] |= after;
              lo = after;
              li = n.reads | entry_live | (after & ~must);
              break;
            }
            case flow::call_indirect:
              lo = n.noreturn_call ? 0 : live_at(fall_ref(r, p, n));
              if (out.any_unwind) lo |= r.flags_out;
              indirect_want |= lo;
              li = all_flags;
              break;
          }
          // Tail transfers hand this routine's return over to the target.
          auto tail = [&](const target_ref& t) {
            if (!t.internal && !t.self_entry) {
              wanted[t.to] |= r.flags_out;
              if (t.both_banks) wanted[{t.to.address, 1}] |= r.flags_out;
            }
          };
          if (n.kind == flow::jump || n.kind == flow::branch) tail(n.target);
          if (n.kind == flow::next || n.kind == flow::branch || n.kind == flow::skip ||
              ((n.kind == flow::call || n.kind == flow::call_indirect) && !n.noreturn_call))
            tail(fall_ref(r, p, n));
          if (lo != n.live_out || li != n.live_in) {
            n.live_out = lo;
            n.live_in = li;
            again = true;
          }
        }
      }
      const uint8_t le = r.code.at(entry).live_in;
      if (le != r.live_entry) {
        r.live_entry = le;
        changed = &r;
      }
    }
    for (auto& [e, r] : out.routines) wanted[e] |= indirect_want;
    for (auto& [e, want] : wanted) {
      routine& r = out.routines.at(e);
      const uint8_t v = r.flags_out | want;
      if (v != r.flags_out) {
        r.flags_out = v;
        changed = &r;
      }
    }
    unsettled = changed;
    if (!changed) break;
  }
  if (unsettled) return sink.fail(not_settled("flag-liveness", live_rounds, *unsettled));
  if (d.all_flags) {  // no analysis: every flag an instruction writes is stored
    for (auto& [e, r] : out.routines) {
      r.flags_out = all_flags;
      for (auto& [p, n] : r.code) n.live_out = n.live_in = all_flags;
    }
  }
  return true;
}

}  // namespace recomp
