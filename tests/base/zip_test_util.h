// Archives for the reader's tests (see support/test_zip.h), changed in place at known fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_zip.h"

using bytes = std::vector<uint8_t>;

using test_member = support::test_zip_member;

// A scratch folder of this name under the tests' temporary folder, emptied.
std::string fresh_dir(const std::string& name);

// The archive of these members (in order, stored or deflated as asked) and comment, as bytes.
inline bytes test_archive(const std::vector<test_member>& members, const std::string& comment = "") {
  return support::test_zip(members, comment);
}

// The pixels of a PNG file decoded as 8-bit RGB (by libpng where the build has it, else by the
// tests' own reader); empty when it cannot be read.
bytes decode_png(const std::string& path, int& width, int& height);

// Offsets of a member's central directory record and local header, and of the end record.
size_t central_of(const bytes& zip, const std::string& name);
size_t local_of(const bytes& zip, const std::string& name);
size_t end_record_of(const bytes& zip);

uint32_t get32_at(const bytes& zip, size_t at);
void put16_at(bytes& zip, size_t at, uint16_t v);
void put32_at(bytes& zip, size_t at, uint32_t v);

bytes pattern_bytes(size_t size, uint32_t seed);
