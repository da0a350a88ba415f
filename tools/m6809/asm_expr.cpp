// Assembler expressions: C-like precedence (unary, * /, + -, << >>, &, ^, |) over 64-bit
// integers with wrap-around arithmetic, so that no input can overflow the evaluator.
#include "m6809/asm_expr.h"

#include <cctype>

namespace m6809::asm_detail {

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Finds `ch` outside quotes and parentheses. In "',',5" the first comma is a character constant,
// so the result is 3. An unclosed double quote hides everything after it. `from` must lie outside
// quotes and parentheses, as the scan starts without context.
std::size_t find_top_level(const std::string& s, char ch, std::size_t from) {
  int depth = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') {
      ++i;  // the next character is a literal
      if (i + 1 < s.size() && s[i + 1] == '\'') ++i;
      continue;
    }
    if (c == '"') {
      std::size_t close = s.find('"', i + 1);
      if (close == std::string::npos) return std::string::npos;
      i = close;
      continue;
    }
    if (c == ch && depth == 0) return i;
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
  }
  return std::string::npos;
}

namespace {

// Recursive descent: binary handles the operator levels, unary the signs and primary the operands.
// pos_ is the caller's variable and ends at the first character not used, so the caller decides
// what may follow. An unresolved symbol does not stop parsing; it only clears `known`.
class parser {
 public:
  parser(const std::string& s, std::size_t& pos, int64_t location, const symbol_lookup& lookup, std::string& error,
         std::string& undefined)
      : s_(s), pos_(pos), location_(location), lookup_(lookup), error_(error), undefined_(undefined) {}

  bool parse(value& out) { return binary(out, 0); }

 private:
  const std::string& s_;
  std::size_t& pos_;
  int64_t location_;
  const symbol_lookup& lookup_;
  std::string& error_;
  std::string& undefined_;
  int depth_ = 0;

  static int64_t wrap(uint64_t v) { return static_cast<int64_t>(v); }

  void skip() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }
  // The innermost failure comes first and is the one kept.
  bool fail(const std::string& msg) {
    if (error_.empty()) error_ = msg;
    return false;
  }
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

  // Binary operators by level: 0 |, 1 ^, 2 &, 3 << >>, 4 + -, 5 * /.
  int match_operator(int level, int& len) {
    char c = peek(), n = peek(1);
    len = 1;
    switch (level) {
      case 0: return c == '|' ? '|' : 0;
      case 1: return c == '^' ? '^' : 0;
      case 2: return c == '&' ? '&' : 0;
      case 3:
        len = 2;
        if (c == '<' && n == '<') return 'l';
        if (c == '>' && n == '>') return 'r';
        return 0;
      case 4: return (c == '+' || c == '-') ? c : 0;
      default: return (c == '*' || c == '/') ? c : 0;
    }
  }

  // Each level reads its operands from the next higher level and loops over its own operators,
  // which gives precedence and left-to-right grouping: 10-4-3 is 3, and 1+2<<3 is 24 because +
  // binds tighter than <<.
  bool binary(value& out, int level) {
    if (level > 5) return unary(out);
    if (!binary(out, level + 1)) return false;
    for (;;) {
      skip();
      int len = 0;
      int op = match_operator(level, len);
      if (!op) return true;
      pos_ += static_cast<std::size_t>(len);
      value rhs;
      if (!binary(rhs, level + 1)) return false;
      out.known = out.known && rhs.known;
      auto a = static_cast<uint64_t>(out.v), b = static_cast<uint64_t>(rhs.v);
      switch (op) {
        case '|': out.v = wrap(a | b); break;
        case '^': out.v = wrap(a ^ b); break;
        case '&': out.v = wrap(a & b); break;
        case 'l':
        case 'r':
          // C++ leaves shifts outside 0..63 undefined, so a known count is checked before use. An
          // unknown count is not judged yet: the result is a 0 already marked unknown.
          if (rhs.known && (rhs.v < 0 || rhs.v > 63)) return fail("shift count out of range");
          if (!rhs.known) {
            out.v = 0;
            break;
          }
          out.v = op == 'l' ? wrap(a << rhs.v) : (out.v >> rhs.v);
          break;
        case '+': out.v = wrap(a + b); break;
        case '-': out.v = wrap(a - b); break;
        case '*': out.v = wrap(a * b); break;
        default:  // '/'
          // An unresolved symbol reads as 0, so this must come before the zero test, or a forward
          // reference would fail as a division by zero.
          if (!rhs.known) {
            out.v = 0;
            break;
          }
          if (rhs.v == 0) return fail("division by zero");
          if (rhs.v == -1) out.v = wrap(0 - a);  // avoids INT64_MIN / -1
          else out.v = out.v / rhs.v;
          break;
      }
    }
  }

