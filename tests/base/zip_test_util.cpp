/*
 * Helpers that make test data and find and change fields of a zip archive in place. The finders
 * scan for record signatures, and callers add a field's offset to the position returned before
 * they use get32_at or the put functions. Those use checked access, so an offset outside the
 * archive throws.
 */
#include "zip_test_util.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string fresh_dir(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "zip_png" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

uint32_t get32_at(const bytes& zip, size_t at) {
  return uint32_t{zip.at(at)} | uint32_t{zip.at(at + 1)} << 8 | uint32_t{zip.at(at + 2)} << 16 |
         uint32_t{zip.at(at + 3)} << 24;
}

void put16_at(bytes& zip, size_t at, uint16_t v) {
  zip.at(at) = static_cast<uint8_t>(v);
  zip.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

void put32_at(bytes& zip, size_t at, uint32_t v) {
  put16_at(zip, at, static_cast<uint16_t>(v));
  put16_at(zip, at + 2, static_cast<uint16_t>(v >> 16));
}

// Scans backwards from the last place where the fixed 22 bytes fit; a 22-byte archive tries offset
// 0 alone.
size_t end_record_of(const bytes& zip) {
  for (size_t i = zip.size() - 22 + 1; i-- > 0;) {
    if (get32_at(zip, i) == 0x06054b50) return i;
  }
  throw std::runtime_error("no end record");
}

size_t central_of(const bytes& zip, const std::string& name) {
  for (size_t i = 0; i + 46 <= zip.size(); ++i) {
    if (get32_at(zip, i) != 0x02014b50) continue;
    const size_t length = zip[i + 28] | zip[i + 29] << 8;
    if (i + 46 + length <= zip.size() &&
        std::string(zip.begin() + long(i) + 46, zip.begin() + long(i + 46 + length)) == name)
      return i;
  }
  throw std::runtime_error("no central record for " + name);
}

// Reads the offset from the directory, so call it before changing that field.
size_t local_of(const bytes& zip, const std::string& name) { return get32_at(zip, central_of(zip, name) + 42); }

// Equal arguments give equal bytes, which lets tests rebuild expected data.
bytes pattern_bytes(size_t size, uint32_t seed) {
  bytes b(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<uint8_t>((x >> 16) & (i % 3 == 0 ? 0xFF : 0x0F));  // compressible, not trivially
  }
  return b;
}
