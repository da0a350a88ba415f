// The work of one instruction as statements (internal to the emitter): its operands, the memory
// it reaches, the flags it stores, and the writer of each family of instructions.
#pragma once

#include <string>
#include <vector>

#include "analysis.h"
#include "code_writer.h"
#include "insn_forms.h"

namespace recomp {

// An effective address: a constant or the local `ea`.
struct address {
  bool constant = false;
  uint16_t value = 0;
};

struct body_context {
  program& prog;
  const routine& r;
  const node& n;
  std::vector<statement>& out;
  std::string& error;
  uint8_t store = 0;   // flags to store in the CPU state
  uint8_t need = 0;    // flags a fused branch reads from `f`
  bool has_f = false;  // the statements define `f`

  void add(const std::string& s);      // a statement (none when empty)
  void declare(const std::string& s);  // a statement that names a local
  bool fail(const std::string& m);     // the error, naming the instruction; false

  // Memory at an effective address.
  std::string read8(const address& a) const;
  std::string read16(const address& a) const;
  std::string write8(const address& a, const std::string& v) const;
  std::string write16(const address& a, const std::string& v) const;
  // Effective address of a memory operand (direct, extended, indexed), computing `ea` as needed.
  address effective();
  // Operand value of an 8- or 16-bit register-memory instruction (wide-screen variants applied).
  std::string operand8();
  std::string operand16();

  // A flag rule's call: m6809::RULE(args), or its masked form for the flags stored or read.
  std::string rule(const insn_form& form, const char* name, const std::string& args) const;
  // `res` of a rule, `assign` (may be empty) using res.r, then its flags.
  void alu(const std::string& expr, const std::string& assign);
  // N and Z of a value, V cleared.
  void logic(const std::string& value, bool wide);
  // `f` from a flags expression, storing the flags of `mask` the instruction writes.
  void flags(const std::string& value, uint8_t mask);

 private:
  std::string mem_const(uint16_t a) const;
  std::string imm16(uint16_t v);
  std::string doubled(const address& a, const std::string& v);
};

// The accumulators and 16-bit registers as C++ expressions ("c.A", "get_d(c)") and assignments.
const char* acc8(m6809::reg r);
std::string get16(m6809::reg r);
std::string set16(m6809::reg r, const std::string& v);
// TFR/EXG register codes: the value read (16 bits), and the statements writing one.
std::string reg_read(int code, uint16_t next_pc);
void reg_write(body_context& b, int code, const std::string& v);
// A whole CC byte into the flags; I goes through mask_irq / unmask_irq.
void write_cc(body_context& b, const std::string& v);

// The writer of each family (insn_family); false after b.fail().
bool emit_alu(body_context& b);                // emit_alu.cpp
bool emit_read_modify_write(body_context& b);  // emit_rmw.cpp
bool emit_stack(body_context& b);              // emit_stack.cpp
bool emit_transfer(body_context& b);           // emit_transfer.cpp

}  // namespace recomp
