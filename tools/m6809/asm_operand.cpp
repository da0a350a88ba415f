// MC6809 assembler: instruction operands and their encodings, from the shared instruction table.
#include <array>
#include <cctype>
#include <cstdio>

#include "m6809/asm_internal.h"

namespace m6809::asm_detail {

namespace {

// Turns one instruction, given as mnemonic and operand text, into bytes. instruction() looks up
// the mnemonic's rows and picks an operand routine from the modes that have a row and from how the
// operand is spelled. The routine evaluates the text, then emits the opcode and operand bytes. An
// unknown value skips the range checks but still emits bytes, so later addresses stay put. Where
// the length depends on the value, the choice goes through choose_form(), so pass 2 repeats what
// pass 1 decided and labels keep their addresses.
constexpr std::size_t mode_count = static_cast<std::size_t>(mode::stack_u) + 1;
using mode_rows = std::array<const opcode_info*, mode_count>;

// Mnemonic -> its row for each addressing mode.
const std::map<std::string, mode_rows>& mnemonic_table() {
  // Built on the first call and then shared. The entries point into opcode_rows and copy nothing.
  static const std::map<std::string, mode_rows> table = [] {
    std::map<std::string, mode_rows> t;
    for (const auto& row : opcode_rows) {
      // operator[] starts a new entry with all pointers null, so a mode the mnemonic lacks stays
      // null. instruction() and operand_memory() test for exactly that.
      mode_rows& r = t[row.mnemonic];
      r[static_cast<std::size_t>(row.addressing)] = &row;
    }
    return t;
  }();
  return table;
}

// Maps a second spelling to the one used for the table lookup, so BHS finds the rows of BCC. Keys
// are upper case and matched exactly; any other name comes back unchanged.
std::string canonical_mnemonic(const std::string& m) {
  static const std::map<std::string, std::string> aliases = {
      {"LSL", "ASL"}, {"LSLA", "ASLA"}, {"LSLB", "ASLB"}, {"BHS", "BCC"},
      {"BLO", "BCS"}, {"LBHS", "LBCC"}, {"LBLO", "LBCS"},
  };
  auto it = aliases.find(m);
  return it == aliases.end() ? m : it->second;
}

// For messages only: keeps the low 16 bits, so -1 prints as $FFFF.
std::string hex4(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%04X", static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

bool fits(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Strips a size prefix: "<<" -> 5, "<" -> 8, ">" -> 16, none -> 0.
int size_prefix(std::string& text) {
  // "<<" has to be tested before "<", otherwise "<<5" would be taken as an 8-bit request with "<5"
  // left over as the expression.
  if (text.rfind("<<", 0) == 0) {
    text = trim(text.substr(2));
    return 5;
  }
  if (text.rfind("<", 0) == 0) {
    text = trim(text.substr(1));
    return 8;
  }
  if (text.rfind(">", 0) == 0) {
    text = trim(text.substr(1));
    return 16;
  }
  return 0;
}

}  // namespace

// Page 1 and 2 opcodes need a prefix byte. row.size already counts it, which the branch and PCR
// arithmetic below depends on.
void assembler::emit_opcode(const opcode_info& row) {
  if (row.page == 1) emit(0x10);
  if (row.page == 2) emit(0x11);
  emit(row.opcode);
}

void assembler::instruction(const std::string& mnemonic, const std::string& operand) {
  const auto& table = mnemonic_table();
  auto it = table.find(canonical_mnemonic(mnemonic));
  if (it == table.end()) return error("unknown instruction or directive '" + mnemonic + "'");
  const mode_rows& rows = it->second;
  auto row = [&](mode m) { return rows[static_cast<std::size_t>(m)]; };
  // The order of these tests matters. The stack modes must come before the '#' test, because in
  // PSHS #$06 the '#' introduces a raw register mask and not an immediate operand.
  if (row(mode::inherent)) {
    if (!operand.empty()) error("'" + mnemonic + "' takes no operand");
    return emit_opcode(*row(mode::inherent));
  }
  if (row(mode::rel8)) return operand_relative(*row(mode::rel8), operand);
  if (row(mode::rel16)) return operand_relative(*row(mode::rel16), operand);
  if (row(mode::regpair)) {
    // Emitted here because operand_register_pair() writes only the postbyte, while the other
    // operand routines emit their own opcode.
    emit_opcode(*row(mode::regpair));
    return operand_register_pair(operand);
  }
  if (row(mode::stack_s)) return operand_register_list(*row(mode::stack_s), operand);
  if (row(mode::stack_u)) return operand_register_list(*row(mode::stack_u), operand);
  if (!operand.empty() && operand[0] == '#') {
    const opcode_info* imm = row(mode::imm8) ? row(mode::imm8) : row(mode::imm16);
    if (!imm) {
      error("'" + mnemonic + "' has no immediate mode");
      // Keep the layout: take the instruction's extended form.
      if (row(mode::extended)) {
        // STA #5 thus reports the error and still takes three bytes, $B7 $00 $00.
        emit_opcode(*row(mode::extended));
        emit_word(0);
      }
      return;
    }
    return operand_immediate(*imm, operand.substr(1));
  }
  // operand_memory() looks at operand[0] straight away, so an empty operand must stop here.
  if (operand.empty()) return error("'" + mnemonic + "' needs an operand");
  operand_memory(rows.data(), mnemonic, operand);
}

void assembler::operand_relative(const opcode_info& row, const std::string& operand) {
  value v;
  // A failed expression becomes an unknown value, so the range checks below do not add a second
  // error for the same operand.
  if (!eval_all(operand, v)) v = {0, false};
  // Offsets count from the end of the instruction. It is computed from line_pc_, since pc_ moves
  // as bytes are emitted. BRA at $1000 to itself gives $1000 - $1002 = -2, emitted as $FE; the
  // farthest forward target is $1081.
  const int64_t next = static_cast<int64_t>(line_pc_) + row.size;
  int64_t off = v.v - next;
  emit_opcode(row);
  if (row.addressing == mode::rel8) {
    // A short branch never wraps silently.
    if (v.known && !fits(off, -128, 127))
      error("branch target " + hex4(v.v) + " out of short range (offset " + std::to_string(off) + "); use L" +
            std::string(row.mnemonic));
    emit(static_cast<uint8_t>(off));
  } else {
    // Only the target is checked, because a 16-bit offset may wrap around the address space. From
    // a three-byte LBRA at $0000, target $FFFF gives 65532, emitted as $FFFC, which is -4.
    if (v.known && (v.v < 0 || v.v > 0xFFFF)) error("branch target out of range");
    emit_word(static_cast<uint16_t>(off));
  }
}

void assembler::operand_immediate(const opcode_info& row, const std::string& text) {
  value v;
  if (!eval_all(text, v)) v = {0, false};
  emit_opcode(row);
  if (row.addressing == mode::imm16) {
    // Signed and unsigned spellings are both accepted: #-1 and #$FFFF emit the same word. The
    // 8-bit case below likewise takes -128 to 255.
    if (v.known && !fits(v.v, -32768, 0xFFFF)) error("immediate value out of 16-bit range");
    emit_word(static_cast<uint16_t>(v.v));
  } else {
    if (v.known && !fits(v.v, -128, 0xFF)) error("immediate value out of 8-bit range");
    emit(static_cast<uint8_t>(v.v));
  }
}

// Expects the opcode to be emitted already and adds exactly one postbyte on every path, zero after
// an error.
void assembler::operand_register_pair(const std::string& operand) {
  std::size_t comma = find_top_level(operand, ',');
  if (comma == std::string::npos) {
    emit(0);
    return error("expected two registers 'R1,R2'");
  }
  // Resolves one side to its 4-bit code, trying register names first and then a number.
  auto code = [&](const std::string& raw, int& out) {
    std::string name = upper(trim(raw));
    if (name == "CCR") name = "CC";
    if (name == "DPR") name = "DP";
    for (int i = 0; i < 16; ++i)
      if (transfer_register_names[i] && name == transfer_register_names[i]) {
        out = i;
        return true;
      }
    // A register code written as a number (undefined codes included).
    value v;
    std::size_t pos = 0;
    std::string text = trim(raw);
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '$')) {
      std::string err, undefined;
      // No symbol ever resolves here, so an expression that uses one sets `undefined` and is
      // rejected. The value must also use up the whole text and fit in four bits.
      symbol_lookup none = [](const std::string&, value&) { return false; };
      if (evaluate(text, pos, 0, none, v, err, undefined) && err.empty() && undefined.empty() &&
          trim(text.substr(pos)).empty() && fits(v.v, 0, 15)) {
        out = static_cast<int>(v.v);
        return true;
      }
    }
    error("unknown register '" + trim(raw) + "'");
    return false;
  };
  int src = 0, dst = 0;
  // && stops at the first bad register, so one statement reports at most one of the two.
  bool ok = code(operand.substr(0, comma), src) && code(operand.substr(comma + 1), dst);
  // The source goes in the high nibble: X,Y has codes 1 and 2 and gives $12.
  emit(ok ? static_cast<uint8_t>(src << 4 | dst) : 0);
}

void assembler::operand_register_list(const opcode_info& row, const std::string& operand) {
  emit_opcode(row);
  // A raw mask, which can also express an empty list. The disassembler prints a zero mask as #$00,
  // and it is read back here.
  if (!operand.empty() && operand[0] == '#') {
    value v;
    if (!eval_all(operand.substr(1), v)) v = {0, false};
    if (v.known && !fits(v.v, 0, 0xFF)) error("register mask out of range");
    return emit(static_cast<uint8_t>(v.v));
  }
  // Bit 0x40 stands for the other stack pointer: S for the user stack instructions, U for the
  // system stack ones.
  const bool user_stack = row.addressing == mode::stack_u;
  uint8_t mask = 0;
  std::size_t start = 0;
  if (trim(operand).empty()) {
    emit(0);
    return error("missing register list");
  }
  // Each name adds its bit, so A,B,X gives 0x02 | 0x04 | 0x10 = 0x16. An error ends the loop, and
  // the mask built so far is still emitted to keep the length at two bytes.
  for (;;) {
    std::size_t comma = operand.find(',', start);
    std::string name =
        upper(trim(operand.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    uint8_t bit = 0;
    if (name == "CC" || name == "CCR") bit = 0x01;
    else if (name == "A") bit = 0x02;
    else if (name == "B") bit = 0x04;
    else if (name == "D") bit = 0x06;
    else if (name == "DP" || name == "DPR") bit = 0x08;
    else if (name == "X") bit = 0x10;
    else if (name == "Y") bit = 0x20;
    else if (name == (user_stack ? "S" : "U")) bit = 0x40;
    else if (name == "PC") bit = 0x80;
    if (!bit) {
      error(name == (user_stack ? "U" : "S") ? "'" + std::string(row.mnemonic) + "' cannot move its own stack pointer"
                                             : "unknown register '" + name + "' in list");
      break;
    }
    // D is bits 0x06, so it overlaps A and B: "A,D" counts as a repeat.
    if (mask & bit) {
      error("register '" + name + "' listed twice");
      break;
    }
    mask |= bit;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  emit(mask);
}

void assembler::operand_memory(const opcode_info* const* rows, const std::string& mnemonic,
                               const std::string& operand) {
  const opcode_info* direct = rows[static_cast<std::size_t>(mode::direct)];
  const opcode_info* extended = rows[static_cast<std::size_t>(mode::extended)];
  const opcode_info* indexed = rows[static_cast<std::size_t>(mode::indexed)];
  // A bracket or a top-level comma means indexed. Text without a comma therefore reaches
  // operand_indexed() only when it starts with '['.
  if (operand[0] == '[' || find_top_level(operand, ',') != std::string::npos) {
    if (!indexed) return error("'" + mnemonic + "' has no indexed mode");
    return operand_indexed(*indexed, operand);
  }
  if (!direct && !extended) return error("'" + mnemonic + "' needs an immediate operand '#'");
  std::string text = operand;
  int force = size_prefix(text);
  if (force == 5) {
    error("'<<' applies only to indexed offsets");
    force = 8;
  }
  value v;
  bool ok = eval_all(text, v);
  if (!ok) v = {0, false};
  int form = force;
  // The form is recorded only when there is no prefix. The prefix comes from the text alone, so
  // both passes make the same sequence of choose_form() calls.
  if (!force) {
    // Direct needs a known address whose high byte equals the SETDP value: with $20, $2034 is
    // short. A forward reference is unknown in pass 1, takes 16 bits and keeps them.
    bool short_ok = v.known && dp_ >= 0 && v.v >= 0 && (v.v >> 8) == dp_ && direct;
    form = choose_form(short_ok ? 8 : 16);
  }
  if (form == 8 && !direct) form = 16;
  if (form == 16 && !extended) form = 8;
  if (form == 8) {
    // A direct address may be a bare low byte or a full address in the SETDP page. With $20 set,
    // <$34 and <$2034 both emit $34.
    if (v.known && !fits(v.v, 0, 0xFF) && !(dp_ >= 0 && fits(v.v, 0, 0xFFFF) && (v.v >> 8) == dp_))
      error("address " + hex4(v.v) + " is not in the direct page");
    emit_opcode(*direct);
    emit(static_cast<uint8_t>(v.v));
  } else {
    if (v.known && !fits(v.v, 0, 0xFFFF)) error("address out of range $0000-$FFFF");
    emit_opcode(*extended);
    emit_word(static_cast<uint16_t>(v.v));
  }
}

// Builds the postbyte: register in bits 5-6, indirect flag in bit 4, and the form in the low bits
// with bit 7 set. The 5-bit offset form differs, with bit 7 clear and the offset in bits 0-4.
void assembler::operand_indexed(const opcode_info& row, const std::string& operand) {
  std::string inner = operand;
  uint8_t indirect = 0;
  if (operand[0] == '[') {
    if (operand.size() < 2 || operand.back() != ']') {
      error("missing ']'");
      inner = trim(operand.substr(1));
    } else {
      inner = trim(operand.substr(1, operand.size() - 2));
    }
    indirect = 0x10;
  }
  std::size_t comma = find_top_level(inner, ',');
  if (comma == std::string::npos) {  // [address]
    std::string text = inner;
    int force = size_prefix(text);
    if (force && force != 16) error("extended indirect takes a 16-bit address");
    value v;
    if (!eval_all(text, v)) v = {0, false};
    if (v.known && !fits(v.v, 0, 0xFFFF)) error("address out of range $0000-$FFFF");
    emit_opcode(row);
    // $9F already contains the indirect bit, so JMP [$1234] becomes $6E $9F $12 $34.
    emit(0x9F);
    return emit_word(static_cast<uint16_t>(v.v));
  }
  std::string left = trim(inner.substr(0, comma));
  std::string right = upper(trim(inner.substr(comma + 1)));
  int pre = 0, post = 0;
  // Counts leading '-' and trailing '+', leaving the register name between a and b: "--Y" gives
  // pre = 2 and reg "Y".
  std::size_t a = 0, b = right.size();
  while (a < b && right[a] == '-') ++pre, ++a;
  while (b > a && right[b - 1] == '+') ++post, --b;
  std::string reg = right.substr(a, b - a);
  const bool pc_relative = reg == "PC" || reg == "PCR";
  int code = reg == "X" ? 0 : reg == "Y" ? 1 : reg == "U" ? 2 : reg == "S" ? 3 : -1;
  emit_opcode(row);
  if (code < 0 && !pc_relative) {
    emit(0x84);
    return error("unknown index register '" + reg + "'");
  }
  if (pre || post) {
    // $84 is the plain ",R" form, kept after an error so that one postbyte is still emitted. A
    // valid ",--Y" gives $83 | $20 = $A3.
    uint8_t pb = 0x84;
    if ((pre && post) || pre > 2 || post > 2 || pc_relative) error("bad auto-increment or auto-decrement form");
    else if (!left.empty()) error("auto-increment and auto-decrement take no offset");
    else if (indirect && (pre == 1 || post == 1)) error("[,R+] and [,-R] are not valid indirect forms");
    else pb = static_cast<uint8_t>(0x80 | (post == 1 ? 0 : post == 2 ? 1 : pre == 1 ? 2 : 3));
    return emit(static_cast<uint8_t>(pb | code << 5 | indirect));
  }
  const std::string acc = upper(left);
  // Accumulator names are matched before any evaluation, so a symbol called A, B or D cannot serve
  // as an offset here.
  if (acc == "A" || acc == "B" || acc == "D" || left.empty()) {
    if (pc_relative) {
      emit(0x8C);
      emit(0);
      return error("PC-relative addressing needs an offset");
    }
    uint8_t pb = acc == "A" ? 0x86 : acc == "B" ? 0x85 : acc == "D" ? 0x8B : 0x84;
    return emit(static_cast<uint8_t>(pb | code << 5 | indirect));
  }
  std::string text = left;
  int force = size_prefix(text);
  value v;
  if (!eval_all(text, v)) v = {0, false};
  const int64_t start = static_cast<int64_t>(line_pc_);
  if (pc_relative) {
    const bool raw = reg == "PC";  // n,PC: the offset itself; n,PCR: a target address
    // row.size covers opcode and postbyte, so the offset's own one or two bytes are added to find
    // the next instruction. For LEAX at $1000 with target $1010, that is $1010 - $1003 = 13 in 8
    // bits, or 12 in 16.
    int64_t off8 = raw ? v.v : v.v - (start + row.size + 1);
    int64_t off16 = raw ? v.v : v.v - (start + row.size + 2);
    int form = force;
    if (force == 5) {
      error("'<<' is not available with PC-relative offsets");
      form = 8;
    }
    if (!force) form = choose_form(v.known && fits(off8, -128, 127) ? 8 : 16);
    if (form == 8) {
      if (v.known && !fits(off8, -128, 127))
        error("PC-relative offset " + std::to_string(off8) + " out of 8-bit range");
      emit(static_cast<uint8_t>(0x8C | indirect));
      return emit(static_cast<uint8_t>(off8));
    }
    if (v.known && !raw && !fits(v.v, 0, 0xFFFF)) error("address out of range $0000-$FFFF");
    if (v.known && raw && !fits(v.v, -32768, 0xFFFF)) error("offset out of 16-bit range");
    emit(static_cast<uint8_t>(0x8D | indirect));
    return emit_word(static_cast<uint16_t>(off16));
  }
  int form = force;
  if (!force) {
    int first = 16;
    if (v.known) {
      // Picks the shortest form that holds the value. An indirect operand skips the 5-bit form,
      // whose bit 4 is the offset's sign, so [5,X] takes 8 bits. Unknown values stay at 16.
      if (v.v == 0) first = 0;
      else if (!indirect && fits(v.v, -16, 15)) first = 5;
      else if (fits(v.v, -128, 127)) first = 8;
    }
    form = choose_form(static_cast<uint8_t>(first));
  }
  const auto reg_bits = static_cast<uint8_t>(code << 5);
  switch (form) {
    case 0: return emit(static_cast<uint8_t>(0x84 | reg_bits | indirect));
    case 5:
      if (indirect) error("a 5-bit offset cannot be indirect");
      else if (v.known && !fits(v.v, -16, 15)) error("offset " + std::to_string(v.v) + " out of 5-bit range");
      // -3,Y gives $20 | $1D = $3D.
      return emit(static_cast<uint8_t>(reg_bits | (v.v & 0x1F)));
    case 8:
      if (v.known && !fits(v.v, -128, 127)) error("offset " + std::to_string(v.v) + " out of 8-bit range");
      emit(static_cast<uint8_t>(0x88 | reg_bits | indirect));
      return emit(static_cast<uint8_t>(v.v));
    default:
      // Values above 32767 are accepted because the 16-bit address sum wraps: $FFFF,X and -1,X
      // encode alike.
      if (v.known && !fits(v.v, -32768, 0xFFFF)) error("offset out of 16-bit range");
      emit(static_cast<uint8_t>(0x89 | reg_bits | indirect));
      return emit_word(static_cast<uint16_t>(v.v));
  }
}

}  // namespace m6809::asm_detail
