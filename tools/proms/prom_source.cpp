// Assemblers for the state PROM and mathbox microcode sources.
#include "prom_source.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Takes its argument by value and edits that copy, so callers keep the original spelling for error
// messages. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits a line into words, dropping the ';' comment.
std::vector<std::string> words_of(const std::string& line) {
  // Without a ';' find returns npos, and substr then keeps the whole line.
  std::string body = line.substr(0, line.find(';'));
  std::vector<std::string> words;
  std::istringstream in(body);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Blank lines are kept, so an index in the result plus one is the source line number that error
// messages print.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // main reads sources in binary mode, so a CRLF file still has its '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Decimal, $hex, 0xhex or %binary; false when the word is not a number.
bool parse_number(const std::string& w, long& value) {
  std::string digits = w;
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits = digits.substr(1);
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits = digits.substr(2);
  } else if (!digits.empty() && digits[0] == '%') {
    base = 2;
    digits = digits.substr(1);
  }
  // A bare "$" or "%" has no digits left and is refused here. A bare "0x" fails the size test
  // above, stays decimal and is refused at the 'x'.
  if (digits.empty() || digits.size() > 12) return false;
  long v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Hex digits are decoded for any base, so this test is what rejects "12A" in decimal or "%102"
    // in binary. A sign is not a digit, so "-1" is refused too.
    if (d >= base) return false;
    v = v * base + d;
  }
  // Written only on success: "$1F" gives 1 * 16 + 15 = 31, and a refused word leaves the caller's
  // variable untouched.
  value = v;
  return true;
}

std::string where(const std::string& name, size_t line) { return name + ":" + std::to_string(line) + ": "; }

// ---- state PROM ----

constexpr const char* op_names[8] = {"VCTR", "HALT", "SVEC", "STAT", "CNTR", "JSR", "RTS", "JMP"};
constexpr const char* handler_names[8] = {"LATCH0",  "LATCH1",  "LATCH2",  "LATCH3",
                                          "STROBE0", "STROBE1", "STROBE2", "STROBE3"};

// -1 for '*', 0-7, or -2 when unknown.
int parse_op(const std::string& w) {
  const std::string u = upper(w);
  if (u == "*") return -1;
  if (u == "SCAL") return 3;
  for (int i = 0; i < 8; ++i)
    if (u == op_names[i]) return i;
  long v;
  if (parse_number(w, v) && v >= 0 && v <= 7) return static_cast<int>(v);
  return -2;
}

// Returns 0-15, -1 for an accepted '*', or -2 for anything else. Where wildcard_ok is false, '*'
// counts as unknown, so a NEXT state is always one definite value.
int parse_state(const std::string& w, bool wildcard_ok) {
  const std::string u = upper(w);
  if (u == "*") return wildcard_ok ? -1 : -2;
  for (int i = 0; i < 8; ++i) {
    if (u == handler_names[i]) return 8 + i;
    if (u == "IDLE" + std::to_string(i)) return i;
  }
  long v;
  if (parse_number(w, v) && v >= 0 && v <= 15) return static_cast<int>(v);
  return -2;
}

// Fills the image one pattern at a time. An entry's address has the half in bit 7, the opcode in
// bits 6-4 and the state in bits 3-0: running, opcode 2, state 9 is 0x80 | 0x20 | 9 = 0xA9.
struct state_prom_builder {
  std::array<uint8_t, 256>& image;
  std::array<bool, 256> named{};

  // Sets every entry the pattern covers; false when an exactly named entry is named again.
  bool set(int half, int op, int state, int next) {
    // Only a pattern without '*' checks or sets the named flags. Wildcard lines overwrite whatever
    // they cover, so the order of source lines matters: the last one covering an entry decides its
    // value.
    const bool exact = op >= 0 && state >= 0;
    for (int o = 0; o < 8; ++o) {
      if (op >= 0 && o != op) continue;
      for (int s = 0; s < 16; ++s) {
        if (state >= 0 && s != state) continue;
        const int a = half | (o << 4) | s;
        if (exact && named[a]) return false;
        if (exact) named[a] = true;
        image[a] = static_cast<uint8_t>(next);
      }
    }
    return true;
  }
};

