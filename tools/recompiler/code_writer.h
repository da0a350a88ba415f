// The C++ text of one routine, written one construct at a time: labels, gotos, branches, calls,
// returns and the statements of an instruction's work. The emitters decide what to write; the
// writer decides how it reads, and keeps the cycles owed until a statement adds them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "description.h"

namespace recomp {

// "0x0A", "0x6123": hexadecimal literals of the given width.
std::string hx(unsigned v, int digits);
inline std::string h2(unsigned v) { return hx(v & 0xFF, 2); }
inline std::string h4(unsigned v) { return hx(v & 0xFFFF, 4); }

// One statement of an instruction's work. `declares`: it names a local (a value, the address
// `ea`), so the instruction's statements need a scope of their own.
struct statement {
  std::string text;
  bool declares = false;
};

// "c.cycles += N; " before the rest of a statement, or nothing for no cycles.
std::string cycles_prefix(int n);

// Fragments of a statement that leaves or calls a routine, by C++ function name.
std::string tail_call(const std::string& fn);  // "return fn();"
std::string tail_call_by_bank(const std::string& bank1_fn, const std::string& bank0_fn);
std::string call_by_bank(const std::string& bank1_fn, const std::string& bank0_fn);

class code_writer {
 public:
  // A place a goto may name: "at_XXXX:;". A label nothing jumps to is left out of code(). The
  // cycles still owed belong to the code before it and are added first.
  void label(place p);
  // "goto at_XXXX;", noting the label as used.
  std::string go_to(place p);
  // A statement (or a statement's second line) at the current depth.
  void line(const std::string& s);
  // An instruction's address and text. It stays at the routine's margin inside blocks too, so the
  // addresses read down one column.
  void comment(uint16_t address, const std::string& text);
  void open_block();
  void close_block();
  void statements(const std::vector<statement>& body);
  // "if (m6809::branch_taken(COND, CC)) { TAKEN }"
  void branch(unsigned cond, const std::string& cc, const std::string& taken);
  // A call of a routine (or a call fragment) after pushing the return address's two bytes; the
  // callee returns by returning.
  void call(int cycles, const std::string& callee);
  // A call or a jump through a run-time address.
  void call_address(int cycles, const std::string& target);
  void jump_address(int cycles, const std::string& target);
  // After a call that must not come back: the runtime reports the address after it.
  void bad_target(uint16_t next, uint8_t bank, const char* why);
  // After a call that may unwind: the unwinding stops at this caller, which returns too.
  void unwind_check();
  void ret(int cycles);         // RTS: pull the return address, return
  void ret_unwind(int cycles);  // RTS after LEAS 2,S: the caller's caller continues
  void drop_return_address();   // LEAS 2,S before that RTS
  void leave(int cycles);       // return with nothing more to pull
  void trap(int cycles, uint16_t address);
  void deadline_check(uint16_t address);
  void frame_hook(uint16_t address);

  // Cycles: an instruction's count waits here until a statement adds it, so runs of straight
  // code add once; every label, check, call and exit adds what is owed.
  void add_cycles(int n) { pending_ += n; }
  int pending_cycles() const { return pending_; }
  int take_cycles(int extra);  // what is owed plus `extra`; nothing is owed afterwards
  void drop_cycles() { pending_ = 0; }
  void flush_cycles();  // "c.cycles += N;" for what is owed

  // The routine's lines without the labels nothing jumps to.
  std::vector<std::string> code() const;

 private:
  std::vector<std::string> lines_;
  std::map<size_t, place> label_lines_;  // index in lines_ of each label
  std::set<place> jumped_to_;            // labels a goto names
  int pending_ = 0;
  int depth_ = 0;  // open blocks
};

}  // namespace recomp
