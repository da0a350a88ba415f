// Argument vectors as text.
#include "shell/command_line.h"

namespace {

bool needs_quotes(const std::string& argument) {
  return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
}

// One argument in quotes. Backslashes are literal unless a quote follows them: then 2n
// backslashes read as n, and 2n + 1 as n followed by a literal quote.
void append_quoted(std::string& line, const std::string& argument) {
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');  // they stand before the closing quote
  line += '"';
}

}  // namespace

std::string argument_text(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) {
    if (!text.empty()) text += ' ';
    const bool quote = a.empty() || a.find(' ') != std::string::npos;
    if (quote) text += '"';
    text += a;
    if (quote) text += '"';
  }
  return text;
}

std::string windows_command_line(const std::string& program, const std::vector<std::string>& arguments) {
  // The program name is read up to the next quote without escapes (a path cannot hold one).
  std::string line = "\"" + program + "\"";
  for (const std::string& a : arguments) {
    line += ' ';
    if (needs_quotes(a)) append_quoted(line, a);
    else line += a;
  }
  return line;
}
