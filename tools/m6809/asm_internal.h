// Assembler internals: the state of one assembly (both passes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "m6809/asm.h"
#include "m6809/asm_expr.h"
#include "machine/cpu6809/opcodes.h"

namespace m6809::asm_detail {

struct symbol {
  int64_t value = 0;
  bool known = true;    // false: defined from a value unknown in the first pass
  bool is_set = false;  // SET symbols may be redefined
  int defined_in_pass = 0;
  std::string file;
  int line = 0;
};

class assembler {
 public:
  assembler(const asm_options& options, asm_result& result);
  // Runs both passes over `path` (its text given, or read through the options).
  void run(const std::string& path, const std::string* text);

 private:
  static constexpr std::size_t max_errors = 100;
  static constexpr uint64_t max_lines = 2000000;

  const asm_options& options_;
  asm_result& result_;
  int pass_ = 1;
  uint32_t pc_ = 0;       // location counter (may pass 0xFFFF, which is an error)
  uint32_t line_pc_ = 0;  // location counter at the start of the line (the value of `*`)
  int dp_ = 0;            // SETDP value, -1 for none
  std::string scope_;     // last ordinary label, prefix of local labels
  std::map<std::string, symbol> symbols_;
  std::map<std::string, std::string> files_;  // file contents, read once
  std::vector<uint8_t> forms_;                // operand forms chosen in pass 1, reused in pass 2
  std::size_t form_index_ = 0;
  std::string file_;
  int line_ = 0;
  bool ended_ = false;
  bool overflow_reported_ = false;
  bool line_has_error_ = false;
  bool pass1_errors_ = false;
  bool line_shows_address_ = false;
  std::vector<std::string> include_stack_;  // files being read, outermost first
  uint64_t lines_this_pass_ = 0;
  std::vector<uint8_t> listing_bytes_;
  bool listing_more_ = false;

  // Errors are reported in the second pass (the first sees the same lines); first_pass_error
  // is for what only the first pass can see (a value that must be known early).
  void error(const std::string& message);
  void first_pass_error(const std::string& message);

  std::string qualify(const std::string& name) const;
  bool lookup(const std::string& name, value& out) const;
  bool eval(const std::string& text, std::size_t& pos, value& out);
  bool eval_all(const std::string& text, value& out);
  void emit(uint8_t byte);
  void emit_word(uint16_t word) {
    emit(static_cast<uint8_t>(word >> 8));
    emit(static_cast<uint8_t>(word));
  }
  uint8_t choose_form(uint8_t first_pass_choice);
  void define_label(const std::string& raw_name, int64_t v, bool known, bool is_set);
  const std::string* load(const std::string& path);

  void run_file(const std::string& path, const std::string& text, int depth);
  void statement(const std::string& line, const std::string& path, int depth);
  void directive_data(const std::string& operand, bool words);
  void directive_fcc(const std::string& rest);
  void directive_include(const std::string& operand, const std::string& path, int depth);

  // asm_operand.cpp
  void instruction(const std::string& mnemonic, const std::string& operand);
  void emit_opcode(const opcode_info& row);
  void operand_relative(const opcode_info& row, const std::string& operand);
  void operand_immediate(const opcode_info& row, const std::string& text);
  void operand_register_pair(const std::string& operand);
  void operand_register_list(const opcode_info& row, const std::string& operand);
  void operand_memory(const opcode_info* const* rows, const std::string& mnemonic, const std::string& operand);
  void operand_indexed(const opcode_info& row, const std::string& operand);
};

}  // namespace m6809::asm_detail
