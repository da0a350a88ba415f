// What both ROM identification tables read alike: plain numbers, the owner's table file, and a
// member taken out of an archive with its length and CRC-32 checked by us.
#pragma once

#include <cstdint>
#include <string>

#include "base/zip_reader.h"

// Decimal digits only; false when empty, signed, prefixed or wider than 32 bits.
bool parse_plain_decimal(const std::string& text, uint32_t& value);

// Hexadecimal digits only (no sign, no 0x); false when empty or wider than 32 bits.
bool parse_plain_hex(const std::string& text, uint32_t& value);

enum class file_result { read, absent, unreadable };

// The whole file into text; reason is the errno of a failure. A missing file (or a path through
// something that is not a folder) is absent, anything else that fails is unreadable.
file_result read_text_file(const std::string& path, std::string& text, int& reason);

// Extracts entry index of archive into out: exactly size bytes whose CRC-32 is crc (the entry's
// size and CRC are compared by the caller when it picks the entry). On failure why, when given,
// says what went wrong, naming the member ("'x' is damaged: ...").
bool extract_checked(const zip_archive& archive, size_t index, uint8_t* out, uint32_t size, uint32_t crc,
                     std::string* why = nullptr);
