// The wide-screen variants of a 1983 program description, for the interpreted cores: the
// generated code widens some operands inside routines on top of the patch table (a 16-bit
// immediate replaced, a 16-bit operand read doubled). Here they are found in the running set's
// images by walking each variant's routine, and become byte changes of the program ROM (the
// immediates) and doubled reads at given instructions (the operands), switched with the setting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One `variant` line: inside the routine at (bank, routine), either every 16-bit immediate equal
// to `from` becomes `to` (doubles false), or every 16-bit operand read of address `from` is
// doubled (doubles true).
struct wide_variant {
  uint8_t bank;
  uint16_t routine;
  bool doubles;
  uint16_t from, to;
};

// The variant lines of a description text (other lines are not looked at) and its program name.
// False with "line N: ..." in error for a variant line that cannot be read.
bool read_wide_variants(const char* text, std::vector<wide_variant>& out, std::string& name, std::string& error);

// An immediate's two bytes at (bank, address): the ROM's value and the wide screen's.
struct wide_bytes {
  uint8_t bank;
  uint16_t address;
  uint16_t narrow, wide;
};

// An instruction (bank, at) whose 16-bit operand read of `address` is doubled on the wide screen.
struct wide_doubled_read {
  uint8_t bank;
  uint16_t at;
  uint16_t address;
};

struct wide_plan {
  std::vector<wide_bytes> bytes;
  std::vector<wide_doubled_read> reads;
};

// Finds every variant's instructions in the images: main is the 64 KiB main image with bank 0 at
// 0x6000-0x7FFF, bank1 the second bank's 8 KiB. A routine is walked from its entry along
// fall-through and branches (not into calls) up to its returns and jumps. False, with the first
// variant that matched nothing in why, when the images are not the description's set.
bool plan_wide_variants(const std::vector<wide_variant>& variants, const uint8_t* main, const uint8_t* bank1,
                        wide_plan& plan, std::string& why);

// Writes each immediate's wide or narrow bytes into the main image and the second bank.
void apply_wide_bytes(const wide_plan& plan, bool wide, uint8_t* main, uint8_t* bank1);

// The value a doubled read gives for the byte at addr (the high byte at the read's address, the
// low byte after it), from the word in memory there.
inline uint8_t doubled_byte(const wide_doubled_read& r, uint16_t addr, const uint8_t* memory) {
  const auto word = static_cast<uint16_t>(memory[r.address] << 8 | memory[static_cast<uint16_t>(r.address + 1)]);
  const auto twice = static_cast<uint16_t>(word << 1);
  return static_cast<uint8_t>(addr == r.address ? twice >> 8 : twice);
}
