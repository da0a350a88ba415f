// The PNG reader on pictures whose filtered rows are written out by hand, on damaged files, and
// on what the program's own PNG writer makes.
#include "support/png_reader.h"

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/png_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

void put32(bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(bytes& file, const char* type, const bytes& body) {
  put32(file, static_cast<uint32_t>(body.size()));
  bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  file.insert(file.end(), typed.begin(), typed.end());
  put32(file, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

struct header {
  uint32_t width, height;
  uint8_t depth = 8, colour = 2, interlace = 0;
};

// A PNG file of the given header around raw (filter bytes and rows, deflated here).
bytes png_file(const header& h, const bytes& raw) {
  bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bytes ihdr;
  put32(ihdr, h.width);
  put32(ihdr, h.height);
  ihdr.insert(ihdr.end(), {h.depth, h.colour, 0, 0, h.interlace});
  chunk(file, "IHDR", ihdr);
  chunk(file, "tEXt", bytes{'a', 0, 'b'});  // an ancillary chunk is passed over
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  bytes deflated(size);
  compress(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  deflated.resize(size);
  // In two IDAT chunks: the data runs on across them.
  const size_t half = deflated.size() / 2;
  chunk(file, "IDAT", bytes(deflated.begin(), deflated.begin() + static_cast<ptrdiff_t>(half)));
  chunk(file, "IDAT", bytes(deflated.begin() + static_cast<ptrdiff_t>(half), deflated.end()));
  chunk(file, "IEND", {});
  return file;
}

support::png_picture decode(const bytes& file, std::string& error) {
  support::png_picture p;
  if (!support::png_decode(file.data(), file.size(), p, error)) p.pixels.clear();
  return p;
}

// Two rows of two RGB pixels; the second row's filter varies. Row 1 (filter 0) is
// (10,20,30) (200,100,50). The expected row 2 is worked out from the filter's definition.
TEST(PngReader, EachRowFilterOnAKnownPicture) {
  const bytes row1 = {0, 10, 20, 30, 200, 100, 50};
  const struct {
    const char* name;
    bytes row2;      // filter byte and filtered bytes
    bytes expected;  // the second row's pixels
  } cases[] = {
      {"none", {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      // Sub: each byte plus the byte a pixel to the left.
      {"sub", {1, 1, 2, 3, 4, 5, 255}, {1, 2, 3, 5, 7, 2}},
      // Up: each byte plus the byte above.
      {"up", {2, 1, 2, 3, 100, 200, 210}, {11, 22, 33, 44, 44, 4}},
      // Average: plus the floor of (left + above) / 2.
      {"average", {3, 1, 1, 1, 0, 0, 0}, {6, 11, 16, 103, 55, 33}},
      // Paeth: plus whichever of left, above, upper left is nearest to left + above - upper left;
      // here above (bytes 0, 1, 4), upper left (2, 5) and left (3).
      {"paeth", {4, 240, 5, 236, 1, 1, 1}, {250, 25, 10, 251, 101, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bytes raw = row1;
    raw.insert(raw.end(), c.row2.begin(), c.row2.end());
    std::string error;
    const support::png_picture p = decode(png_file({2, 2}, raw), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(p.width, 2u);
    EXPECT_EQ(p.height, 2u);
    EXPECT_EQ(p.channels, 3);
    bytes expected(row1.begin() + 1, row1.end());
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(p.pixels, expected);
  }
}

// Paeth's ties and RGBA: 4 bytes a pixel, the upper left used, ties going left, then up.
TEST(PngReader, PaethTiesOnAnRgbaPicture) {
  // Row 1: (0,0,0,0) (50,60,70,80). Row 2, Paeth: pixel 1 predicts 0 (nothing left, zeros
  // above). Pixel 2 predicts from a = (1,2,3,4), b = (50,60,70,80), c = 0: p = a + b is nearest
  // to b, four bytes back in the row above (three would give other values).
  bytes raw = {0, 0, 0, 0, 0, 50, 60, 70, 80, 4, 1, 2, 3, 4, 0, 0, 0, 0};
  std::string error;
  const support::png_picture p = decode(png_file({2, 2, 8, 6}, raw), error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(p.channels, 4);
  EXPECT_EQ(p.pixels, (bytes{0, 0, 0, 0, 50, 60, 70, 80, 1, 2, 3, 4, 50, 60, 70, 80}));
  // Ties of RGB bytes in pixel 2 of row 2: left and upper left equally near (a = 10, b = 40,
  // c = 30: left wins), above and upper left equally near (a = 40, b = 10, c = 30: above wins).
  raw = {0, 30, 30, 0, 40, 10, 0, 4, 236, 10, 0, 1, 1, 1};
  EXPECT_EQ(decode(png_file({2, 2}, raw), error).pixels, (bytes{30, 30, 0, 40, 10, 0, 10, 40, 0, 11, 11, 1}));
  // All three equal (a flat picture): left wins.
  raw = {0, 9, 9, 9, 9, 9, 9, 9, 9, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(decode(png_file({2, 2, 8, 6}, raw), error).pixels, bytes(16, 9));
}

TEST(PngReader, DamagedAndUnsupportedFilesAreRefused) {
  const bytes raw = {0, 1, 2, 3, 0, 4, 5, 6};  // 1x2 RGB
  const bytes good = png_file({1, 2}, raw);
  std::string error;
  ASSERT_FALSE(decode(good, error).pixels.empty()) << error;

  const auto changed = [&](size_t at, uint8_t v) {
    bytes b = good;
    b[at] = v;
    return b;
  };
  bytes cut = good;
  cut.resize(good.size() - 20);  // IEND and part of the last IDAT
  bytes longer_raw = raw;
  longer_raw.insert(longer_raw.end(), {0, 0});
  bytes short_raw = raw;
  short_raw.pop_back();
  const struct {
    const char* name;
    bytes file;
    const char* error;
  } cases[] = {
      {"signature", changed(1, 'Q'), "not a PNG file"},
      {"a chunk's CRC", changed(20, 0xFF), "chunk IHDR fails its CRC"},
      {"cut short", cut, "a chunk runs past the end of the file"},
      {"16 bits a sample", png_file({1, 2, 16}, raw), "only 8-bit RGB and RGBA"},
      {"grey", png_file({1, 2, 8, 0}, raw), "only 8-bit RGB and RGBA"},
      {"interlaced", png_file({1, 2, 8, 2, 1}, raw), "only 8-bit RGB and RGBA"},
      {"no pixels", png_file({0, 2}, raw), "a picture of 0x2"},
      {"too large", png_file({1u << 16, 1u << 16}, raw), "a picture of 65536x65536"},
      {"filter type 5", png_file({1, 2}, {0, 1, 2, 3, 5, 4, 5, 6}), "row 1 has filter type 5"},
      {"two bytes too many", png_file({1, 2}, longer_raw), "longer than the picture"},
      {"a byte short", png_file({1, 2}, short_raw), "holds 7 bytes, not 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::png_picture p;
    error.clear();
    EXPECT_FALSE(support::png_decode(c.file.data(), c.file.size(), p, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// What the program's writer makes reads back as the pixels it was given, at any level.
TEST(PngReader, ReadsThePicturesOurWriterMakes) {
  std::mt19937 random(7);
  const struct { int width, height, level; } sizes[] = {{1, 1, 6}, {320, 240, 6}, {17, 3, 0}, {3, 257, 9}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    bytes rgb(static_cast<size_t>(s.width * s.height * 3));
    for (uint8_t& b : rgb) b = static_cast<uint8_t>(random() % 4 * 60);  // runs and repeats, as in a shot
    bytes file;
    std::string error;
    ASSERT_TRUE(png_encode_rgb(rgb.data(), s.width, s.height, s.level, file, error)) << error;
    const support::png_picture p = decode(file, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(p.width, static_cast<uint32_t>(s.width));
    EXPECT_EQ(p.height, static_cast<uint32_t>(s.height));
    EXPECT_EQ(p.pixels, rgb);
  }
}

}  // namespace
