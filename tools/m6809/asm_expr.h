// Assembler internals: lexical helpers and the expression evaluator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace m6809::asm_detail {

// A value that may not be known yet (a forward reference during the first pass).
struct value {
  int64_t v = 0;
  bool known = true;
};

inline bool is_ident_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '@';
}
inline bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
inline bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s);
std::string upper(std::string s);

// Index of the first top-level (outside parentheses, quotes and 'c constants) occurrence of
// `ch` at or after `from`, or npos.
std::size_t find_top_level(const std::string& s, char ch, std::size_t from = 0);

// Looks a symbol up: returns false when it does not exist; sets `out` (known may be false).
using symbol_lookup = std::function<bool(const std::string& name, value& out)>;

// Evaluates an expression starting at `pos` and stops at the first character that cannot
// continue it (pos is left there). `location` is the value of `*`. Returns false with `error`
// set on a syntax or arithmetic error; an undefined symbol makes the result unknown and sets
// `undefined` to its name (the caller decides whether that is an error).
bool evaluate(const std::string& s, std::size_t& pos, int64_t location, const symbol_lookup& lookup, value& out,
              std::string& error, std::string& undefined);

}  // namespace m6809::asm_detail
