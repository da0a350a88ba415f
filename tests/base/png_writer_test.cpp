/*
 * Writes RGB pixels out as PNG and checks the result from three sides: a round trip through
 * decode_png, the exact header and trailer bytes of an in-memory encoding, and the failure
 * results. write_png_rgb reports 0 or 1, while png_encode_rgb returns a bool and fills a buffer.
 * The file cases first take a scratch folder from fresh_dir, which empties it.
 */
#include "base/png_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/shot_files.h"
#include "zip_test_util.h"

namespace {

namespace fs = std::filesystem;

// A decoder reads back the pixels written: libpng where the build has it, else the tests' reader.
TEST(PngWriter, ADecoderReadsThePixelsWritten) {
  const fs::path dir = fresh_dir("png");
  const struct { int width, height; } sizes[] = {{1, 1}, {37, 23}, {960, 720}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const bytes rgb = pattern_bytes(size_t(s.width) * s.height * 3, uint32_t(s.width));
    const fs::path path = dir / ("shot" + std::to_string(s.width) + ".png");
    ASSERT_EQ(write_png_rgb(path.string().c_str(), rgb.data(), s.width, s.height), 0);
    int width = 0, height = 0;
    const bytes decoded = decode_png(path.string(), width, height);
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
    EXPECT_TRUE(decoded == rgb) << "pixels differ";
  }
}

TEST(PngWriter, HeaderAndCompression) {
  const bytes flat(64 * 48 * 3, 0x40);
  bytes png;
  std::string error;
  ASSERT_TRUE(png_encode_rgb(flat.data(), 64, 48, 6, png, error)) << error;
  // Width and height are big-endian in PNG, so 64 and 48 each sit in the last of four bytes; 8 and
  // 2 are the bit depth and the RGB colour type.
  const bytes head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,  0, 0, 13, 'I', 'H', 'D',
                      'R',  0,   0,   0,   64,   0,    0,    0,    48, 8, 2, 0,  0,   0};
  ASSERT_GE(png.size(), head.size());
  EXPECT_TRUE(bytes(png.begin(), png.begin() + long(head.size())) == head);
  EXPECT_LT(png.size(), 1000u);  // 9,216 bytes of one colour compress to a few hundred
  const bytes end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_TRUE(bytes(png.end() - long(end.size()), png.end()) == end);
  EXPECT_FALSE(png_encode_rgb(flat.data(), 0, 48, 6, png, error));
  EXPECT_FALSE(png_encode_rgb(flat.data(), 64, -1, 6, png, error));
}

TEST(PngWriter, AFileThatCannotBeWrittenFails) {
  const fs::path dir = fresh_dir("png_fail");
  const bytes rgb(16 * 16 * 3, 0x80);
  EXPECT_EQ(write_png_rgb((dir / "no_folder" / "shot.png").string().c_str(), rgb.data(), 16, 16), 1);
  if (fs::exists("/dev/full")) {
    // Opening this device succeeds and writing to it fails, so the error can show as late as the
    // flush or the close.
    EXPECT_EQ(write_png_rgb("/dev/full", rgb.data(), 16, 16), 1);  // the disk is full
  }
}

}  // namespace
