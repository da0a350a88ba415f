// MC6809 disassembler over the shared instruction table.
#include "m6809/disasm.h"

#include <cstdio>

#include "machine/cpu6809/opcodes.h"

namespace m6809 {

namespace {

// Prefix + text (written out: GCC 12 warns falsely on `"x" + std::string`).
std::string prefixed(const char* prefix, const std::string& text) {
  std::string out(prefix);
  out += text;
  return out;
}

std::string hex8(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "$%02X", v & 0xFF);
  return buf;
}
std::string hex16(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "$%04X", v & 0xFFFF);
  return buf;
}

// Indexed by the postbyte's register field, in the same order as the codes used by
// operand_indexed().
constexpr const char* index_names[4] = {"X", "Y", "U", "S"};

std::string address_text(uint16_t address, const address_namer& namer) {
  if (namer) {
    // An empty name falls back to hex, so the namer need only know some addresses.
    std::string name = namer(address);
    if (!name.empty()) return name;
  }
  return hex16(address);
}

// Indexed operand text, or "" for an undocumented postbyte. `next_pc` is the address after the
// whole instruction; `size` is the instruction's size.
std::string indexed_operand(const uint8_t* p, uint8_t pb, uint16_t next_pc, const address_namer& namer) {
  // `p` points past the postbyte. disassemble() has already checked that the offset bytes this
  // form needs are available.
  indexed_info info = indexed_decode(pb);
  if (!info.documented) return "";
  const std::string r = index_names[info.reg];
  std::string body;
  switch (info.form) {
    case index_form::offset5: {
      // Bit 4 is the sign of the 5-bit offset: postbyte $3D holds 29, and 29 - 32 = -3.
      int n = (pb & 0x10) ? (pb & 0x1F) - 32 : (pb & 0x1F);
      // Zero is the only 5-bit value that needs a marker, because the assembler would otherwise
      // choose the form without an offset.
      body = prefixed(n == 0 ? "<<" : "", std::to_string(n) + "," + r);
      break;
    }
    case index_form::post_inc1: body = "," + r + "+"; break;
    case index_form::post_inc2: body = "," + r + "++"; break;
    case index_form::pre_dec1: body = ",-" + r; break;
    case index_form::pre_dec2: body = ",--" + r; break;
    case index_form::zero: body = "," + r; break;
    case index_form::acc_b: body = "B," + r; break;
    case index_form::acc_a: body = "A," + r; break;
    case index_form::acc_d: body = "D," + r; break;
    case index_form::offset8: {
      int n = static_cast<int8_t>(p[0]);
      // Marks an offset the assembler would encode shorter by itself. Indirect operands have no
      // 5-bit form, so there only zero needs the marker.
      bool shorter = n == 0 || (!info.indirect && n >= -16 && n <= 15);
      body = prefixed(shorter ? "<" : "", std::to_string(n) + "," + r);
      break;
    }
    case index_form::offset16: {
      int n = static_cast<int16_t>(p[0] << 8 | p[1]);
      body = prefixed(n >= -128 && n <= 127 ? ">" : "", std::to_string(n) + "," + r);
      break;
    }
    case index_form::pcr8:
      body = address_text(static_cast<uint16_t>(next_pc + static_cast<int8_t>(p[0])), namer) + ",PCR";
      break;
    case index_form::pcr16: {
      auto target = static_cast<uint16_t>(next_pc + (p[0] << 8 | p[1]));
      // The 8-bit form is one byte shorter, so its offset counts from next_pc - 1 and is one
      // larger. A 16-bit offset of 127 would be 128 in that form, does not fit, and needs no ">".
      int as8 = static_cast<int16_t>(static_cast<uint16_t>(target - (next_pc - 1)));
      body = prefixed(as8 >= -128 && as8 <= 127 ? ">" : "", address_text(target, namer) + ",PCR");
      break;
    }
    case index_form::extended_address: body = address_text(static_cast<uint16_t>(p[0] << 8 | p[1]), namer); break;
    default: return "";
  }
  return info.indirect ? "[" + body + "]" : body;
}

