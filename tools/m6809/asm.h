// MC6809 two-pass assembler (Motorola syntax), as a library; m6809-asm is its command line.
//
// Source: labels start in column 1 (an optional ':' may follow), `*` in column 1 or `;` anywhere
// starts a comment, mnemonics and register names are case-insensitive, symbols are
// case-sensitive. Labels starting with '.' or '@' are local to the previous ordinary label.
// Directives: ORG, EQU, SET, FCB, FDB, FCC, RMB, FILL value,count, SETDP, INCLUDE, END.
// Expressions: + - * / & | ^ << >> ~ unary -, parentheses, `*` for the location counter,
// $hex, %binary, decimal, 'c characters. Operand prefixes `<` (direct / 8-bit offset),
// `>` (extended / 16-bit offset) and `<<` (5-bit offset) force a form; otherwise the shortest
// correct form is chosen (forward references take the long form).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace m6809 {

struct asm_error {
  std::string file;
  int line = 0;
  std::string message;
};

struct asm_options {
  // Reads a source file; returns false when it cannot. Empty: read from the file system.
  std::function<bool(const std::string& path, std::string& text)> read_file;
  bool make_listing = false;
};

struct asm_result {
  std::vector<uint8_t> image = std::vector<uint8_t>(0x10000, 0xFF);  // unset bytes are 0xFF
  std::vector<bool> written = std::vector<bool>(0x10000, false);     // bytes the source set
  std::vector<asm_error> errors;                                     // empty on success
  std::string listing;                                               // when make_listing
  std::map<std::string, int64_t> symbols;                            // final values
  std::vector<std::string> files;                                    // every source file read
  bool ok() const { return errors.empty(); }
};

// Assembles the file at `path`; INCLUDE paths resolve against the including file's folder.
asm_result assemble_file(const std::string& path, const asm_options& options = {});

// Assembles `text` as if it were the file `name` (INCLUDE still goes through read_file).
asm_result assemble_text(const std::string& name, const std::string& text, const asm_options& options = {});

// "file:line: message"
std::string format_error(const asm_error& e);

}  // namespace m6809
