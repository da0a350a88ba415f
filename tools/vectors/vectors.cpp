// Single-instruction test vectors: a small JSON reader for their one-object-per-line format,
// field-by-field comparison and the run loop.
#include "vectors/vectors.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "m6809/disasm.h"

namespace m6809 {

// Turns lines of JSON into checked vector cases, runs them on an engine and reports where the
// results differ. read_vector_file unpacks and splits the file, and parse_vector_line builds a
// json tree for each line and copies it into a vector_case, refusing a line that breaks the
// format. run_vectors hands each case to the engine and gives the outcome to compare_vector, which
// leaves out the condition-code bits listed in this table. The later steps rely on the parser's
// checks, such as the limit of five instruction bytes and the strictly ascending memory addresses.
const vector_exclusion vector_exclusions[] = {
    {"19", 0x02, "DAA clears V in this core; the vectors leave V unchanged (the datasheet leaves it undefined)"},
};
// Computed from the table, so a new row reaches both compare_vector and the notes printed by the
// runner without another edit.
const std::size_t vector_exclusion_count = sizeof(vector_exclusions) / sizeof(vector_exclusions[0]);

namespace {

// Minimal JSON value: the vectors use objects, arrays, non-negative integers and strings.
struct json {
  // Tells which of the fields below holds the value. bool_v and null_v carry nothing more, so true
  // and false cannot be told apart after parsing.
  enum kind_t { null_v, number_v, string_v, array_v, object_v, bool_v } kind = null_v;
  double number = 0;
  std::string text;
  std::vector<json> items;
  std::vector<std::string> names;  // object members: names[i] -> values[i]
  std::vector<json> values;
  // Returns the first member of that name, so a repeated name has no effect after its first use.
  // The result is null when the name is absent or this value is not an object, and it points into
  // values, so it lasts only as long as this json does.
  const json* get(const char* key) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == key) return &values[i];
    return nullptr;
  }
};

// A recursive-descent parser over one line. All methods share the cursor pos_: each one starts at
// the first character of its construct and on success leaves the cursor just past it. The first
// failure sets error_ and passes back up as false, with pos_ still at the place where parsing
// stopped.
class json_reader {
 public:
  explicit json_reader(const std::string& s) : s_(s) {}
  bool parse(json& out, std::string& error) {
    // pos_ counts from 0 and the reported column from 1.
    if (!value(out, 0)) {
      error = error_ + " at column " + std::to_string(pos_ + 1);
      return false;
    }
    skip();
    if (pos_ != s_.size()) {
      error = "unexpected text after the object at column " + std::to_string(pos_ + 1);
      return false;
    }
    return true;
  }

 private:
  // A reference, so the line must outlive the reader.
  const std::string& s_;
  std::size_t pos_ = 0;
  std::string error_;

  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  // Returns false so that a caller can record the message and give up in one statement.
  bool fail(const char* msg) {
    error_ = msg;
    return false;
  }
  bool value(json& out, int depth) {
    // The outermost value has depth 0 and each array or object adds 1, so depth 16 is still
    // accepted and 17 is refused. This bounds the recursion for a line made of many opening
    // brackets.
    if (depth > 16) return fail("nesting too deep");
    skip();
    if (pos_ >= s_.size()) return fail("unexpected end of line");
    char ch = s_[pos_];
    if (ch == '{') return object(out, depth);
    if (ch == '[') return array(out, depth);
    if (ch == '"') {
      out.kind = json::string_v;
      return string(out.text);
    }
    if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) return number(out);
    for (const char* word : {"true", "false", "null"}) {
      std::size_t n = std::strlen(word);
      // compare stops at the end of the line, so a cut-off word such as "tru" simply does not
      // match.
      if (s_.compare(pos_, n, word) == 0) {
        pos_ += n;
        out.kind = word[0] == 'n' ? json::null_v : json::bool_v;
        return true;
      }
    }
    return fail("unexpected character");
  }
  // Used for values and member names alike; the cursor must be on the opening quote.
  bool string(std::string& out) {
    ++pos_;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      // The backslash is dropped and the next character is taken as it stands, so an escaped quote
      // does not end the string.
      if (s_[pos_] == '\\') {
        if (++pos_ >= s_.size()) break;
      }
      out += s_[pos_++];
    }
    if (pos_ >= s_.size()) return fail("unterminated string");
    ++pos_;
    return true;
  }
  bool number(json& out) {
    std::size_t start = pos_;
    if (s_[pos_] == '-') ++pos_;
    // Gathers every character that could belong to a number and leaves the judgement to strtod,
    // which must use them all: "1-2" stops at the second '-' and is refused, and so is a lone "-".
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                s_[pos_] == 'e' || s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-'))
      ++pos_;
    std::string digits = s_.substr(start, pos_ - start);
    char* end = nullptr;
    out.number = std::strtod(digits.c_str(), &end);
    if (digits.empty() || *end != '\0') return fail("bad number");
    out.kind = json::number_v;
    return true;
  }
  bool array(json& out, int depth) {
    out.kind = json::array_v;
    ++pos_;
    skip();
    // The empty array is handled before the loop because the loop expects a value each time round;
    // that is also why "[1,]" fails.
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      // The element is added first and parsed in place. Nested parsing grows the element's own
      // vectors, not this one, so the reference from back() stays valid.
      out.items.emplace_back();
      if (!value(out.items.back(), depth + 1)) return false;
      skip();
      if (pos_ >= s_.size()) return fail("unterminated array");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }
  bool object(json& out, int depth) {
    out.kind = json::object_v;
    ++pos_;
    skip();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip();
      if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a member name");
      std::string key;
      if (!string(key)) return false;
      skip();
      if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected ':'");
      ++pos_;
      // names and values grow together, which keeps names[i] paired with values[i] as get needs.
      out.names.push_back(key);
      out.values.emplace_back();
      if (!value(out.values.back(), depth + 1)) return false;
      skip();
      if (pos_ >= s_.size()) return fail("unterminated object");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return fail("expected ',' or '}'");
    }
  }
};

