// A PNG reader for the pictures the program writes: 8-bit RGB or RGBA, not interlaced, any of
// the five row filters, over zlib. Tests read shots with it on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct png_picture {
  uint32_t width = 0, height = 0;
  int channels = 0;             // 3 (RGB) or 4 (RGBA)
  std::vector<uint8_t> pixels;  // rows top first, channels bytes a pixel
};

// False, with error set, for a file that is not such a PNG or is damaged (a chunk's CRC, the
// deflated data, its length).
bool png_decode(const uint8_t* data, size_t size, png_picture& out, std::string& error);

// An RGB picture read from a PNG file (the alpha of RGBA dropped); empty when it cannot be read.
struct rgb_image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool cyan(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(y * width + x) * 3];
    return p[0] < 60 && p[1] > 150 && p[2] > 150;
  }
};
rgb_image read_png_rgb(const std::filesystem::path& path);

}  // namespace support
