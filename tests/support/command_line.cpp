// The portable parts of starting a child: argument splitting and the environment.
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
    // Stops on the space itself; the next search skips it and those after it. For "a  b" the first
    // word ends at 1 and the second starts at 3.
    at = end == std::string::npos ? text.size() : end;
  }
  return out;
}

std::vector<std::string> child_environment(const std::vector<std::string>& current,
                                           const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  // Duplicates are not merged: a name in both add and current appears twice, the added entry
  // first, unless drop names it too.
  std::vector<std::string> out = add;
  for (const std::string& entry : current) {
    bool dropped = false;
    // rfind from position 0 is a prefix test, and it is case-sensitive.
    for (const std::string& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) out.push_back(entry);
  }
  return out;
}

}  // namespace support
