// The portable parts of starting a child: argument splitting, Windows quoting, the environment.
#include "support/child_process.h"

namespace support {

std::vector<std::string> split_args(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = text.find(' ', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? text.size() : end;
  }
  return out;
}

namespace {

void append_quoted(std::string& line, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes mean themselves except before a quote, where each stands for half of a pair.
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    line += c;
    backslashes = 0;
  }
  line.append(2 * backslashes, '\\');  // the closing quote follows
  line += '"';
}

}  // namespace

std::string windows_command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = '"' + program + '"';
  for (const std::string& arg : args) {
    line += ' ';
    append_quoted(line, arg);
  }
  return line;
}

std::vector<std::string> child_environment(const std::vector<std::string>& current,
                                           const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> out = add;
  for (const std::string& entry : current) {
    bool dropped = false;
    for (const std::string& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) out.push_back(entry);
  }
  return out;
}

}  // namespace support
