/*
 * Turns the bytes of an 8-bit RGB or RGBA PNG into plain pixel rows. png_decode walks the chunks,
 * checks their lengths and CRCs, joins the image data, inflates it in one call and passes it to
 * unfilter, which rebuilds the rows from top to bottom. The header has to come first, because the
 * later buffer sizes follow from its width, height and channels. A failure ends decoding with a
 * reason in the caller's string; read_png_rgb drops that reason and returns a default image
 * instead.
 */
#include "support/png_reader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace support {

namespace {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 67,108,864 pixels, which at four channels is 256 MiB of pixel data.
constexpr uint64_t max_pixels = uint64_t{1} << 26;  // far beyond any shot; bounds what a bad header asks for

// Big-endian, so 00 00 01 02 gives 258. Each byte is widened to unsigned first, since shifting a
// promoted int by 24 could reach its sign bit.
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Picks whichever of left, above and upper left is nearest to a + b - c. For 10, 20 and 15 the
// estimate is 15, the distances are 5, 5 and 0, and c wins. Ties must go to a, then b, as the
// encoder assumed the same order.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

bool fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// Undoes the row filters of raw (a filter byte, then the row) into out.
bool unfilter(const std::vector<uint8_t>& raw, png_picture& out, std::string& error) {
  // raw must hold (stride + 1) * height bytes. For RGB two pixels wide the stride is 6, so rows
  // start at 0, 7, 14 in raw but at 0, 6, 12 in the output.
  const size_t bpp = static_cast<size_t>(out.channels), stride = out.width * bpp;
  out.pixels.assign(stride * out.height, 0);
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &out.pixels[y * stride];
    const uint8_t* up = y ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // Neighbours come from the finished output, not from the filtered input, so rows and bytes
      // must be handled in order. Those outside the picture count as 0.
      const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        // Added as int, so 200 and 100 average to 150 with no wrap before the division.
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: return fail(error, "row " + std::to_string(y) + " has filter type " + std::to_string(filter));
      }
      // The sum wraps modulo 256 as the format requires: 250 plus a prediction of 10 gives 4.
      row[i] = static_cast<uint8_t>(in[i] + predicted);
    }
  }
  return true;
}

}  // namespace

bool png_decode(const uint8_t* data, size_t size, png_picture& out, std::string& error) {
  out = png_picture{};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return fail(error, "not a PNG file");
  std::vector<uint8_t> deflated;
  bool header = false, end = false;
  for (size_t at = 8; !end;) {
    // 12 is the length, type and CRC around a chunk's body. at never passes size, so the
    // subtraction cannot wrap, and the next check can subtract 12 as well.
    if (size - at < 12) return fail(error, "the file ends inside a chunk");
    const uint32_t length = be32(data + at);
    if (length > size - at - 12) return fail(error, "a chunk runs past the end of the file");
    const uint8_t* type = data + at + 4;
    const uint8_t* body = type + 4;
    // The CRC covers the type and the body but not the length field, hence length + 4.
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), type, length + 4));
    const std::string name(reinterpret_cast<const char*>(type), 4);
    if (crc != be32(body + length)) return fail(error, "chunk " + name + " fails its CRC");
    if (!header && name != "IHDR") return fail(error, "the first chunk is " + name + ", not IHDR");
    if (name == "IHDR") {
      if (header || length != 13) return fail(error, "a bad IHDR chunk");
      header = true;
      out.width = be32(body);
      out.height = be32(body + 4);
      const uint8_t depth = body[8], colour = body[9];
      // Multiplied in 64 bits, because two 32-bit sides could wrap to a small product and slip
      // under the limit.
      if (out.width == 0 || out.height == 0 || uint64_t{out.width} * out.height > max_pixels)
        return fail(error, "a picture of " + std::to_string(out.width) + "x" + std::to_string(out.height));
      if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
        return fail(error, "only 8-bit RGB and RGBA pictures without interlacing are read");
      out.channels = colour == 2 ? 3 : 4;
    } else if (name == "IDAT") {
      // The stream may be split between IDAT chunks at any byte, so the pieces are joined before
      // inflating.
      deflated.insert(deflated.end(), body, body + length);
    } else if (name == "IEND") {
      end = true;
    } else if (!(type[0] & 0x20)) {
      // Bit 0x20 makes the first letter lowercase, which marks a chunk that readers may skip:
      // "tEXt" is passed over, while an unknown capitalised type ends the decoding.
      return fail(error, "unknown critical chunk " + name);
    }
    at += size_t{length} + 12;
  }
  // Each row carries one filter byte, so 2x2 RGB needs (2 * 3 + 1) * 2 = 14 bytes.
  const size_t raw_size = (size_t{out.width} * static_cast<size_t>(out.channels) + 1) * out.height;
  std::vector<uint8_t> raw(raw_size + 1);  // one byte more, to see data beyond the rows
  uLongf raw_len = static_cast<uLongf>(raw.size());
  // raw_len goes in as the room available and comes back as the bytes written. One surplus byte
  // fits the buffer and is caught by the length comparison below; more surplus gives Z_BUF_ERROR.
  const int z = uncompress(raw.data(), &raw_len, deflated.data(), static_cast<uLong>(deflated.size()));
  if (z == Z_BUF_ERROR) return fail(error, "the image data is longer than the picture");
  if (z != Z_OK) return fail(error, "the image data cannot be inflated (zlib " + std::to_string(z) + ")");
  if (raw_len != raw_size)
    return fail(error, "the image data holds " + std::to_string(raw_len) + " bytes, not " + std::to_string(raw_size));
  raw.resize(raw_size);
  return unfilter(raw, out, error);
}

// A file that cannot be opened reads as no bytes, fails the signature check and returns the same
// default image as a damaged one.
rgb_image read_png_rgb(const std::filesystem::path& path) {
  rgb_image image;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  png_picture picture;
  std::string error;
  if (!png_decode(file.data(), file.size(), picture, error)) return image;
  image.width = picture.width;
  image.height = picture.height;
  image.rgb.reserve(size_t{picture.width} * picture.height * 3);
  // Steps by whole pixels but copies three bytes, so the alpha of an RGBA picture is dropped
  // without blending.
  for (size_t i = 0; i < picture.pixels.size(); i += static_cast<size_t>(picture.channels))
    image.rgb.insert(image.rgb.end(), &picture.pixels[i], &picture.pixels[i] + 3);
  return image;
}

}  // namespace support
