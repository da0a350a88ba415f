// Numbers, files and archive members of the ROM identification tables.
#include "base/table_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool parse_plain_decimal(const std::string& text, uint32_t& value) {
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so v is below 2^32 before the next multiplication and cannot wrap
    // however long the text is: 4294967295 passes, 4294967296 stops here.
    if (v > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(v);
  // Empty text sets value to 0 and still returns false; a bad digit leaves value untouched.
  return !text.empty();
}

bool parse_plain_hex(const std::string& text, uint32_t& value) {
  uint64_t v = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    v = v * 16 + static_cast<uint64_t>(digit);
    // Leading zeros do not count against the width: 00000000FF gives 255, while 100000000 stops
    // here.
    if (v > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(v);
  return !text.empty();
}

file_result read_text_file(const std::string& path, std::string& text, int& reason) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  reason = errno;
  if (!fp) return reason == ENOENT || reason == ENOTDIR ? file_result::absent : file_result::unreadable;
  text.clear();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(fp) != 0;
  // Read before fclose, which may change errno. It means something only when the result is
  // unreadable.
  reason = errno;
  std::fclose(fp);
  return failed ? file_result::unreadable : file_result::read;
}

bool extract_checked(const zip_archive& archive, size_t index, uint8_t* out, uint32_t size, uint32_t crc,
                     std::string* why) {
  std::vector<uint8_t> data;
  std::string failure;
  if (index >= archive.entries.size() || archive.entries[index].size != size || archive.entries[index].crc != crc) {
    failure = "the entry is not the one asked for";
  } else if (zip_extract(archive, index, size, data, failure)) {
    // A successful extraction yields exactly the entry's size, compared with size above, so the
    // copy stays inside data. out is untouched on failure.
    std::memcpy(out, data.data(), size);
    return true;
  }
  if (why) *why = failure;
  return false;
}