// ---- mathbox ----

struct control_name {
  const char* name;
  uint8_t bits;
};
// Each mnemonic owns one bit, so several on a line can be ORed together; NOP adds none.
constexpr control_name control_names[] = {
    {"LDA", 0x80}, {"LDB", 0x40}, {"MAC", 0x20}, {"CLR", 0x10}, {"INC", 0x08},
    {"HLT", 0x04}, {"STA", 0x02}, {"LAC", 0x01}, {"NOP", 0x00},
};

bool control_bits(const std::string& w, uint8_t& bits) {
  const std::string u = upper(w);
  for (const control_name& c : control_names) {
    if (u == c.name) {
      bits = c.bits;
      return true;
    }
  }
  return false;
}

bool valid_label(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

}  // namespace

// Stops at the first bad line, leaving the image partly filled, so callers must check the result
// before using it.
int assemble_state_prom(const prom_source& source, std::array<uint8_t, 256>& image, std::string& error) {
  image.fill(0);
  state_prom_builder b{image};
  const std::vector<std::string> lines = lines_of(source.text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> w = words_of(lines[n]);
    if (w.empty()) continue;
    const std::string at = where(source.name, n + 1);
    const std::string kind = upper(w[0]);
    if (kind == "HALTED" || kind == "RUNNING") {
      if (w.size() != 4) {
        error = at + "expected '" + w[0] + " OP STATE NEXT'";
        return 1;
      }
      const int op = parse_op(w[1]);
      const int state = parse_state(w[2], true);
      const int next = parse_state(w[3], false);
      if (op == -2) {
        error = at + "unknown opcode '" + w[1] + "'";
        return 1;
      }
      if (state == -2 || next == -2) {
        error = at + "unknown state '" + (state == -2 ? w[2] : w[3]) + "'";
        return 1;
      }
      if (!b.set(kind == "HALTED" ? 0x00 : 0x80, op, state, next)) {
        error = at + "entry " + w[1] + " " + w[2] + " given twice";
        return 1;
      }
    } else if (kind == "SEQUENCE") {
      if (w.size() < 4) {
        error = at + "expected 'sequence OP STATE STATE...'";
        return 1;
      }
      const int op = parse_op(w[1]);
      // Rejects both '*' (-1) and unknown words (-2).
      if (op < 0) {
        error = at + "sequence needs one opcode, not '" + w[1] + "'";
        return 1;
      }
      // Each neighbouring pair becomes one exact entry: states 1 2 3 write 1 -> 2 and 2 -> 3, and
      // the last state gets no entry of its own. Because the entries are exact, 1 2 1 2 fails when
      // 1 is named again.
      for (size_t i = 2; i + 1 < w.size(); ++i) {
        const int from = parse_state(w[i], false);
        const int to = parse_state(w[i + 1], false);
        if (from < 0 || to < 0) {
          error = at + "unknown state '" + (from < 0 ? w[i] : w[i + 1]) + "'";
          return 1;
        }
        if (!b.set(0x80, op, from, to)) {
          error = at + "entry " + w[1] + " " + w[i] + " given twice";
          return 1;
        }
      }
    } else {
      error = at + "unknown line kind '" + w[0] + "' (halted, running or sequence)";
      return 1;
    }
  }
  return 0;
}

