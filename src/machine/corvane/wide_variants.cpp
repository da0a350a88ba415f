// Wide-screen variants of a program description, found in the images the interpreted cores run.
#include "machine/corvane/wide_variants.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "machine/cpu6809/opcodes.h"

namespace {

// $hex, 0xhex, %binary or decimal, with an optional minus sign.
bool read_number(const std::string& word, long& out) {
  // The sign comes off before the base prefix, so "-$10" reads as -16, while "$-10" fails because
  // '-' is no digit.
  std::string w = word;
  const bool negative = !w.empty() && w[0] == '-';
  if (negative) w = w.substr(1);
  int base = 10;
  // A lone "$" or "%" leaves an empty word and is refused below; "0x" needs a digit behind it to
  // count as a prefix.
  if (!w.empty() && w[0] == '$') base = 16, w = w.substr(1);
  else if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) base = 16, w = w.substr(2);
  else if (!w.empty() && w[0] == '%') base = 2, w = w.substr(1);
  // The limit of eight counts digits after the prefix, so a binary number reaches %11111111 (255)
  // at most.
  if (w.empty() || w.size() > 8) return false;
  long v = 0;
  for (char ch : w) {
    // 99 is above every base, so a foreign character fails the same test as a digit too large for
    // the base, such as 2 after '%'.
    int d = ch >= '0' && ch <= '9'   ? ch - '0'
            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                     : 99;
    if (d >= base) return false;
    v = v * base + d;
  }
  out = negative ? -v : v;
  return true;
}

bool read_word(const std::string& word, uint16_t& out) {
  long v = 0;
  // Signed and unsigned spellings are both taken: -1 and $FFFF each give 0xFFFF.
  if (!read_number(word, v) || v < -32768 || v > 0xFFFF) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// [bank:]address
bool read_place(const std::string& word, uint8_t& bank, uint16_t& address) {
  // Without a "bank:" prefix the place is in bank 0.
  long b = 0;
  std::string w = word;
  if (const size_t colon = w.find(':'); colon != std::string::npos) {
    if (!read_number(w.substr(0, colon), b) || b < 0 || b > 1) return false;
    w = w.substr(colon + 1);
  }
  long a = 0;
  if (!read_number(w, a) || a < 0 || a > 0xFFFF) return false;
  // Bank 1 exists only in the 0x6000-0x7FFF window, so "1:$8000" is refused.
  if (b == 1 && (a < 0x6000 || a > 0x7FFF)) return false;
  bank = static_cast<uint8_t>(b);
  address = static_cast<uint16_t>(a);
  return true;
}

// One instruction of a routine and what follows it.
struct step {
  const m6809::opcode_info* row = nullptr;
  int size = 0;
  uint16_t operand = 0;  // a 16-bit immediate or extended address
  bool falls = false;    // control goes on to the next instruction
  bool branches = false;
  uint16_t target = 0;
};

// The program byte at addr as the main CPU sees it with the routine's bank shown.
uint8_t program_byte(const uint8_t* main, const uint8_t* bank1, uint8_t bank, uint16_t addr) {
  if (bank == 1 && addr >= 0x6000 && addr < 0x8000) return bank1[addr - 0x6000];
  return main[addr];
}

// False for bytes that are no known opcode; s.row is then null and the other fields keep their
// defaults.
bool decode(const uint8_t* main, const uint8_t* bank1, uint8_t bank, uint16_t at, step& s) {
  auto byte = [&](int i) { return program_byte(main, bank1, bank, static_cast<uint16_t>(at + i)); };
  int page = 0, i = 0;
  // A 0x10 or 0x11 prefix selects the second or third opcode page and moves the opcode one byte
  // on.
  if (byte(0) == 0x10 || byte(0) == 0x11) page = byte(0) == 0x10 ? 1 : 2, i = 1;
  s.row = m6809::find_opcode(page, byte(i));
  if (!s.row) return false;
  const m6809::opcode_info& r = *s.row;
  // The byte after the opcode is passed along because an indexed instruction's length depends on
  // its postbyte.
  s.size = m6809::instruction_size(r, byte(i + 1));
  const auto word_at = [&](int k) { return static_cast<uint16_t>(byte(k) << 8 | byte(k + 1)); };
  // These are simply the last two bytes of a longer instruction; callers check the addressing mode
  // before they take them for an immediate or an address.
  s.operand = s.size >= 3 ? word_at(s.size - 2) : 0;
  using m6809::kind;
  const kind k = r.what;
  // Bit 7 of the pull's postbyte selects PC, which makes a pull from S act as a return.
  const bool pulls_pc = k == kind::pull && r.addressing == m6809::mode::stack_s && (byte(i + 1) & 0x80);
  const bool ends = k == kind::ret || k == kind::rti || k == kind::jump || k == kind::swi || k == kind::swi2 ||
                    k == kind::swi3 || pulls_pc;
  s.falls = !ends && k != kind::branch_always;
  s.branches = k == kind::branch_always || k == kind::branch_if;
  if (s.branches) {
    // The offset is signed and counts from the next instruction: a two-byte branch at 0x6100 with
    // offset byte 0xFE (-2) targets 0x6100 itself.
    const int offset = r.addressing == m6809::mode::rel8 ? static_cast<int8_t>(byte(s.size - 1))
                                                         : static_cast<int16_t>(word_at(s.size - 2));
    s.target = static_cast<uint16_t>(at + s.size + offset);
  }
  return true;
}

// The instructions of the routine at (bank, entry): addresses reached from the entry along
// fall-through and branches, inside the program ROM (0x6000-0xFFFF).
std::set<uint16_t> routine_instructions(const uint8_t* main, const uint8_t* bank1, uint8_t bank, uint16_t entry) {
  std::set<uint16_t> seen;
  std::vector<uint16_t> todo{entry};
  while (!todo.empty() && seen.size() < 4096) {
    const uint16_t at = todo.back();
    todo.pop_back();
    // Seen addresses end loops in the routine; the lower bound also drops a walk that runs past
    // 0xFFFF and wraps to 0.
    if (at < 0x6000 || seen.count(at)) continue;
    step s;
    // Undecodable addresses never enter the set, so plan_wide_variants can decode its members
    // again without checking the result.
    if (!decode(main, bank1, bank, at, s)) continue;
    seen.insert(at);
    if (s.falls) todo.push_back(static_cast<uint16_t>(at + s.size));
    if (s.branches) todo.push_back(s.target);
  }
  return seen;
}

}  // namespace

