// Numbers, files and archive members of the ROM identification tables.
#include "machine/board/table_text.h"

#include <cerrno>
#include <cstdio>

#include "machine/board/rom_set.h"

bool parse_plain_decimal(const std::string& text, uint32_t& value) {
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps v from wrapping: it is at most 4294967295 before a step, so
    // at most 42949672959 after it. The text 4294967295 passes, 4294967296 fails on its last
    // digit.
    if (v > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(v);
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
    if (v > UINT32_MAX) return false;
  }
  // An empty string skips the loop, so value becomes 0 although the result is false; after a bad
  // digit value is left untouched.
  value = static_cast<uint32_t>(v);
  return !text.empty();
}

file_result read_text_file(const std::string& path, std::string& text, int& reason) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  // Meaningful only when the open failed; it is taken at once because later library calls may
  // change errno.
  reason = errno;
  if (!fp) return reason == ENOENT || reason == ENOTDIR ? file_result::absent : file_result::unreadable;
  text.clear();
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart; after an
  // error text keeps the part already read.
  const bool failed = std::ferror(fp) != 0;
  reason = errno;
  std::fclose(fp);
  return failed ? file_result::unreadable : file_result::read;
}

bool extract_checked(zip_t* z, zip_uint64_t index, uint8_t* out, uint32_t size, uint32_t crc, std::string* why) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) {
    if (why) *why = zip_strerror(z);
    return false;
  }
  uint32_t done = 0;
  std::string failure;
  while (done < size) {
    const zip_int64_t n = zip_fread(f, out + done, size - done);
    if (n < 0) failure = zip_file_strerror(f);
    // A 0 means the data ended early; failure stays empty and the length test below words the
    // message.
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  zip_fclose(f);
  if (failure.empty() && done != size)
    failure = "the data ends after " + std::to_string(done) + " of " + std::to_string(size) + " bytes";
  if (failure.empty()) {
    const uint32_t actual = crc32_of(out, size);
    if (actual == crc) return true;
    char text[64];
    std::snprintf(text, sizeof text, "its data has CRC %08X", static_cast<unsigned>(actual));
    failure = text;
  }
  if (why) *why = failure;
  return false;
}

std::string zip_open_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied before zip_error_fini releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}
