// Fingerprint of a 1983 program ROM set: what the generated code was made from. The machine
// compares it at start with the ROM set it loaded. The revision bytes (0x6164, 0x7A7C) and the
// program word of the wide-screen patch table (0xEB54) are left out, since the loader changes
// them; the vector ROM is not program code and is left out too.
#pragma once

#include <cstdint>

inline uint64_t program_fingerprint(const uint8_t* main_image, const uint8_t* bank1, const uint8_t* sound_image) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, 64 bits
  auto add = [&h](uint8_t b) {
    h ^= b;
    h *= 0x100000001B3ull;
  };
  for (uint32_t a = 0x6000; a <= 0xFFFF; ++a) {
    if (a == 0x6164 || a == 0x7A7C || a == 0xEB54 || a == 0xEB55) continue;
    add(main_image[a]);
  }
  for (uint32_t i = 0; i < 0x2000; ++i) add(bank1[i]);
  for (uint32_t a = 0x4000; a <= 0x7FFF; ++a) add(sound_image[a]);
  return h;
}
