// Builds display programs in a 16 KiB vector memory for the vector generator tests and benchmarks.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct display_list {
  std::vector<uint8_t> memory = std::vector<uint8_t>(16384, 0);
  uint32_t at = 0;  // byte address of the next word

  uint32_t word(uint16_t w) {
    const uint32_t here = at;
    memory[at & 0x3FFF] = static_cast<uint8_t>(w >> 8);
    memory[(at + 1) & 0x3FFF] = static_cast<uint8_t>(w);
    at += 2;
    return here;
  }
  // Deltas are 13-bit two's complement; z is the 3-bit brightness.
  uint32_t vctr(int dx, int dy, int z) {
    const uint32_t here = word(static_cast<uint16_t>(dy & 0x1FFF));
    word(static_cast<uint16_t>(((z & 7) << 13) | (dx & 0x1FFF)));
    return here;
  }
  // Short vector: 5-bit deltas.
  uint32_t svec(int dx, int dy, int z) {
    return word(static_cast<uint16_t>(0x4000 | ((dy & 0x1F) << 8) | ((z & 7) << 5) | (dx & 0x1F)));
  }
  uint32_t stat(int colour, int intensity) {
    return word(static_cast<uint16_t>(0x6000 | ((colour & 0x0F) << 8) | (intensity & 0xFF)));
  }
  uint32_t scal(int bin_scale, int linear) {
    return word(static_cast<uint16_t>(0x7000 | ((bin_scale & 7) << 8) | (linear & 0xFF)));
  }
  uint32_t halt() { return word(0x2000); }
  uint32_t cntr() { return word(0x8000); }
  uint32_t jsr(uint32_t byte_address) { return word(static_cast<uint16_t>(0xA000 | ((byte_address >> 1) & 0x1FFF))); }
  uint32_t rts() { return word(0xC000); }
  uint32_t jmp(uint32_t byte_address) { return word(static_cast<uint16_t>(0xE000 | ((byte_address >> 1) & 0x1FFF))); }
};

// Reads a whole binary file; empty when it cannot be read.
inline std::vector<uint8_t> read_binary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
