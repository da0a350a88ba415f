// The ROM images a program is translated from, the memory map that decides how generated code
// reaches each constant address, and the decoding of one instruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description.h"
#include "machine/cpu6809/opcodes.h"

namespace recomp {

// How generated code reaches a constant address.
enum class region {
  ram,     // memory element, reads and writes
  rom,     // memory element for reads; writes are dropped (omitted)
  io,      // io_read8 / io_write8 (the runtime catches the machine up)
  banked,  // mem_read8 (bank chosen at run time); writes dropped
};

struct rom_images {
  std::vector<uint8_t> main;   // 64 KiB, indexed by CPU address
  std::vector<uint8_t> bank1;  // 8 KiB second bank of 0x6000-0x7FFF, or empty
  std::string main_path, bank1_path;
};

// Loads the main image (exactly 65536 bytes) and, when `bank1_path` is not empty, the second bank
// (exactly 8192 bytes). Returns false with a message naming the file.
bool load_images(const std::string& main_path, const std::string& bank1_path, rom_images& out, std::string& error);

struct program {
  description* desc = nullptr;
  rom_images images;

  region classify(uint16_t addr) const;
  uint32_t memory_index(uint16_t addr) const;  // index of a ram/rom address in cpu_state::memory
  bool banked_window(uint16_t addr) const { return desc->map == memory_map::main && addr >= 0x6000 && addr <= 0x7FFF; }
  // Code places are normalised: the sound CPU sees 0x8000-0xFFFF as a mirror of 0x0000-0x7FFF,
  // and a bank matters only inside the main CPU's window.
  place normalise(place p) const;
  // A code byte as the generator translates it (code-byte overrides applied).
  uint8_t code_byte(place p, uint16_t offset) const;
  // The 16-bit word of a table, read like code.
  uint16_t code_word(place p, uint16_t offset) const;
  std::vector<variant_decl>& desc_variants() { return desc->variants; }
};

struct insn {
  place at;
  int size = 1;
  uint8_t bytes[6] = {};
  const m6809::opcode_info* row = nullptr;  // null: undocumented encoding
  uint8_t post = 0;                         // indexed, TFR/EXG or PSH/PUL postbyte
  m6809::indexed_info ix{};
  uint16_t operand = 0;  // immediate, direct offset, extended address or index offset (16-bit)
  uint16_t target = 0;   // branch target
  int cycles = 0;        // base + indexed extras (+ bytes moved for PSH/PUL)
  std::string text;      // disassembly
  m6809::mode mode() const { return row ? row->addressing : m6809::mode::inherent; }
  m6809::kind what() const { return row ? row->what : m6809::kind::none; }
  m6809::reg on() const { return row ? row->on : m6809::reg::none; }
  uint16_t next() const { return static_cast<uint16_t>(at.address + size); }
};

// Decodes the instruction at `at`. An undocumented encoding yields row == nullptr.
insn decode(const program& prog, place at);

std::string hex4(unsigned v);     // "6123"
std::string place_name(place p);  // "$6123" or "1:$6123"

}  // namespace recomp