// Fetches a whole number from 0 to limit, with where added to the message to say which object was
// searched. out is left unchanged on failure.
bool get_uint(const json& obj, const char* key, unsigned limit, unsigned& out, std::string& error, const char* where) {
  const json* v = obj.get(key);
  if (!v) {
    error = std::string("missing \"") + key + "\"" + where;
    return false;
  }
  // The range is tested before the cast because converting a double that does not fit an unsigned
  // is undefined. The last test refuses fractions: 3.5 becomes 3, which is not equal to 3.5.
  if (v->kind != json::number_v || v->number < 0 || v->number > limit ||
      v->number != static_cast<unsigned>(v->number)) {
    error = std::string("\"") + key + "\"" + where + " must be an integer 0.." + std::to_string(limit);
    return false;
  }
  out = static_cast<unsigned>(v->number);
  return true;
}

bool parse_regs(const json& root, const char* key, vector_regs& r, std::string& error) {
  const json* obj = root.get(key);
  if (!obj || obj->kind != json::object_v) {
    error = std::string("missing object \"") + key + "\"";
    return false;
  }
  std::string where = std::string(" in \"") + key + "\"";
  unsigned v = 0;
  // Each row sets exactly one of w and b, matching the register's width, so one loop can check and
  // store all nine registers.
  struct {
    const char* name;
    unsigned limit;
    uint16_t* w;
    uint8_t* b;
  } fields[] = {
      {"pc", 0xFFFF, &r.pc, nullptr}, {"x", 0xFFFF, &r.x, nullptr}, {"y", 0xFFFF, &r.y, nullptr},
      {"u", 0xFFFF, &r.u, nullptr},   {"s", 0xFFFF, &r.s, nullptr}, {"a", 0xFF, nullptr, &r.a},
      {"b", 0xFF, nullptr, &r.b},     {"dp", 0xFF, nullptr, &r.dp}, {"cc", 0xFF, nullptr, &r.cc},
  };
  for (auto& f : fields) {
    if (!get_uint(*obj, f.name, f.limit, v, error, where.c_str())) return false;
    if (f.w) *f.w = static_cast<uint16_t>(v);
    else *f.b = static_cast<uint8_t>(v);
  }
  return true;
}

// Accepts two-digit bytes separated by spaces: "10 8E" gives 0x10 and 0x8E, while "108E" is
// refused because a space or the end must follow each pair. Text without a single byte is refused
// too.
bool parse_hex_bytes(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    // Both characters have been checked as hex digits, so stoi cannot throw here.
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
    if (i < text.size() && text[i] != ' ') return false;
  }
  return !out.empty();
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[4];
  // The space goes before every byte but the first; with two digits and the terminator it fills
  // the four characters of buf.
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
    s += buf;
  }
  return s;
}

}  // namespace

