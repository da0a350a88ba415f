// PNG encoder: chunks with their CRC-32, the image data as one zlib stream.
#include "base/png_writer.h"

#include <cstring>
#include <new>

#include <zlib.h>

namespace {

// PNG stores its integers with the high byte first: 640 (0x280) goes out as 00 00 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  out.insert(out.end(), b, b + 4);
}

// Length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  put32(out, static_cast<uint32_t>(size));
  // An index and not a pointer, because the inserts below may move the buffer. The CRC starts
  // here, after the length, which it does not cover.
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + size));
  put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool png_encode_rgb(const uint8_t* rgb, int width, int height, int level, std::vector<uint8_t>& out,
                    std::string& error) {
  // Cleared before the first check, so a false return leaves out empty whichever step failed.
  out.clear();
  // Rows of 1 + 3 * width bytes; the bound keeps every size inside zlib's 32-bit counts.
  if (width <= 0 || height <= 0 || uint64_t(width) * 3 + 1 > (1u << 24) ||
      (uint64_t(width) * 3 + 1) * uint64_t(height) > 0x7FFFFFFFu - (1u << 20)) {
    error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be written";
    return false;
  }
  const size_t row_bytes = size_t(width) * 3;
  try {
    // Each row has one byte in front for its filter type: a picture of 2 x 2 pixels takes 2 * (6 +
    // 1) = 14 bytes.
    std::vector<uint8_t> raw((row_bytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
      uint8_t* row = raw.data() + size_t(y) * (row_bytes + 1);
      row[0] = 0;  // filter type None
      std::memcpy(row + 1, rgb + size_t(y) * row_bytes, row_bytes);
    }
    // compressBound gives the worst case for this input, so data that does not compress still
    // fits.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    // Goes in as the buffer's capacity and comes back as the bytes used; only that many go into
    // IDAT, not packed.size().
    uLongf packed_size = static_cast<uLongf>(packed.size());
    const int status = compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), level);
    // A level that zlib does not accept ends here too, as a stream error.
    if (status != Z_OK) {
      error = "zlib could not compress the picture (" + std::to_string(status) + ")";
      return false;
    }

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0};  // 8-bit, RGB, deflate, adaptive filtering, no interlace
    header.insert(header.end(), rest, rest + 5);
    put_chunk(out, "IHDR", header.data(), header.size());
    put_chunk(out, "IDAT", packed.data(), packed_size);
    put_chunk(out, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) {
    // The signature and some chunks may be in out by now; a partial file must not reach the
    // caller.
    out.clear();
    error = "no memory to encode the picture";
    return false;
  }
  return true;
}