int assemble_mathbox(const std::vector<prom_source>& sources, std::array<uint8_t, 4096>& image, std::string& error) {
  std::array<uint8_t, 1024> ctrl;
  std::array<uint8_t, 1024> addr{};
  std::array<uint8_t, 1024> direct;
  // Shared by all sources, so two files claiming the same address are caught as well.
  std::array<bool, 1024> written{};
  ctrl.fill(0x04);  // unwritten microinstructions halt at once
  direct.fill(1);

  for (const prom_source& src : sources) {
    // Each source starts again at address 0, so a second file normally needs its own org to avoid
    // a collision.
    long pc = 0;
    bool need_entry = false;
    const std::vector<std::string> lines = lines_of(src.text);
    for (size_t n = 0; n < lines.size(); ++n) {
      std::vector<std::string> w = words_of(lines[n]);
      const std::string at = where(src.name, n + 1);
      if (!w.empty() && w[0].back() == ':') {
        const std::string label = w[0].substr(0, w[0].size() - 1);
        if (!valid_label(label)) {
          error = at + "bad label '" + label + "'";
          return 1;
        }
        // The label is checked for spelling and then dropped; no table of labels is kept, so
        // operands cannot refer to one.
        w.erase(w.begin());
      }
      if (w.empty()) continue;
      const std::string first = upper(w[0]);
      if (first == "ORG") {
        long v;
        if (w.size() != 2 || !parse_number(w[1], v) || v < 0 || v > 1023) {
          error = at + "org needs an address 0-1023";
          return 1;
        }
        pc = v;
        continue;
      }
      if (first == "ENTRY") {
        if (w.size() != 1) {
          error = at + "entry takes no operand";
          return 1;
        }
        need_entry = true;
        continue;
      }
      uint8_t bits = 0;
      size_t i = 0;
      // Collects mnemonics up to the first other word, which is left at index i as the operand:
      // "LDA LDB 5" gives 0x80 | 0x40 = 0xC0 and operand 5.
      for (; i < w.size(); ++i) {
        uint8_t b;
        if (!control_bits(w[i], b)) break;
        bits |= b;
      }
      if (i == 0) {
        error = at + "unknown mnemonic '" + w[0] + "'";
        return 1;
      }
      uint8_t a = 0;
      uint8_t d = 1;
      if (i < w.size()) {
        const std::string op = upper(w[i]);
        long v;
        if (op == "MA" || op.rfind("MA+", 0) == 0) {
          v = 0;
          if (op.size() > 3 && !parse_number(op.substr(3), v)) v = -1;
          // Size 3 is "MA+" with no number after it; plain "MA" has size 2 and means offset 0.
          if (op.size() == 3 || v < 0 || v > 3) {
            error = at + "indirect operand is MA+0 to MA+3, not '" + w[i] + "'";
            return 1;
          }
          a = static_cast<uint8_t>(v);
          d = 0;
        } else if (parse_number(w[i], v)) {
          if (v < 0 || v > 127) {
            error = at + "direct word address " + w[i] + " is beyond 0-127";
            return 1;
          }
          a = static_cast<uint8_t>(v);
        } else {
          error = at + "unknown mnemonic or operand '" + w[i] + "'";
          return 1;
        }
        if (i + 1 < w.size()) {
          error = at + "unexpected '" + w[i + 1] + "' after the operand";
          return 1;
        }
      }
      // Checked only when an instruction is about to be stored, so a program may fill address 1023
      // and leave pc at 1024. It must come before the arrays are indexed.
      if (pc > 1023) {
        error = at + "microprogram runs past address 1023";
        return 1;
      }
      // The request survives blank lines, labels and org, so it tests the address where the
      // instruction really lands: 8 passes, while 6 fails because 6 & 3 is 2.
      if (need_entry && (pc & 3) != 0) {
        error = at + "entry at " + std::to_string(pc) + " is not a multiple of 4";
        return 1;
      }
      need_entry = false;
      if (written[pc]) {
        error = at + "microinstruction " + std::to_string(pc) + " written twice";
        return 1;
      }
      written[pc] = true;
      ctrl[pc] = bits;
      addr[pc] = a;
      direct[pc] = d;
      ++pc;
    }
  }
  // Splits each microinstruction into four 1024-byte planes holding one nibble per byte. Control
  // 0xC4 with direct address 0x25 becomes 0x0C, 0x04, (1 << 3) | 2 = 0x0A and 0x05. Addresses stay
  // within 127, so their upper three bits never reach the direct flag in bit 3.
  for (int i = 0; i < 1024; ++i) {
    image[i] = ctrl[i] >> 4;
    image[0x400 + i] = ctrl[i] & 0x0F;
    image[0x800 + i] = static_cast<uint8_t>((direct[i] << 3) | ((addr[i] >> 4) & 7));
    image[0xC00 + i] = addr[i] & 0x0F;
  }
  return 0;
}