// Fills out step by step while checking, so after a failure it may be partly filled. error must be
// empty on entry, because the check of the cycle count tells two cases apart by it.
bool parse_vector_line(const std::string& line, vector_case& out, std::string& error) {
  json root;
  json_reader reader(line);
  if (!reader.parse(root, error)) return false;
  if (root.kind != json::object_v) {
    error = "a vector must be a JSON object";
    return false;
  }
  const json* op = root.get("op");
  const json* bytes = root.get("bytes");
  if (!op || op->kind != json::string_v) {
    error = "missing string \"op\"";
    return false;
  }
  if (!bytes || bytes->kind != json::string_v) {
    error = "missing string \"bytes\"";
    return false;
  }
  out.op = op->text;
  std::vector<uint8_t> op_bytes;
  if (!parse_hex_bytes(op->text, op_bytes) || op_bytes.size() > 2) {
    error = "\"op\" must be one or two hex bytes";
    return false;
  }
  // The five-byte limit matters later, when run_vectors copies the bytes into a window of five.
  // The min keeps the end iterator inside out.bytes when "op" is the longer of the two.
  if (!parse_hex_bytes(bytes->text, out.bytes) || out.bytes.size() > 5 ||
      !std::equal(op_bytes.begin(), op_bytes.end(), out.bytes.begin(),
                  out.bytes.begin() + std::min(op_bytes.size(), out.bytes.size())) ||
      out.bytes.size() < op_bytes.size()) {
    error = "\"bytes\" must be 1 to 5 hex bytes starting with \"op\"";
    return false;
  }
  if (!parse_regs(root, "initial", out.initial, error) || !parse_regs(root, "final", out.final, error)) return false;
  unsigned cycles = 0;
  if (!get_uint(root, "cycles", 255, cycles, error, "") || cycles == 0) {
    // get_uint accepts 0 without touching error, so an empty error here means the count was 0;
    // otherwise its own message is kept.
    if (error.empty()) error = "\"cycles\" must be at least 1";
    return false;
  }
  out.cycles = static_cast<int>(cycles);
  const json* mem = root.get("mem");
  if (!mem || mem->kind != json::array_v) {
    error = "missing array \"mem\"";
    return false;
  }
  out.mem.clear();
  for (const json& e : mem->items) {
    if (e.kind != json::array_v || e.items.size() != 3) {
      error = "each \"mem\" entry must be [address, before, after]";
      return false;
    }
    unsigned limits[3] = {0xFFFF, 0xFF, 0xFF};
    unsigned v[3];
    for (int i = 0; i < 3; ++i) {
      const json& n = e.items[i];
      if (n.kind != json::number_v || n.number < 0 || n.number > limits[i] ||
          n.number != static_cast<unsigned>(n.number)) {
        error = "\"mem\" entry values out of range";
        return false;
      }
      v[i] = static_cast<unsigned>(n.number);
    }
    out.mem.push_back({static_cast<uint16_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])});
  }
  // Strictly ascending addresses give every address one before and one after value, which
  // compare_vector needs to look it up without ambiguity.
  for (std::size_t i = 1; i < out.mem.size(); ++i) {
    if (out.mem[i].address <= out.mem[i - 1].address) {
      error = "\"mem\" must be sorted by address with no repeats";
      return false;
    }
  }
  // The instruction's own bytes must be in memory as listed.
  for (std::size_t i = 0; i < out.bytes.size(); ++i) {
    // The cast wraps past the top of memory: with pc at 0xFFFF, the second byte is looked up at
    // 0x0000.
    auto addr = static_cast<uint16_t>(out.initial.pc + i);
    auto it = std::find_if(out.mem.begin(), out.mem.end(), [&](const vector_mem& m) { return m.address == addr; });
    if (it == out.mem.end() || it->before != out.bytes[i]) {
      error = "\"mem\" does not hold the instruction bytes at initial.pc";
      return false;
    }
  }
  return true;
}

// Appends to out and keeps what was already there. On failure, vectors from earlier lines of this
// file stay in out too. gzopen also reads uncompressed files, so both forms take the same path.
bool read_vector_file(const std::string& path, std::vector<vector_case>& out, std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  // Closes the file on every return below.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> guard(f, gzclose);
  std::string line;
  char buf[4096];
  int line_no = 0;
  bool more = true;
  // out may already hold vectors of other files, so the check for an empty file compares against
  // this starting size.
  std::size_t first = out.size();
  while (more) {
    line.clear();
    more = false;
    // gzgets returns at most 4095 characters at a time, so a longer line is joined from pieces
    // until one ends in a newline.
    while (gzgets(f, buf, sizeof buf)) {
      line += buf;
      if (!line.empty() && line.back() == '\n') {
        more = true;
        break;
      }
      if (line.size() > (1u << 20)) {
        error = path + ":" + std::to_string(line_no + 1) + ": line too long";
        return false;
      }
    }
    int zerr = 0;
    // gzgets gives null both at the end of the file and on an error; only gzerror tells them
    // apart.
    const char* zmsg = gzerror(f, &zerr);
    if (zerr != Z_OK && zerr != Z_STREAM_END) {
      error = path + ": cannot read: " + (zmsg ? zmsg : "compressed data is corrupt");
      return false;
    }
    // A blank line still holds its newline at this point, so an empty string means that nothing
    // was left to read.
    if (line.empty()) break;
    ++line_no;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Blank lines are skipped after being counted, which keeps reported line numbers in step with
    // the file.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    vector_case vc;
    std::string msg;
    if (!parse_vector_line(line, vc, msg)) {
      error = path + ":" + std::to_string(line_no) + ": " + msg;
      return false;
    }
    vc.line = line_no;
    out.push_back(std::move(vc));
    // A last line without a newline leaves more false; one further round then reads nothing and
    // ends the loop.
    more = true;
  }
  if (out.size() == first) {
    error = path + ": no vectors in file";
    return false;
  }
  return true;
}

