// Discovery: the routine entries (vectors, the description's entries, labels and jump tables,
// the targets of direct calls and jumps), every instruction reachable from them, and each
// routine's code with its flow, labels, loop checks and hooks.
#include <deque>
#include <map>

#include "analysis_passes.h"

namespace recomp {

namespace {

using m6809::kind;
using m6809::mode;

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

// What discovery finds before the routines are built.
struct found_code {
  struct seed {
    place at;
    std::string label;
    bool listed = false;
    bool indirect = false;
    bool outside = false;
  };
  std::map<place, seed> seeds;      // vectors, entries, labels, variants' routines, table targets
  std::set<place> noreturn;         // routines declared never to return
  std::map<place, insn> decoded;    // every reachable instruction
  std::set<place> entries;          // routine entries: the seeds and the direct call and JMP targets
  std::set<place> dead_after_call;  // no code after a call: its callee does not return there
};

// The seeds: vectors, the description's entries, labels and variants, jump-table targets.
void collect_seeds(pass_context& cx, found_code& found) {
  program& prog = cx.prog;
  const description& d = *prog.desc;
  analysis& out = cx.out;
  auto& seeds = found.seeds;
  auto add_seed = [&](place p, const std::string& label, bool indirect, bool outside = false) {
    p = prog.normalise(p);
    found_code::seed& s = seeds[p];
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
  for (const entry_decl& e : d.noreturns) found.noreturn.insert(prog.normalise(e.at));
  for (const auto& [p, s] : seeds) cx.seeds.insert(p);
}

// Every instruction reachable from the seeds, and the routine entries that direct calls and
// jumps add. Fails on code that has no translation.
bool walk_code(pass_context& cx, found_code& found) {
  program& prog = cx.prog;
  analysis& out = cx.out;
  auto resolve = [&](place src, uint16_t addr, bool& both) { return cx.resolve(src, addr, both); };
  auto& decoded = found.decoded;
  auto& entries = found.entries;
  auto& dead_after_call = found.dead_after_call;
  std::map<place, place> reached_from;
  for (const auto& [p, s] : found.seeds) entries.insert(p);
  std::deque<place> work(entries.begin(), entries.end());
  auto where = [&](place p) {
    auto it = reached_from.find(p);
    return it == reached_from.end() ? std::string() : " (reached from " + place_name(it->second) + ")";
  };
  // Places reached only as the continuation after a call: if no code stands there, the callee
  // is taken not to return to that call (a warning says so).
  std::set<place> after_call, reached_otherwise;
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
      return cx.fail(place_name(p) + ": code in the second bank, but no second-bank image was given" + where(p));
    const insn in = decode(prog, p);
    if (!in.row && after_call.count(p) && !reached_otherwise.count(p) && !entries.count(p)) {
      dead_after_call.insert(p);
      out.warnings.push_back(place_name(p) + ": no code after the call at " + place_name(reached_from[p]) +
                             "; the callee is taken not to return there");
      continue;
    }
    if (!in.row) {
      if (entries.count(p))
        return cx.fail(place_name(p) + ": routine entry is not code (undefined opcode " + in.text + ")" + where(p));
      return cx.fail(place_name(p) + ": undefined opcode " + in.text + where(p));
    }
    if (in.mode() == mode::indexed && !in.ix.documented)
      return cx.fail(place_name(p) + ": " + in.text + ": undocumented indexed postbyte $" + hex4(in.post).substr(2) +
                     where(p));
    const kind k = in.what();
    if (k == kind::cwai || k == kind::sync || k == kind::swi2 || k == kind::swi3)
      return cx.fail(place_name(p) + ": " + in.row->mnemonic + " has no operation in the runtime" + where(p));
    if (k == kind::exchange && (reg_src(in) == code_pc || reg_dst(in) == code_pc))
      return cx.fail(place_name(p) + ": EXG with PC has no translation" + where(p));
    if ((k == kind::jump || k == kind::call) && in.mode() == mode::direct)
      return cx.fail(place_name(p) + ": " + in.text + ": a jump into the direct page has no translation" + where(p));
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
        if (!found.noreturn.count(tp)) push_after_call(p, next);
        break;
      }
      case flow::call_indirect: push_after_call(p, next); break;
      case flow::jump:
        if (k == kind::jump) enter(resolve(p, in.operand, both));
        else push(p, resolve(p, in.target, both));
        break;
      case flow::branch:
        push(p, resolve(p, in.target, both));
        push(p, next);
        break;
      case flow::next:
      case flow::skip: push(p, next); break;
      default:  // no successor
        break;
    }
  }
  return true;
}

