// Test fixture: packs speech frames into the synthesizer's byte stream (each field's most
// significant bit first, filling every byte from bit 0 upwards).
#pragma once

#include <cstdint>
#include <vector>

struct lpc_frame {
  int energy;  // index 0-15 (0 silence, 15 stop)
  bool repeat;
  int pitch;  // index 0-63 (0 unvoiced)
  int k[10];  // coded indexes
};

class lpc_bits {
 public:
  void put(int value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << (used_ % 8)));
      ++used_;
    }
  }
  void frame(const lpc_frame& f) {
    static constexpr int k_bits[10] = {5, 5, 4, 4, 4, 4, 4, 3, 3, 3};
    put(f.energy, 4);
    if (f.energy == 0 || f.energy == 15) return;
    put(f.repeat ? 1 : 0, 1);
    put(f.pitch, 6);
    if (f.repeat) return;
    const int count = f.pitch == 0 ? 4 : 10;
    for (int i = 0; i < count; ++i) put(f.k[i], k_bits[i]);
  }
  int bit_count() const { return used_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};