// Returns one entry per difference, in a fixed order: registers, cycles, unlisted writes, then
// memory. An empty result means the vector passed.
std::vector<vector_mismatch> compare_vector(const vector_case& vc, const vector_outcome& out) {
  std::vector<vector_mismatch> bad;
  uint8_t cc_mask = 0xFF;
  // Clears the excluded bits from the mask used on both sides: 0x02 turns 0xFF into 0xFD. The
  // match is on the text of "op", so a table row must spell the opcode as the vectors do.
  for (std::size_t i = 0; i < vector_exclusion_count; ++i)
    if (vc.op == vector_exclusions[i].op) cc_mask &= static_cast<uint8_t>(~vector_exclusions[i].cc_mask);
  const vector_regs& e = vc.final;
  const vector_regs& g = out.final;
  auto check = [&](const char* name, unsigned expected, unsigned got) {
    if (expected != got) bad.push_back({name, expected, got});
  };
  check("pc", e.pc, g.pc);
  check("a", e.a, g.a);
  check("b", e.b, g.b);
  check("dp", e.dp, g.dp);
  check("x", e.x, g.x);
  check("y", e.y, g.y);
  check("u", e.u, g.u);
  check("s", e.s, g.s);
  check("cc", e.cc & cc_mask, g.cc & cc_mask);
  check("cycles", static_cast<unsigned>(vc.cycles), static_cast<unsigned>(out.cycles));
  std::map<uint16_t, uint8_t> memory;
  // Memory starts from the before values and the engine's writes are replayed in order, so the
  // last write to an address counts. An address the engine missed keeps its before value and is
  // reported if the vector expects a change.
  for (const auto& m : vc.mem) memory[m.address] = m.before;
  for (const auto& w : out.writes) {
    auto it = std::find_if(vc.mem.begin(), vc.mem.end(), [&](const vector_mem& m) { return m.address == w.first; });
    if (it == vc.mem.end()) {
      char name[32];
      std::snprintf(name, sizeof name, "write[$%04X]", w.first);
      bad.push_back({name, 0, w.second});  // a write outside the listed addresses
    }
    memory[w.first] = w.second;
  }
  for (const auto& m : vc.mem) {
    if (memory[m.address] != m.after) {
      char name[32];
      std::snprintf(name, sizeof name, "mem[$%04X]", m.address);
      bad.push_back({name, m.after, memory[m.address]});
    }
  }
  return bad;
}

// An engine that cannot run a case counts as one failure, and the run goes on with the next case.
// A null report gives the counts alone.
vector_totals run_vectors(const std::vector<vector_case>& cases, const vector_engine& engine, std::FILE* report,
                          int max_reports) {
  vector_totals t;
  for (const auto& vc : cases) {
    vector_outcome out;
    std::string error;
    std::vector<vector_mismatch> bad;
    bool ran = engine.run(vc, out, error);
    if (ran) bad = compare_vector(vc, out);
    if (ran && bad.empty()) {
      ++t.passed;
      continue;
    }
    ++t.failed;
    // Tested after counting, so failures beyond the limit still enter the total.
    if (!report || t.failed > max_reports) continue;
    uint8_t window[5] = {};
    std::copy(vc.bytes.begin(), vc.bytes.end(), window);
    std::string text = disassemble(window, vc.bytes.size(), vc.initial.pc).text;
    std::fprintf(report, "FAIL line %d: op %s bytes %s (%s)\n", vc.line, vc.op.c_str(), hex_bytes(vc.bytes).c_str(),
                 text.c_str());
    if (!ran) std::fprintf(report, "  engine error: %s\n", error.c_str());
    for (const auto& m : bad) {
      // Four hex digits for the 16-bit registers, two for the other registers and memory bytes;
      // cycles are printed in decimal below.
      unsigned digits =
          (m.field == "pc" || m.field == "x" || m.field == "y" || m.field == "u" || m.field == "s") ? 4 : 2;
      if (m.field == "cycles") std::fprintf(report, "  %s: expected %u, got %u\n", m.field.c_str(), m.expected, m.got);
      else if (m.field.rfind("write", 0) == 0)
        std::fprintf(report, "  %s: written ($%02X) but not in the vector's address list\n", m.field.c_str(), m.got);
      else
        std::fprintf(report, "  %s: expected $%0*X, got $%0*X\n", m.field.c_str(), digits, m.expected, digits, m.got);
    }
  }
  return t;
}

}  // namespace m6809