// A routine record for every entry, after the description's places are checked against them.
bool make_routines(pass_context& cx, const found_code& found) {
  program& prog = cx.prog;
  const description& d = *prog.desc;
  analysis& out = cx.out;
  auto at_line = [&](int line) { return d.file + ":" + std::to_string(line) + ": "; };
  for (const place& e : found.entries) {
    routine r;
    r.entry = e;
    auto s = found.seeds.find(e);
    if (s != found.seeds.end()) {
      r.label = s->second.label;
      r.listed_label = s->second.listed;
      r.indirect_target = s->second.indirect;
      r.outside_entry = s->second.outside;
    }
    if (r.label.empty()) {  // L or K (second bank) and the address
      r.label = hex4(e.address);
      r.label.insert(r.label.begin(), e.bank ? 'K' : 'L');
    }
    r.noreturn = found.noreturn.count(e) > 0;
    out.routines[e] = r;
  }
  for (const entry_decl& h : d.hooks)
    if (!found.decoded.count(prog.normalise(h.at)))
      return cx.fail(at_line(h.line) + "hook address " + place_name(h.at) + " is not an instruction of the program");
  for (const dp_decl& x : d.dps)
    if (!out.routines.count(prog.normalise(x.at)))
      return cx.fail(at_line(x.line) + "'dp' names " + place_name(x.at) + ", which is not a routine entry");
  for (const variant_decl& v : d.variants)
    if (!out.routines.count(prog.normalise(v.routine)))
      return cx.fail(at_line(v.line) + "variant routine " + place_name(v.routine) + " is not a routine entry");
  for (const entry_decl& e : d.noreturns)
    if (!out.routines.count(prog.normalise(e.at)))
      return cx.fail(at_line(e.line) + "'noreturn' names " + place_name(e.at) + ", which is not a routine entry");
  return true;
}

// A routine's code: its instructions up to other routines' entries, with how control leaves
// each one; then the unwind returns, labels, loop checks and hooks.
void build_code(pass_context& cx, const found_code& found, routine& r) {
  program& prog = cx.prog;
  const description& d = *prog.desc;
  const analysis& out = cx.out;
  const place entry = r.entry;
  auto resolve = [&](place src, uint16_t addr, bool& both) { return cx.resolve(src, addr, both); };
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
    n.in = found.decoded.at(p);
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
        n.noreturn_call = found.noreturn.count(n.target.to) > 0 || found.dead_after_call.count(fall.to) > 0;
        if (!n.noreturn_call) follow(fall);
        break;
      case flow::call_indirect:
        n.noreturn_call = found.dead_after_call.count(fall.to) > 0;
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
      case flow::skip: follow(fall); break;
      default: break;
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
  if (d.check_every_instruction)
    for (auto& [p, n] : r.code) n.check = true;
  for (const entry_decl& h : d.hooks) {
    auto it = r.code.find(prog.normalise(h.at));
    if (it != r.code.end()) it->second.hook = true;
  }
}

}  // namespace

bool discover_routines(pass_context& cx) {
  found_code found;
  collect_seeds(cx, found);
  if (!walk_code(cx, found) || !make_routines(cx, found)) return false;
  for (auto& [entry, r] : cx.out.routines) build_code(cx, found, r);
  return true;
}

}  // namespace recomp
