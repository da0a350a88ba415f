/*
 * Turns each construct into text appended to one list of lines, indented by the number of open
 * blocks. Labels, deadline checks and frame hooks first write out the cycles still owed; calls,
 * jumps and exits write only the count passed to them, which take_cycles can supply while clearing
 * what is owed. Labels and gotos are noted as they come and compared in code(), so its result is
 * right only after the last goto.
 */
#include "code_writer.h"

#include <cstdio>

#include "program.h"

namespace recomp {

namespace {

std::string label_name(place p) { return "at_" + hex4(p.address); }

}  // namespace

// `digits` is a minimum width: hx(10, 2) gives 0x0A, but hx(0x123, 2) gives 0x123, which is why h2
// and h4 mask first.
std::string hx(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

std::string cycles_prefix(int n) { return n ? "c.cycles += " + std::to_string(n) + "; " : ""; }

std::string tail_call(const std::string& fn) { return "return " + fn + "();"; }

// No else is needed because the first call returns. The text is two statements, so behind a
// condition it needs braces, which branch() supplies.
std::string tail_call_by_bank(const std::string& bank1_fn, const std::string& bank0_fn) {
  return "if (c.bank) " + tail_call(bank1_fn) + " " + tail_call(bank0_fn);
}

std::string call_by_bank(const std::string& bank1_fn, const std::string& bank0_fn) {
  return "if (c.bank) " + bank1_fn + "(); else " + bank0_fn + "();";
}

void code_writer::label(place p) {
  // Must come first: it may append a line, and the label's index is taken from the size of the
  // list.
  flush_cycles();
  label_lines_[lines_.size()] = p;
  lines_.push_back(label_name(p) + ":;");
}

std::string code_writer::go_to(place p) {
  jumped_to_.insert(p);
  return "goto " + label_name(p) + ";";
}

void code_writer::line(const std::string& s) { lines_.push_back(std::string(2 + 2 * depth_, ' ') + s); }

void code_writer::comment(uint16_t address, const std::string& text) {
  lines_.push_back("  // " + hex4(address) + ": " + text);
}

void code_writer::open_block() {
  line("{");
  ++depth_;
}

void code_writer::close_block() {
  --depth_;
  line("}");
}

void code_writer::statements(const std::vector<statement>& body) {
  for (const statement& s : body) line(s.text);
}

void code_writer::branch(unsigned cond, const std::string& cc, const std::string& taken) {
  line("if (m6809::branch_taken(" + std::to_string(cond) + ", " + cc + ")) { " + taken + " }");
}

void code_writer::call(int cycles, const std::string& callee) {
  line("{ " + cycles_prefix(cycles) + "c.S -= 2; " + callee + " }");
}

void code_writer::call_address(int cycles, const std::string& target) {
  line(cycles_prefix(cycles) + "c.S -= 2; ops::call_address(" + target + ");");
}

void code_writer::jump_address(int cycles, const std::string& target) {
  line(cycles_prefix(cycles) + "return ops::call_address(" + target + ");");
}

void code_writer::bad_target(uint16_t next, uint8_t bank, const char* why) {
  line("ops::bad_target(" + h4(next) + ", " + std::to_string(bank) + ");  // " + why);
}

void code_writer::unwind_check() { line("if (c.unwind) { c.unwind = 0; return; }"); }

void code_writer::ret(int cycles) { line(cycles_prefix(cycles) + "c.S += 2; return;"); }

// After drop_return_address has moved S past one return address, this moves it past the next, so
// the caller that finds c.unwind set returns without touching S.
void code_writer::ret_unwind(int cycles) { line(cycles_prefix(cycles) + "c.S += 2; c.unwind = 1; return;"); }

void code_writer::drop_return_address() { line("c.S += 2;"); }

void code_writer::leave(int cycles) { line(cycles_prefix(cycles) + "return;"); }

void code_writer::trap(int cycles, uint16_t address) {
  line(cycles_prefix(cycles) + "ops::trap_halt(" + h4(address) + ");");
}

void code_writer::deadline_check(uint16_t address) {
  // The test below reads c.cycles, so what is owed must be added before it.
  flush_cycles();
  line("if (c.cycles >= c.deadline) ops::deadline_hook(" + h4(address) + ");");
}

void code_writer::frame_hook(uint16_t address) {
  flush_cycles();
  line("ops::frame_hook(" + h4(address) + ");  // per-pass hook");
}

// With 7 cycles owed and an extra of 4 this gives 11, and a flush right after it writes nothing.
int code_writer::take_cycles(int extra) {
  const int n = pending_ + extra;
  pending_ = 0;
  return n;
}

void code_writer::flush_cycles() {
  if (pending_) line("c.cycles += " + std::to_string(pending_) + ";");
  pending_ = 0;
}

std::vector<std::string> code_writer::code() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto label = label_lines_.find(i);
    if (label == label_lines_.end() || jumped_to_.count(label->second)) out.push_back(lines_[i]);
  }
  return out;
}

}  // namespace recomp
