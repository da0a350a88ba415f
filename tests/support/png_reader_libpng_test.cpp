// The PNG reader against libpng's writer: pictures of several sizes, RGB and RGBA, written with
// each row filter alone and with libpng choosing per row, read back as libpng wrote them.
#include <png.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/png_reader.h"

namespace {

using bytes = std::vector<uint8_t>;

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flush(png_structp) {}

// The file libpng writes for the pixels with the given filter choice; empty on failure.
bytes libpng_file(const bytes& pixels, uint32_t width, uint32_t height, int channels, int filters) {
  bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append, flush);
  png_set_IHDR(png, info, width, height, 8, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_compression_buffer_size(png, 1000);  // several IDAT chunks for the larger pictures
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[size_t{y} * width * static_cast<size_t>(channels)]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngReaderAgainstLibpng, EveryFilterRgbAndRgba) {
  std::mt19937 random(11);
  const struct {
    const char* name;
    int filters;
  } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
                 {"average", PNG_FILTER_AVG}, {"paeth", PNG_FILTER_PAETH}, {"chosen per row", PNG_ALL_FILTERS}};
  const struct { uint32_t width, height; } sizes[] = {{1, 1}, {2, 3}, {64, 48}, {321, 7}};
  for (const int channels : {3, 4})
    for (const auto& f : filters)
      for (const auto& s : sizes) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(channels) + " channels " + std::to_string(s.width) +
                     "x" + std::to_string(s.height));
        // Smooth gradients with noise: every filter has something to predict, and wraps happen.
        bytes pixels(size_t{s.width} * s.height * static_cast<size_t>(channels));
        for (size_t i = 0; i < pixels.size(); ++i)
          pixels[i] = static_cast<uint8_t>(i * 7 / static_cast<size_t>(channels) + random() % 40);
        const bytes file = libpng_file(pixels, s.width, s.height, channels, f.filters);
        ASSERT_FALSE(file.empty());
        support::png_picture p;
        std::string error;
        ASSERT_TRUE(support::png_decode(file.data(), file.size(), p, error)) << error;
        EXPECT_EQ(p.width, s.width);
        EXPECT_EQ(p.height, s.height);
        EXPECT_EQ(p.channels, channels);
        EXPECT_TRUE(p.pixels == pixels);
      }
}

}  // namespace
