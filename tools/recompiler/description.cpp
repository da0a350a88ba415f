// Reads program descriptions (format: programs/README.md).
#include "description.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace recomp {

namespace {

// Checks the words of one description line. Every check that fails leaves "path:line: message" in
// the shared error and returns false, so the caller can return at once. The path and the error are
// held by reference and must outlive the parser.
struct line_parser {
  const std::string& path;
  int line;
  std::string& error;

  bool fail(const std::string& message) {
    error = path + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  // $hex, 0xhex, %binary or decimal, with an optional leading minus.
  bool number(const std::string& word, long& out) {
    // The sign comes off before the prefix, so -$10 is read as -16; a second minus is no digit and
    // fails below.
    std::string w = word;
    bool negative = false;
    if (!w.empty() && w[0] == '-') {
      negative = true;
      w = w.substr(1);
    }
    // A bare 0x has no digits to follow the prefix, so it stays decimal and is refused at the x.
    int base = 10;
    if (!w.empty() && w[0] == '$') {
      base = 16;
      w = w.substr(1);
    } else if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
      base = 16;
      w = w.substr(2);
    } else if (!w.empty() && w[0] == '%') {
      base = 2;
      w = w.substr(1);
    }
    // At most eight digits may follow the sign and prefix, leading zeros included, which limits a
    // binary number to 8 bits. A lone $, % or minus leaves nothing and fails here.
    if (w.empty() || w.size() > 8) return fail("'" + word + "' is not a number");
    long v = 0;
    for (char ch : w) {
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return fail("'" + word + "' is not a number");
      // Letters are decoded whatever the base, so this is what refuses 12A in decimal (A is 10)
      // and %102 in binary.
      if (d >= base) return fail("'" + word + "' is not a number");
      v = v * base + d;
    }
    out = negative ? -v : v;
    return true;
  }

  // Both bounds are inclusive. A number outside them has already been stored in `out`, so `out`
  // counts only when the result is true.
  bool ranged(const std::string& word, long lo, long hi, long& out, const char* what) {
    if (!number(word, out)) return false;
    if (out < lo || out > hi) return fail(std::string(what) + " '" + word + "' is out of range");
    return true;
  }

  // [bank:]address; a bank-1 place must lie in 0x6000-0x7FFF.
  bool location(const std::string& word, place& out) {
    // Without a colon the bank is 0, inside the window too: $6123 is bank 0 and 1:$6123 is bank 1.
    // `out` is written only after every check has passed.
    std::string w = word;
    long bank = 0;
    const size_t colon = w.find(':');
    if (colon != std::string::npos) {
      if (!ranged(w.substr(0, colon), 0, 1, bank, "bank")) return false;
      w = w.substr(colon + 1);
    }
    long a;
    if (!ranged(w, 0, 0xFFFF, a, "address")) return false;
    if (bank == 1 && (a < 0x6000 || a > 0x7FFF)) return fail("'" + word + "': bank 1 exists only at $6000-$7FFF");
    out.address = static_cast<uint16_t>(a);
    out.bank = static_cast<uint8_t>(bank);
    return true;
  }

  // The casts matter: isalpha and isalnum are undefined for negative values, which a plain char
  // can hold for bytes above 127.
  bool label(const std::string& word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
      return fail("label '" + word + "' must start with a letter or '_'");
    for (char ch : word)
      if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'))
        return fail("label '" + word + "' may hold only letters, digits and '_'");
    return true;
  }
};

bool identifier(const std::string& w) {
  if (w.empty() || std::isdigit(static_cast<unsigned char>(w[0]))) return false;
  for (char ch : w)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')) return false;
  return true;
}

// A name space, possibly nested: identifiers joined by "::".
bool qualified_name(const std::string& w) {
  // Each round checks the piece up to the next "::", so a::b checks a and then b. An empty piece
  // is no identifier, which refuses ::a, a:: and a::::b.
  for (size_t from = 0;;) {
    const size_t sep = w.find("::", from);
    if (!identifier(w.substr(from, sep == std::string::npos ? std::string::npos : sep - from))) return false;
    if (sep == std::string::npos) return true;
    from = sep + 2;
  }
}

}  // namespace

