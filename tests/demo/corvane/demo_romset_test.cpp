// The identification table written at build time matches the images it describes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "demo_board.h"

namespace {

using namespace demo_test;

uint32_t crc_of(const uint8_t* data, size_t size) {
  // The inner call with Z_NULL returns zlib's starting value, which the outer call then runs over
  // the data.
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

TEST(DemoRomset, TableRowsMatchTheImages) {
  demo_images images;
  ASSERT_EQ(load_demo_images(images), "");
  std::ifstream f(CORVANE_DEMO_ROMSET_TABLE);
  ASSERT_TRUE(f) << CORVANE_DEMO_ROMSET_TABLE;
  // A banked row covers one joined image: 0x2000 bytes of main from 0x6000, then all of bank1. The
  // order matters, since the CRC depends on it.
  std::vector<uint8_t> banked2(images.main_rev2.begin() + 0x6000, images.main_rev2.begin() + 0x8000);
  banked2.insert(banked2.end(), images.bank1.begin(), images.bank1.end());
  // Only the main part differs between the two revisions; bank1 is shared.
  std::vector<uint8_t> banked1(images.main_rev1.begin() + 0x6000, images.main_rev1.begin() + 0x8000);
  banked1.insert(banked1.end(), images.bank1.begin(), images.bank1.end());
  std::string line;
  int rows = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    unsigned size = 0;
    std::string dest, crc_a, crc_b;
    in >> size >> dest >> crc_a >> crc_b;
    const std::string kind = dest.substr(0, dest.find(':'));
    // For example, "main:6000" gives kind "main" and at 0x6000. A banked row needs hex digits here
    // too, though its offset goes unused, because stoul throws without them.
    const unsigned at = static_cast<unsigned>(std::stoul(dest.substr(dest.find(':') + 1), nullptr, 16));
    uint32_t expected = 0, expected_rev1 = 0;
    if (kind == "main_banked") {
      expected = crc_of(banked2.data(), banked2.size());
      expected_rev1 = crc_of(banked1.data(), banked1.size());
      // The second CRC is parsed for banked rows only, so other rows may hold a non-numeric
      // placeholder there.
      EXPECT_EQ(std::stoul(crc_b, nullptr, 16), expected_rev1);
    } else if (kind == "main") {
      expected = crc_of(images.main_rev2.data() + at, size);
    } else if (kind == "sound") {
      expected = crc_of(images.sound.data() + at, size);
    } else if (kind == "mathbox") {
      expected = crc_of(images.mathbox.data() + at, size);
    } else if (kind == "avgprom") {
      expected = crc_of(images.avgprom.data() + at, size);
    } else {
      ADD_FAILURE() << line;
    }
    EXPECT_EQ(std::stoul(crc_a, nullptr, 16), expected) << line;
    ++rows;
  }
  // Without this count, an empty or truncated table would pass, as the loop checks only rows it
  // finds.
  EXPECT_EQ(rows, 13);
}

}  // namespace