// Variants are appended to out, and those read before a bad line stay there; name keeps its old
// value when no program line is found.
bool read_wide_variants(const char* text, std::vector<wide_variant>& out, std::string& name, std::string& error) {
  std::istringstream lines(text ? text : "");
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() == 2 && w[0] == "program") name = w[1];
    if (w.empty() || w[0] != "variant") continue;
    wide_variant v{};
    // The word count is tested first, so w[2] and w[3] exist whenever the lines below read them.
    bool ok = w.size() >= 4 && read_place(w[1], v.bank, v.routine);
    // An imm16 line has five words, as in "variant 1:$6100 imm16 $0200 $0300"; a double16 line has
    // four, and its `to` stays 0.
    if (ok && w[2] == "imm16") ok = w.size() == 5 && read_word(w[3], v.from) && read_word(w[4], v.to);
    else if (ok && w[2] == "double16") v.doubles = true, ok = w.size() == 4 && read_word(w[3], v.from);
    else ok = false;
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read '" + line + "'";
      return false;
    }
    out.push_back(v);
  }
  return true;
}

bool plan_wide_variants(const std::vector<wide_variant>& variants, const uint8_t* main, const uint8_t* bank1,
                        wide_plan& plan, std::string& why) {
  // Starts from an empty plan; after a failure it still holds the matches found so far.
  plan = wide_plan{};
  for (const wide_variant& v : variants) {
    int uses = 0;
    for (const uint16_t at : routine_instructions(main, bank1, v.bank, v.routine)) {
      step s;
      decode(main, bank1, v.bank, at, s);
      const m6809::opcode_info& r = *s.row;
      // Only 16-bit register operations read a 16-bit operand (a store writes one).
      if (!m6809::is_register_operation(r.what) || r.what == m6809::kind::store || m6809::register_bytes(r.on) != 2)
        continue;
      // A bank 1 routine can branch into code outside the window, which is the same for both banks
      // and is recorded as bank 0.
      const uint8_t bank = at >= 0x6000 && at < 0x8000 ? v.bank : 0;
      if (!v.doubles && r.addressing == m6809::mode::imm16 && s.operand == v.from) {
        // The immediate is the instruction's last two bytes: for a four-byte one at 0x6100 it is
        // at 0x6102.
        plan.bytes.push_back({bank, static_cast<uint16_t>(at + s.size - 2), v.from, v.to});
        ++uses;
      } else if (v.doubles && r.addressing == m6809::mode::extended && s.operand == v.from) {
        // Here the instruction's own address is kept, not its operand's, since the doubling
        // belongs to this one read.
        plan.reads.push_back({bank, at, v.from});
        ++uses;
      }
    }
    // One variant may match several instructions, but none at all rejects the whole plan.
    if (uses == 0) {
      char text[120];
      std::snprintf(text, sizeof text, "its variant of the routine at %u:$%04X (%s $%04X) matches no instruction",
                    v.bank, v.routine, v.doubles ? "double16" : "imm16", v.from);
      why = text;
      return false;
    }
  }
  return true;
}

// Both values are in the plan, so the setting can be switched either way any number of times.
void apply_wide_bytes(const wide_plan& plan, bool wide, uint8_t* main, uint8_t* bank1) {
  for (const wide_bytes& b : plan.bytes) {
    const uint16_t value = wide ? b.wide : b.narrow;
    for (int i = 0; i < 2; ++i) {
      // High byte first, as the 6809 reads words: 0x0140 is stored as 0x01, 0x40. The bank is
      // chosen for each byte, so an immediate that crosses 0x7FFF is split between the images.
      const auto addr = static_cast<uint16_t>(b.address + i);
      const auto byte = static_cast<uint8_t>(i == 0 ? value >> 8 : value);
      if (b.bank == 1 && addr >= 0x6000 && addr < 0x8000) bank1[addr - 0x6000] = byte;
      else main[addr] = byte;
    }
  }
}