// Stops at the first error, leaving in `d` what was read up to there. `d` is reset first, so
// nothing of an earlier description remains. Where a line gives a single setting, such as the map
// or the state, a later one replaces it; reset and irq refuse a second line instead.
bool parse_description(const std::string& text, const std::string& path, description& d, std::string& error) {
  d = description{};
  d.file = path;
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    line_parser p{path, line_no, error};
    // The cut comes before the split into words, so a # starts a comment even in the middle of a
    // word.
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    // Splitting at white space also drops the carriage return that a file with CRLF line ends
    // leaves here, since read_description opens it in binary mode.
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& key = w[0];
    const size_t n = w.size();
    // The counts leave out the keyword: "reset $8000 start" has n = 3 and two arguments. Once this
    // has passed, n also tells whether an optional last argument is present.
    auto arity = [&](size_t lo, size_t hi) {
      if (n - 1 < lo || n - 1 > hi) {
        p.fail("'" + key + "' takes " +
               (lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi)) + " arguments, found " +
               std::to_string(n - 1));
        return false;
      }
      return true;
    };
    long v = 0;
    if (key == "program") {
      if (!arity(1, 1)) return false;
      if (!identifier(w[1])) return p.fail("program name '" + w[1] + "' must be a C++ identifier");
      d.name = w[1];
    } else if (key == "map") {
      if (!arity(1, 1)) return false;
      if (w[1] == "main") d.map = memory_map::main;
      else if (w[1] == "sound") d.map = memory_map::sound;
      else if (w[1] == "flat") d.map = memory_map::flat;
      else return p.fail("unknown memory map '" + w[1] + "' (main, sound or flat)");
    } else if (key == "runtime") {
      if (!arity(1, 1)) return false;
      d.runtime_header = w[1];
    } else if (key == "state") {
      if (!arity(1, 1)) return false;
      d.state = w[1];
    } else if (key == "runtime-namespace") {
      if (!arity(1, 1)) return false;
      if (!qualified_name(w[1])) return p.fail("runtime namespace '" + w[1] + "' must be a C++ namespace name");
      d.runtime_namespace = w[1];
    } else if (key == "include") {
      return p.fail(
          "'include' is no longer accepted: generated code includes only its runtime header (the "
          "'runtime' line)");
    } else if (key == "widescreen") {
      return p.fail(
          "'widescreen' is no longer accepted: wide-screen variants read the runtime's widescreen() "
          "operation");
    } else if (key == "reset" || key == "irq" || key == "entry" || key == "label") {
      // A label line must give the name; for the other three it is optional and stays empty when
      // left out.
      if (key == "label" ? !arity(2, 2) : !arity(1, 2)) return false;
      entry_decl e;
      e.line = line_no;
      if (!p.location(w[1], e.at)) return false;
      if (n == 3) {
        if (!p.label(w[2])) return false;
        e.label = w[2];
      }
      if (key == "reset") {
        if (d.have_reset) return p.fail("a second 'reset'");
        d.reset = e;
        d.have_reset = true;
      } else if (key == "irq") {
        if (d.have_irq) return p.fail("a second 'irq'");
        d.irq = e;
        d.have_irq = true;
      } else {
        // Entries and labels share one list, and `outside` is what tells them apart later.
        e.outside = key == "entry";
        d.entries.push_back(e);
      }
    } else if (key == "table") {
      if (!arity(2, 3)) return false;
      table_decl t;
      t.line = line_no;
      if (!p.location(w[1], t.at)) return false;
      if (!p.ranged(w[2], 1, 4096, v, "table size")) return false;
      t.count = static_cast<int>(v);
      // The targets take the table's own bank unless a third argument names one: "table 1:$6000 8"
      // gives bank 1, and "table 1:$6000 8 0" gives bank 0.
      t.target_bank = t.at.bank;
      if (n == 4) {
        if (!p.ranged(w[3], 0, 1, v, "bank")) return false;
        t.target_bank = static_cast<int>(v);
      }
      d.tables.push_back(t);
    } else if (key == "dp") {
      if (!arity(2, 2)) return false;
      dp_decl x;
      x.line = line_no;
      if (!p.location(w[1], x.at)) return false;
      if (!p.ranged(w[2], 0, 255, v, "DP value")) return false;
      x.value = static_cast<uint8_t>(v);
      d.dps.push_back(x);
    } else if (key == "default-dp") {
      if (!arity(1, 1)) return false;
      // The range keeps out -1, which stands for no default.
      if (!p.ranged(w[1], 0, 255, v, "DP value")) return false;
      d.default_dp = static_cast<int>(v);
    } else if (key == "hook") {
      if (!arity(2, 2)) return false;
      // With one kind of hook there is nothing to store about it, so the word is checked and
      // dropped.
      if (w[2] != "frame") return p.fail("unknown hook '" + w[2] + "' (frame)");
      entry_decl e;
      e.line = line_no;
      if (!p.location(w[1], e.at)) return false;
      d.hooks.push_back(e);
    } else if (key == "noreturn") {
      if (!arity(1, 1)) return false;
      entry_decl e;
      e.line = line_no;
      if (!p.location(w[1], e.at)) return false;
      d.noreturns.push_back(e);
    } else if (key == "variant") {
      // The number of arguments depends on the kind, so this tests only the minimum and each kind
      // below tests its exact count.
      if (n < 3) return p.fail("'variant' needs a routine and a kind");
      variant_decl x;
      x.line = line_no;
      if (!p.location(w[1], x.routine)) return false;
      if (w[2] == "imm16") {
        if (n != 5) return p.fail("'variant ROUTINE imm16' takes the ROM value and the wide-screen value");
        // The range takes signed and unsigned spellings of a word; the cast makes them equal, so
        // -2 and $FFFE are both stored as 0xFFFE.
        if (!p.ranged(w[3], -32768, 0xFFFF, v, "value")) return false;
        x.from = static_cast<uint16_t>(v);
        if (!p.ranged(w[4], -32768, 0xFFFF, v, "value")) return false;
        x.to = static_cast<uint16_t>(v);
        x.kind = variant_kind::imm16;
      } else if (w[2] == "double16") {
        if (n != 4) return p.fail("'variant ROUTINE double16' takes the address of the doubled word");
        if (!p.ranged(w[3], 0, 0xFFFF, v, "address")) return false;
        x.from = static_cast<uint16_t>(v);
        x.kind = variant_kind::double16;
      } else {
        return p.fail("unknown variant kind '" + w[2] + "' (imm16 or double16)");
      }
      d.variants.push_back(x);
    } else if (key == "code-byte") {
      if (!arity(2, 2)) return false;
      byte_decl b;
      b.line = line_no;
      if (!p.location(w[1], b.at)) return false;
      if (!p.ranged(w[2], 0, 255, v, "byte")) return false;
      b.value = static_cast<uint8_t>(v);
      d.code_bytes.push_back(b);
    } else if (key == "fingerprint" || key == "fingerprint-skip") {
      if (!arity(1, 2)) return false;
      range_decl r;
      r.line = line_no;
      if (!p.location(w[1], r.first)) return false;
      // Without a count the range is a single byte.
      r.count = 1;
      if (n == 3) {
        if (!p.ranged(w[2], 1, 0x10000, v, "byte count")) return false;
        r.count = static_cast<uint32_t>(v);
      }
      // The sum is made in 32 bits and cannot wrap: $FFFF with a count of 1 gives 0x10000 and
      // passes, with a count of 2 it fails.
      if (r.first.address + r.count > 0x10000) return p.fail("range runs past $FFFF");
      (key == "fingerprint" ? d.fingerprint_ranges : d.fingerprint_skips).push_back(r);
    } else if (key == "all-flags") {
      if (!arity(0, 0)) return false;
      d.all_flags = true;
    } else if (key == "exact-flags") {
      if (!arity(0, 0)) return false;
      d.exact_flags = true;
    } else if (key == "check-every-instruction") {
      if (!arity(0, 0)) return false;
      d.check_every_instruction = true;
    } else {
      return p.fail("unknown keyword '" + key + "'");
    }
  }
  // Tested after the loop because the line may stand anywhere. The name is the one required
  // setting; the others keep their defaults or stay empty. The message has no line number, as no
  // single line is at fault.
  if (d.name.empty()) {
    error = path + ": no 'program NAME' line";
    return false;
  }
  return true;
}

// When the file cannot be opened, `out` is left as it was; otherwise parse_description resets and
// fills it.
bool read_description(const std::string& path, description& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot open the description";
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  return parse_description(s.str(), path, out, error);
}

}  // namespace recomp
