// MC6809 two-pass assembler: source lines, directives, symbols, passes and listing. Instruction
// operands are encoded in asm_operand.cpp.
#include "m6809/asm.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "m6809/asm_internal.h"

namespace m6809 {

namespace asm_detail {

namespace {

// Binary mode keeps line ends as stored. An empty file gives empty text and true, so it is not
// taken for an unreadable one.
bool read_from_disk(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  text = ss.str();
  return true;
}

// Keeps the trailing slash so a name can be appended: "src/main.asm" gives "src/", "main.asm" an
// empty string.
std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Element i is source line i + 1, so blank lines are kept. A final newline adds no line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  for (auto& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return lines;
}

}  // namespace

assembler::assembler(const asm_options& options, asm_result& result) : options_(options), result_(result) {}

// Silent in pass 1, where forward references are still open; pass 2 goes over the lines again and
// reports. Only the first error of a line is kept, so a caller may add a follow-up without hiding
// the cause.
void assembler::error(const std::string& message) {
  if (pass_ != 2 || line_has_error_) return;
  line_has_error_ = true;
  if (result_.errors.size() < max_errors) result_.errors.push_back({file_, line_, message});
}

// For values that pass 1 already needs, such as an ORG address. The flag also turns off the phase
// check in define_label, since addresses after such a line may differ between passes.
void assembler::first_pass_error(const std::string& message) {
  if (pass_ != 1) return;
  pass1_errors_ = true;
  if (result_.errors.size() < max_errors) result_.errors.push_back({file_, line_, message});
}

// Prefixes a local name with its owner: under "start", ".loop" becomes "start.loop". Definition
// and lookup both come through here, so a local name can be reused under another label.
std::string assembler::qualify(const std::string& name) const {
  if (!name.empty() && (name[0] == '.' || name[0] == '@')) return scope_ + name;
  return name;
}

bool assembler::lookup(const std::string& name, value& out) const {
  auto it = symbols_.find(qualify(name));
  if (it == symbols_.end()) return false;
  // In the first pass a symbol exists only once its definition has been seen.
  out = {it->second.value, it->second.known};
  return true;
}

// In pass 1 this returns true even for an unresolved value, so callers must check `known` before
// relying on the number.
bool assembler::eval(const std::string& text, std::size_t& pos, value& out) {
  std::string err, undefined;
  symbol_lookup fn = [this](const std::string& name, value& v) { return lookup(name, v); };
  // The location is the start of the line, not the running pc_: at $2000, FDB *,* emits 20 00
  // twice.
  if (!evaluate(text, pos, static_cast<int64_t>(line_pc_), fn, out, err, undefined)) {
    error(err);
    return false;
  }
  // With no undefined name, a symbol was found but has no value yet. Given A EQU B, B EQU C, C EQU
  // 1, pass 1 leaves A and B unknown, so A fails in pass 2 when it looks up B.
  if (!out.known && pass_ == 2) {
    if (!undefined.empty()) error("undefined symbol '" + undefined + "'");
    else error("value cannot be resolved (circular or forward definitions)");
    return false;
  }
  return true;
}

bool assembler::eval_all(const std::string& text, value& out) {
  std::size_t pos = 0;
  if (trim(text).empty()) {
    error("missing operand");
    return false;
  }
  if (!eval(text, pos, out)) return false;
  if (!trim(text.substr(pos)).empty()) {
    error("unexpected '" + trim(text.substr(pos)) + "' after expression");
    return false;
  }
  return true;
}

// Both passes advance pc_ here, but only pass 2 stores the byte. Past $FFFF the counter still
// moves while nothing is stored, which keeps writes inside the 64K image.
void assembler::emit(uint8_t byte) {
  if (pc_ > 0xFFFF) {
    if (!overflow_reported_) error("location counter passes $FFFF");
    overflow_reported_ = true;
    ++pc_;
    return;
  }
  if (pass_ == 2) {
    result_.image[pc_] = byte;
    result_.written[pc_] = true;
    if (listing_bytes_.size() < 64) listing_bytes_.push_back(byte);
    else listing_more_ = true;
  }
  ++pc_;
}

// Pass 2 replays the choices of pass 1. Deciding again could pick a shorter form for a forward
// reference that is now known, and move the labels after it. Callers must ask equally often and in
// the same order in both passes.
uint8_t assembler::choose_form(uint8_t first_pass_choice) {
  if (pass_ == 1) {
    forms_.push_back(first_pass_choice);
    return first_pass_choice;
  }
  if (form_index_ < forms_.size()) return forms_[form_index_++];
  return first_pass_choice;
}

// An entry left by pass 1 is not a duplicate in pass 2 and is overwritten. Within one pass only
// SET may redefine a SET symbol. An ordinary name also becomes the scope of the local labels after
// it.
void assembler::define_label(const std::string& raw_name, int64_t v, bool known, bool is_set) {
  if (raw_name.empty()) return;
  bool local = raw_name[0] == '.' || raw_name[0] == '@';
  if (!local) scope_ = raw_name;
  std::string name = qualify(raw_name);
  if (local && scope_.empty()) {
    error("local label '" + raw_name + "' before any ordinary label");
  }
  auto it = symbols_.find(name);
  if (it != symbols_.end() && it->second.defined_in_pass == pass_ && !(is_set && it->second.is_set)) {
    error("'" + name + "' is already defined at " + it->second.file + ":" + std::to_string(it->second.line));
    return;
  }
  if (it != symbols_.end() && it->second.is_set != is_set && it->second.defined_in_pass == pass_) {
    error("'" + name + "' mixes SET with another definition");
    return;
  }
  // The entry still holds the pass 1 value here. The check is skipped after any error, because a
  // failed line may have emitted fewer bytes and moved what follows.
  if (pass_ == 2 && it != symbols_.end() && !is_set && !pass1_errors_ && result_.errors.empty() && known &&
      it->second.known && it->second.value != v) {
    error("phase error: '" + name + "' moved between passes");
  }
  symbol& s = symbols_[name];
  s.value = v;
  s.known = known;
  s.is_set = is_set;
  s.defined_in_pass = pass_;
  s.file = file_;
  s.line = line_;
}

// Text is cached by path, so pass 2 sees the same source as pass 1 and a path loaded here is
// listed once.
const std::string* assembler::load(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return &it->second;
  std::string text;
  bool ok = options_.read_file ? options_.read_file(path, text) : read_from_disk(path, text);
  if (!ok) return nullptr;
  result_.files.push_back(path);
  return &files_.emplace(path, std::move(text)).first->second;
}

// Runs one file for the current pass and is entered again, through statement and
// directive_include, for an INCLUDE. File and line are restored at the end so later errors name
// the outer file. An END in an included file stops the outer ones too, as ended_ is shared.
void assembler::run_file(const std::string& path, const std::string& text, int depth) {
  std::string saved_file = file_;
  int saved_line = line_;
  file_ = path;
  include_stack_.push_back(path);
  std::vector<std::string> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size() && !ended_; ++i) {
    line_ = static_cast<int>(i + 1);
    // Bounds the work of INCLUDE fan-out (a file included many times over).
    if (++lines_this_pass_ > max_lines) {
      // Without this, an error on the previous line would make error() drop the message.
      line_has_error_ = false;
      error("more than " + std::to_string(max_lines) + " source lines (INCLUDE fan-out?)");
      ended_ = true;
      break;
    }
    line_has_error_ = false;
    listing_bytes_.clear();
    listing_more_ = false;
    line_pc_ = pc_;
    // Taken before the statement runs: included lines are appended meanwhile, and the INCLUDE line
    // must go in front of them.
    std::size_t listing_at = result_.listing.size();
    bool listed = false;
    if (pass_ == 2 && options_.make_listing) {
      listed = true;
    }
    statement(lines[i], path, depth);
    if (listed) {
      char head[64];
      std::string bytes;
      for (std::size_t b = 0; b < listing_bytes_.size() && b < 5; ++b) {
        char hx[4];
        std::snprintf(hx, sizeof hx, "%02X", listing_bytes_[b]);
        bytes += hx;
      }
      // Five bytes make ten digits, so with the '+' they just fill the 11-column field.
      if (listing_bytes_.size() > 5) bytes += "+";
      if (listing_bytes_.empty() && !line_shows_address_) std::snprintf(head, sizeof head, "%-4s  %-11s ", "", "");
      else std::snprintf(head, sizeof head, "%04X  %-11s ", static_cast<unsigned>(line_pc_ & 0xFFFF), bytes.c_str());
      result_.listing.insert(listing_at, std::string(head) + lines[i] + "\n");
    }
    line_shows_address_ = false;
  }
  include_stack_.pop_back();
  file_ = saved_file;
  line_ = saved_line;
}

// Each pass starts from the same counters and scope, while symbols_ and forms_ carry over because
// pass 2 reads what pass 1 stored there.
void assembler::run(const std::string& path, const std::string* text) {
  for (pass_ = 1; pass_ <= 2; ++pass_) {
    pc_ = 0;
    dp_ = 0;
    scope_.clear();
    ended_ = false;
    overflow_reported_ = false;
    form_index_ = 0;
    lines_this_pass_ = 0;
    include_stack_.clear();
    file_ = path;
    line_ = 0;
    const std::string* src = text ? text : load(path);
    if (!src) {
      result_.errors.push_back({path, 0, "cannot read source file"});
      return;
    }
    run_file(path, *src, 0);
  }
  for (const auto& [name, s] : symbols_) result_.symbols[name] = s.value;
}

// One source line: [label[:]] [operation [operand]] [; comment]
void assembler::statement(const std::string& line, const std::string& path, int depth) {
  if (line.empty() || line[0] == '*' || line[0] == ';') return;
  std::size_t i = 0;
  std::string label;
  if (!is_space(line[0])) {
    if (!is_ident_start(line[0])) {
      error("a label must start with a letter, '_', '.' or '@'");
      return;
    }
    while (i < line.size() && is_ident_char(line[i])) ++i;
    label = line.substr(0, i);
    if (i < line.size() && line[i] == ':') ++i;
    if (i < line.size() && !is_space(line[i]) && line[i] != ';') {
      error("bad character '" + std::string(1, line[i]) + "' in label");
      return;
    }
  }
  while (i < line.size() && is_space(line[i])) ++i;
  std::size_t op_start = i;
  while (i < line.size() && !is_space(line[i]) && line[i] != ';') ++i;
  std::string op = upper(line.substr(op_start, i - op_start));
  std::string rest = line.substr(i);
  if (op.empty()) {
    if (!label.empty()) {
      define_label(label, pc_, true, false);
      line_shows_address_ = true;
    }
    return;
  }
  // Handled before the comment is cut off, because ';' may be the delimiter or part of the string.
  if (op == "FCC") {
    if (!label.empty()) define_label(label, pc_, true, false);
    directive_fcc(rest);
    return;
  }
  std::size_t semi = find_top_level(rest, ';');
  std::string operand = trim(semi == std::string::npos ? rest : rest.substr(0, semi));
  if (op == "EQU" || op == "SET") {
    if (label.empty()) {
      error(op + " needs a label");
      return;
    }
    value v;
    std::size_t pos = 0;
    bool ok = !operand.empty() && eval(operand, pos, v) && trim(operand.substr(pos)).empty();
    if (!ok) {
      if (operand.empty()) error("missing operand");
      else if (pos < operand.size()) error("unexpected '" + trim(operand.substr(pos)) + "' after expression");
      // A failed definition still enters the symbol. In pass 2 it counts as a known 0, so lines
      // that use it add no errors of their own.
      v = {0, pass_ == 2};
    }
    bool local = label[0] == '.' || label[0] == '@';
    std::string saved_scope = scope_;
    define_label(label, v.v, v.known, op == "SET");
    if (!local) scope_ = saved_scope;  // an EQU does not open a scope for local labels
    return;
  }
  // The label is defined after the move, so it names the new address. The operand is evaluated
  // before it, so `*` there is still the old one.
  if (op == "ORG") {
    value v;
    if (eval_all(operand, v)) {
      if (!v.known) first_pass_error("ORG needs a value known at this point");
      else if (v.v < 0 || v.v > 0xFFFF) error("ORG address out of range");
      else pc_ = static_cast<uint32_t>(v.v);
    }
    overflow_reported_ = false;
    line_pc_ = pc_;
    line_shows_address_ = true;
    if (!label.empty()) define_label(label, pc_, true, false);
    return;
  }
  if (!label.empty()) {
    define_label(label, pc_, true, false);
    line_shows_address_ = true;
  }
  if (op == "FCB" || op == "FDB") return directive_data(operand, op == "FDB");
  if (op == "RMB") {
    value v;
    if (!eval_all(operand, v)) return;
    if (!v.known) return first_pass_error("RMB needs a count known at this point");
    // The end may be $10000, one past the last byte: at $FFF0 a count of 16 fits, 17 does not. RMB
    // only moves pc_ and writes nothing to the image.
    if (v.v < 0 || pc_ + static_cast<uint64_t>(v.v) > 0x10000) return error("RMB count out of range");
    pc_ += static_cast<uint32_t>(v.v);
    line_shows_address_ = true;
    return;
  }
  if (op == "FILL") {
    std::size_t comma = find_top_level(operand, ',');
    if (comma == std::string::npos) return error("FILL needs value,count");
    value fill, count;
    if (!eval_all(operand.substr(0, comma), fill) || !eval_all(operand.substr(comma + 1), count)) return;
    if (!count.known) return first_pass_error("FILL needs a count known at this point");
    if (count.v < 0 || pc_ + static_cast<uint64_t>(count.v) > 0x10000) return error("FILL count out of range");
    // Takes signed and unsigned bytes alike: -1 and 255 both give $FF. The value may still be
    // unknown in pass 1, as only the count affects addresses.
    if (fill.known && (fill.v < -128 || fill.v > 255)) return error("FILL value out of byte range");
    for (int64_t n = 0; n < count.v; ++n) emit(static_cast<uint8_t>(fill.v));
    return;
  }
  if (op == "SETDP") {
    if (operand.empty()) {
      dp_ = -1;  // no direct page: every address takes the extended form unless forced
      return;
    }
    value v;
    if (!eval_all(operand, v)) return;
    if (!v.known) return first_pass_error("SETDP needs a value known at this point");
    if (v.v < 0 || v.v > 0xFF) return error("SETDP value out of range 0..255");
    dp_ = static_cast<int>(v.v);
    return;
  }
  if (op == "INCLUDE") return directive_include(operand, path, depth);
  if (op == "END") {
    ended_ = true;
    return;
  }
  instruction(op, operand);
}

// In pass 1 an unknown value still emits its one or two bytes, so the labels after it get their
// final addresses. Commas inside quotes or parentheses do not split items.
void assembler::directive_data(const std::string& operand, bool words) {
  if (operand.empty()) return error("missing operand");
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = find_top_level(operand, ',', start);
    std::string item = trim(operand.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) return error("empty item in list");
    if (!words && item.size() >= 2 && item.front() == '"') {
      if (item.back() != '"' || item.size() < 2) return error("unterminated string");
      for (std::size_t k = 1; k + 1 < item.size(); ++k) emit(static_cast<uint8_t>(item[k]));
    } else {
      value v;
      if (!eval_all(item, v)) return;
      if (words) {
        if (v.known && (v.v < -32768 || v.v > 0xFFFF)) return error("value out of 16-bit range");
        // High byte first, as the 6809 stores words: $1234 gives 12 34, and -2 gives FF FE.
        emit(static_cast<uint8_t>(v.v >> 8));
        emit(static_cast<uint8_t>(v.v));
      } else {
        if (v.known && (v.v < -128 || v.v > 0xFF)) return error("value out of byte range");
        emit(static_cast<uint8_t>(v.v));
      }
    }
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// The first non-space character is the delimiter and the string runs to its next occurrence: /A;B/
// gives 41 3B 42.
void assembler::directive_fcc(const std::string& rest) {
  std::size_t i = 0;
  while (i < rest.size() && is_space(rest[i])) ++i;
  if (i >= rest.size()) return error("FCC needs a delimited string");
  char delim = rest[i];
  std::size_t close = rest.find(delim, i + 1);
  if (close == std::string::npos) return error("unterminated FCC string");
  for (std::size_t k = i + 1; k < close; ++k) emit(static_cast<uint8_t>(rest[k]));
  std::string tail = trim(rest.substr(close + 1));
  if (!tail.empty() && tail[0] != ';') error("unexpected '" + tail + "' after FCC string");
}

void assembler::directive_include(const std::string& operand, const std::string& path, int depth) {
  std::string name = operand;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) return error("INCLUDE needs a file name");
  if (depth >= 16) return error("INCLUDE nested too deeply");
  std::string full = name[0] == '/' ? name : folder_of(path) + name;
  // Only the path text is compared. A file that includes itself through "../" gets a longer path
  // each time, and the depth limit stops it instead.
  for (const auto& open : include_stack_)
    if (open == full) return error("INCLUDE of '" + full + "' includes itself");
  const std::string* text = load(full);
  if (!text) return error("cannot read include file '" + full + "'");
  run_file(full, *text, depth + 1);
}

}  // namespace asm_detail

asm_result assemble_file(const std::string& path, const asm_options& options) {
  asm_result result;
  asm_detail::assembler a(options, result);
  a.run(path, nullptr);
  if (!result.ok()) result.listing.clear();
  return result;
}

asm_result assemble_text(const std::string& name, const std::string& text, const asm_options& options) {
  asm_result result;
  // Added here because run gets the text directly and does not load it.
  result.files.push_back(name);
  asm_detail::assembler a(options, result);
  a.run(name, &text);
  return result;
}

std::string format_error(const asm_error& e) {
  if (e.line > 0) return e.file + ":" + std::to_string(e.line) + ": " + e.message;
  return e.file + ": " + e.message;
}

}  // namespace m6809