std::string register_list(uint8_t mask, bool user_stack) {
  // The assembler rejects an empty register list, so a zero mask is written as a raw value.
  if (mask == 0) return "#$00";
  // Bit 6 has no fixed name, as it is the stack pointer the instruction does not use. $06 prints
  // as "A,B", never as "D".
  static const char* names[8] = {"CC", "A", "B", "DP", "X", "Y", nullptr, "PC"};
  std::string s;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(mask & (1 << bit))) continue;
    if (!s.empty()) s += ",";
    s += bit == 6 ? (user_stack ? "S" : "U") : names[bit];
  }
  return s;
}

// Consumes just the first byte whatever followed it, so decoding can resume at the next one.
disassembly undocumented(const uint8_t* bytes) {
  disassembly d;
  d.size = 1;
  d.mnemonic = "FCB";
  d.operand = hex8(bytes[0]);
  d.text = d.mnemonic + " " + d.operand;
  return d;
}

}  // namespace

// Finds the table row, checks that the whole instruction is available, then formats the operand by
// addressing mode. A missing row, too few bytes or an undocumented operand ends in a one-byte FCB.
disassembly disassemble(const uint8_t* bytes, std::size_t available, uint16_t pc, const address_namer& namer) {
  if (available == 0) return disassembly{0, false, "", "", ""};
  int page = 0;
  std::size_t at = 0;
  // A prefix with no byte after it is looked up as a page 0 opcode, so bytes[1] is never read
  // beyond the buffer.
  if ((bytes[0] == 0x10 || bytes[0] == 0x11) && available >= 2) {
    page = bytes[0] == 0x10 ? 1 : 2;
    at = 1;
  }
  const opcode_info* row = find_opcode(page, bytes[at]);
  if (!row) return undocumented(bytes);
  const std::size_t base = row->size;
  // Must precede the read of operand[0]. For indexed rows the base size covers the postbyte, which
  // then tells how many more bytes are needed.
  if (available < base) return undocumented(bytes);
  const uint8_t* operand = bytes + at + 1;
  std::size_t size = base;
  if (row->addressing == mode::indexed) {
    size = instruction_size(*row, operand[0]);
    if (available < size) return undocumented(bytes);
  }
  // Wraps at 64K, as do the targets computed from it.
  const auto next_pc = static_cast<uint16_t>(pc + size);
  std::string text;
  switch (row->addressing) {
    case mode::inherent: break;
    case mode::imm8: text = prefixed("#", hex8(operand[0])); break;
    case mode::imm16: text = prefixed("#", hex16(operand[0] << 8 | operand[1])); break;
    case mode::direct: text = prefixed("<", hex8(operand[0])); break;
    case mode::extended: {
      unsigned a = operand[0] << 8 | operand[1];
      // Below $100 the assembler would choose direct mode while its SETDP value is 0, so ">" keeps
      // the extended form.
      text = prefixed(a < 0x100 ? ">" : "", address_text(static_cast<uint16_t>(a), namer));
      break;
    }
    case mode::rel8:
      text = address_text(static_cast<uint16_t>(next_pc + static_cast<int8_t>(operand[0])), namer);
      break;
    case mode::rel16:
      text = address_text(static_cast<uint16_t>(next_pc + (operand[0] << 8 | operand[1])), namer);
      break;
    case mode::indexed:
      text = indexed_operand(operand + 1, operand[0], next_pc, namer);
      if (text.empty()) return undocumented(bytes);
      break;
    case mode::regpair: {
      const char* src = transfer_register_names[operand[0] >> 4];
      const char* dst = transfer_register_names[operand[0] & 15];
      // A null name marks an undefined register code, which makes the whole instruction an FCB.
      if (!src || !dst) return undocumented(bytes);
      text = std::string(src) + "," + dst;
      break;
    }
    case mode::stack_s: text = register_list(operand[0], false); break;
    case mode::stack_u: text = register_list(operand[0], true); break;
  }
  disassembly d;
  d.size = static_cast<int>(size);
  d.documented = true;
  d.mnemonic = row->mnemonic;
  d.operand = text;
  d.text = text.empty() ? d.mnemonic : d.mnemonic + " " + text;
  return d;
}

}  // namespace m6809
