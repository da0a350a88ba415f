// The sequel demo set as the tests see it: the completed identification table the build wrote,
// and drv.zip read by it into the board's memory images (the tests' own reading, independent of
// the machine's loader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drv_test {

struct chunk_dest {
  std::string image;  // main alt_low alt_high bank sound avgprom mathbox
  uint32_t offset;
};
struct table_row {
  std::string name;
  uint32_t size = 0, chunk = 0;
  std::vector<chunk_dest> dests;
  std::vector<uint32_t> crcs;
};

// Rows of a table text; "" or the first problem.
std::string parse_table(const std::string& text, std::vector<table_row>& rows);

struct drv_images {
  std::vector<uint8_t> main = std::vector<uint8_t>(0x10000), alt_low = std::vector<uint8_t>(0x2000),
                       alt_high = std::vector<uint8_t>(0x6000), bank = std::vector<uint8_t>(0x8000),
                       sound = std::vector<uint8_t>(0x10000), avgprom = std::vector<uint8_t>(0x100),
                       mathbox = std::vector<uint8_t>(0x1000);
  std::vector<uint8_t>* by_name(const std::string& name);
};

struct zip_member {
  std::string name;
  std::vector<uint8_t> data;
};
// Every member of a ZIP archive; "" or the problem.
std::string read_zip(const std::string& path, std::vector<zip_member>& members);

// The built table and drv.zip into images (each row by CRC and size); "" or the problem.
std::string load_demo_set(drv_images& images);

// The board's wide-screen rewrite of the images, as the tests' own reading of the patch table.
void widen(drv_images& images);

std::string read_text(const std::string& path);
uint32_t crc32_of(const std::vector<uint8_t>& data);

// The assembler listing of one of the demo's sources: address -> the bytes its line emitted and
// the source text, for lines that emit bytes.
struct listing_line {
  uint32_t address;
  std::vector<uint8_t> bytes;  // at most the five the listing shows
  bool more;                   // the line emitted more than those
  std::string source;
};
std::vector<listing_line> read_listing(const std::string& path);
// The line whose bytes start at address (nullptr if none).
const listing_line* line_at(const std::vector<listing_line>& lines, uint32_t address);

}  // namespace drv_test