  bool unary(value& out) {
    skip();
    // Signs and parentheses both nest through here, so one counter bounds the recursion: 63 nested
    // parentheses pass, 64 fail.
    if (++depth_ > 64) return fail("expression nested too deeply");
    bool ok = unary_inner(out);
    --depth_;
    return ok;
  }

  bool unary_inner(value& out) {
    char c = peek();
    if (c == '-' || c == '+' || c == '~') {
      ++pos_;
      if (!unary(out)) return false;
      if (c == '-') out.v = wrap(0 - static_cast<uint64_t>(out.v));
      if (c == '~') out.v = ~out.v;
      return true;
    }
    return primary(out);
  }

  bool digits(int base, value& out) {
    std::size_t start = pos_;
    uint64_t v = 0;
    while (pos_ < s_.size()) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
      if (d >= base) break;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      // Checked after each digit, so v cannot come near 64-bit overflow: $FFFFFFFF is accepted,
      // $100000000 is not.
      if (v > 0xFFFFFFFFull) return fail("number too large");
      ++pos_;
    }
    if (pos_ == start) return fail("missing digits after number prefix");
    // Stops a number from running into other characters: in %102 the loop ends at the 2, which is
    // reported here as a bad digit.
    if (pos_ < s_.size() && is_ident_char(s_[pos_])) return fail("bad digit in number");
    out = {static_cast<int64_t>(v), true};
    return true;
  }

  bool primary(value& out) {
    skip();
    char c = peek();
    if (c == '(') {
      ++pos_;
      if (!binary(out, 0)) return false;
      skip();
      if (peek() != ')') return fail("missing ')'");
      ++pos_;
      return true;
    }
    if (c == '$') {
      ++pos_;
      return digits(16, out);
    }
    if (c == '%') {
      ++pos_;
      return digits(2, out);
    }
    if (c == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      pos_ += 2;
      return digits(16, out);
    }
    if (c >= '0' && c <= '9') return digits(10, out);
    if (c == '\'') {
      if (pos_ + 1 >= s_.size()) return fail("missing character after '");
      out = {static_cast<unsigned char>(s_[pos_ + 1]), true};
      pos_ += 2;
      if (peek() == '\'') ++pos_;  // optional closing quote
      return true;
    }
    // Where an operand is expected, '*' is the location; after an operand, match_operator takes it
    // as multiplication. With the location at $100, **2 is $200.
    if (c == '*') {
      ++pos_;
      out = {location_, true};
      return true;
    }
    if (is_ident_start(c)) {
      std::size_t start = pos_;
      while (pos_ < s_.size() && is_ident_char(s_[pos_])) ++pos_;
      std::string name = s_.substr(start, pos_ - start);
      // A missing symbol is not a failure here, since it may be defined further down. The first
      // such name is kept for the caller's message.
      if (!lookup_(name, out)) {
        out = {0, false};
        if (undefined_.empty()) undefined_ = name;
      }
      return true;
    }
    if (c == '\0') return fail("missing value");
    return fail(std::string("unexpected '") + c + "' in expression");
  }
};

}  // namespace

// A true result can still be unknown, so callers check out.known as well. `error` and `undefined`
// must come in empty, because a text already there is not replaced.
bool evaluate(const std::string& s, std::size_t& pos, int64_t location, const symbol_lookup& lookup, value& out,
              std::string& error, std::string& undefined) {
  parser p(s, pos, location, lookup, error, undefined);
  out = {};
  return p.parse(out);
}

}  // namespace m6809::asm_detail
