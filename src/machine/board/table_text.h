// What both ROM identification tables read alike: plain numbers, the owner's table file, and a
// member taken out of an archive with its length and CRC-32 checked by us.
#pragma once

#include <cstdint>
#include <string>

#include <zip.h>

// Decimal digits only; false when empty, signed, prefixed or wider than 32 bits.
bool parse_plain_decimal(const std::string& text, uint32_t& value);

// Hexadecimal digits only (no sign, no 0x); false when empty or wider than 32 bits.
bool parse_plain_hex(const std::string& text, uint32_t& value);

enum class file_result { read, absent, unreadable };

// The whole file into text; reason is the errno of a failure. A missing file (or a path through
// something that is not a folder) is absent, anything else that fails is unreadable.
file_result read_text_file(const std::string& path, std::string& text, int& reason);

// Reads member index of z into out, exactly size bytes, and compares their CRC-32 with crc
// (libzip checks a member's CRC only when a read reaches its end). On failure why, when given,
// says what went wrong: libzip's error text, a short member, or the CRC-32 the data has.
bool extract_checked(zip_t* z, zip_uint64_t index, uint8_t* out, uint32_t size, uint32_t crc,
                     std::string* why = nullptr);

// libzip's text for the error code zip_open gave ("Not a zip archive", "Can't open file: ...").
// Call it right after zip_open: a system error's reason is taken from errno.
std::string zip_open_error_text(int code);
