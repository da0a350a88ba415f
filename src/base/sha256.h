// SHA-256 of a block in memory, from the system's own cryptography library (OpenSSL on Linux,
// CNG on Windows): the update's downloads are checked against published digests with it.
#pragma once

#include <string>
#include <string_view>

// SHA-256 of data as 64 lower-case hex digits; empty when the digest cannot be computed (logged).
std::string sha256_hex(std::string_view data);
// The 32 bytes of a digest as 64 lower-case hex digits.
inline std::string digest_hex(const unsigned char (&digest)[32]) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text(64, '0');
  for (unsigned int i = 0; i < 32; ++i) {
    text[2 * i] = hex[digest[i] >> 4];
    text[2 * i + 1] = hex[digest[i] & 15];
  }
  return text;
}
