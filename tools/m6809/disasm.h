// MC6809 disassembler: one instruction per call, in the syntax m6809-asm reads back to the same
// bytes. Non-shortest encodings carry the assembler's size markers: `<` direct or 8-bit offset,
// `>` extended or 16-bit offset, `<<` 5-bit offset. Undocumented encodings come out as one
// `FCB $xx` byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace m6809 {

struct disassembly {
  int size = 1;             // bytes consumed (>= 1)
  bool documented = false;  // false: `text` is an FCB of the first byte
  std::string mnemonic;     // "LDA", "FCB"
  std::string operand;      // "$12,X", "" for inherent
  std::string text;         // mnemonic and operand separated by one space
};

// Names an address (a label), or returns "" to print it in hex.
using address_namer = std::function<std::string(uint16_t address)>;

// Disassembles the instruction at `bytes` (at most `available` bytes readable), located at `pc`.
// With a namer, branch targets, PC-relative targets and extended addresses (direct and
// indirect) are printed through it.
disassembly disassemble(const uint8_t* bytes, std::size_t available, uint16_t pc, const address_namer& namer = {});

}  // namespace m6809
