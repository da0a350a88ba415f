/*
 * Checks parse_drv_rom_table on its own: the rows it builds from good text, and the message it
 * returns for bad text. The result is all or nothing, with an empty string and filled rows on
 * success, or a message and no rows on failure. The bad lines follow a good one, which fixes the
 * expected line number and gives the overlap checks something to collide with.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/drevanth/drv_rom_set.h"

namespace {

// A good row to put in front of a bad one, so the message must name line 2.
const char* const good_row = "first.bin 16384 8192 main:6000,alt_low:0 0123ABCD\n";

// Mixes blank lines, comments, tabs and lower-case digits with valid rows. Several chunks end
// exactly at the end of their image, such as mathbox:C00 with 0x400 bytes. Ranges exclude their
// end: edge-lo covers 5000 to 5FFF, just below the chunk at main:6000, and edge-hi starts at 8000,
// just after it.
TEST(DrvRomTable, ParsesRowsDestinationsAndCrcs) {
  const char* text =
      "# name size chunk destinations crc...\n"
      "\n"
      "drv-a.bin 16384 8192 main:6000,alt_low:0 0123ABCD 89abcdef  # two accepted values\n"
      "\tdrv-b.bin\t16384 16384 bank:4000 FFFFFFFF\n"
      "prom 256 256 avgprom:0 00000000\n"
      "mb3 1024 1024 mathbox:C00 0000FFFF\n"
      "hi 8192 8192 alt_high:4000 12345678\n"
      "snd 16384 8192 sound:4000,sound:C000 11111111\n"
      "edge-hi 8192 8192 main:8000 22222222\n"  // touching drv-a's chunk at main:6000 is no overlap
      "edge-lo 4096 4096 main:5000 33333333\n";
  drv_rom_table table;
  ASSERT_EQ(parse_drv_rom_table(text, table), "");
  ASSERT_EQ(table.rows.size(), 8u);
  const drv_rom_row& a = table.rows[0];
  EXPECT_EQ(a.name, "drv-a.bin");
  EXPECT_EQ(a.size, 16384u);
  EXPECT_EQ(a.chunk, 8192u);
  ASSERT_EQ(a.dests.size(), 2u);
  EXPECT_EQ(a.dests[0].dest, drv_dest::main);
  EXPECT_EQ(a.dests[0].offset, 0x6000u);
  EXPECT_EQ(a.dests[1].dest, drv_dest::alt_low);
  EXPECT_EQ(a.dests[1].offset, 0u);
  // The values keep the order in the text, which matters because the loader reports a missing row
  // under its first CRC.
  EXPECT_EQ(a.crcs, (std::vector<uint32_t>{0x0123ABCD, 0x89ABCDEF}));
  EXPECT_EQ(table.rows[1].name, "drv-b.bin");
  EXPECT_EQ(table.rows[1].dests[0].dest, drv_dest::bank);
  EXPECT_EQ(table.rows[1].dests[0].offset, 0x4000u);
  EXPECT_EQ(table.rows[1].crcs, std::vector<uint32_t>{0xFFFFFFFF});
  EXPECT_EQ(table.rows[2].dests[0].dest, drv_dest::avgprom);
  EXPECT_EQ(table.rows[3].dests[0].dest, drv_dest::mathbox);
  EXPECT_EQ(table.rows[3].dests[0].offset, 0xC00u);
  EXPECT_EQ(table.rows[4].dests[0].dest, drv_dest::alt_high);
  EXPECT_EQ(table.rows[5].dests[1].dest, drv_dest::sound);
  EXPECT_EQ(table.rows[5].dests[1].offset, 0xC000u);
}

TEST(DrvRomTable, BadLinesNameTheirLineAndLeaveNoRows) {
  // Many cases sit one step past a limit. 4294967296 and hexadecimal 100000000 are both 2^32, one
  // more than 32 bits hold. alt_low:1 with 0x2000 bytes ends at 0x2001, one byte too far.
  // main:5001 ends at 0x7001 and so runs into first.bin at 6000, while main:7FFF hits the last
  // byte of that chunk. Where a line has several faults the message names one: a row with no CRC
  // is reported as such although its destinations also overlap first.bin.
  const struct {
    const char* line;
    // Compared as a prefix, so the parser may add detail after this text.
    const char* message;
  } cases[] = {
      {"x.bin 16384 8192", "line 2: expected NAME SIZE CHUNK"},
      {"x.bin 16384 8192 main:6000,alt_low:0", "line 2: no CRC given"},
      {"x.bin 16k 8192 main:6000,alt_low:0 0123ABCD", "line 2: bad size '16k'"},
      {"x.bin +16384 8192 main:6000,alt_low:0 0123ABCD", "line 2: bad size '+16384'"},
      {"x.bin 0 8192 main:6000 0123ABCD", "line 2: bad size '0'"},
      {"x.bin 4294967296 8192 main:6000 0123ABCD", "line 2: bad size '4294967296'"},
      {"x.bin 16384 0 main:6000 0123ABCD", "line 2: bad chunk size '0'"},
      {"x.bin 16384 0x2000 main:6000 0123ABCD", "line 2: bad chunk size '0x2000'"},
      {"x.bin 16384 5000 main:6000 0123ABCD", "line 2: size 16384 is not a multiple of chunk size 5000"},
      {"x.bin 16384 8192 main:A000 0123ABCD", "line 2: 1 destinations for 2 chunks"},
      {"x.bin 16384 8192 main:A000,main:C000,main:E000 0123ABCD", "line 2: 3 destinations for 2 chunks"},
      {"x.bin 8192 8192 ram:A000 0123ABCD", "line 2: unknown destination 'ram'"},
      {"x.bin 8192 8192 MAIN:A000 0123ABCD", "line 2: unknown destination 'MAIN'"},
      {"x.bin 8192 8192 main 0123ABCD", "line 2: bad destination 'main'"},
      {"x.bin 8192 8192 main: 0123ABCD", "line 2: bad offset ''"},
      {"x.bin 8192 8192 main:0xA000 0123ABCD", "line 2: bad offset '0xA000'"},
      {"x.bin 8192 8192 main:A00G 0123ABCD", "line 2: bad offset 'A00G'"},
      {"x.bin 8192 8192 main:-2000 0123ABCD", "line 2: bad offset '-2000'"},
      {"x.bin 8192 8192 main:100000000 0123ABCD", "line 2: bad offset '100000000'"},
      {"x.bin 16384 8192 main:A000,,main:C000 0123ABCD", "line 2: bad destination ''"},
      {"x.bin 8192 8192 main:A000, 0123ABCD", "line 2: bad destination ''"},
      {"x.bin 8192 8192 main:F000 0123ABCD", "line 2: chunk at main:F000 does not fit"},
      {"x.bin 8192 8192 alt_low:1 0123ABCD", "line 2: chunk at alt_low:1 does not fit"},
      {"x.bin 8192 8192 alt_high:4001 0123ABCD", "line 2: chunk at alt_high:4001 does not fit"},
      {"x.bin 16384 16384 bank:4001 0123ABCD", "line 2: chunk at bank:4001 does not fit"},
      {"x.bin 512 512 avgprom:0 0123ABCD", "line 2: chunk at avgprom:0 does not fit"},
      {"x.bin 1024 1024 mathbox:C01 0123ABCD", "line 2: chunk at mathbox:C01 does not fit"},
      // Would wrap to 0 in 32-bit arithmetic and pass as fitting.
      {"x.bin 1 1 main:FFFFFFFF 0123ABCD", "line 2: chunk at main:FFFFFFFF does not fit"},
      {"x.bin 8192 8192 main:A000 -", "line 2: bad CRC '-'"},
      {"x.bin 8192 8192 main:A000 123ABCD", "line 2: bad CRC '123ABCD'"},
      {"x.bin 8192 8192 main:A000 00123ABCD", "line 2: bad CRC '00123ABCD'"},
      {"x.bin 8192 8192 main:A000 0123ABCG", "line 2: bad CRC '0123ABCG'"},
      {"x.bin 8192 8192 main:A000 0123ABCD 0x12345", "line 2: bad CRC '0x12345'"},
      {"x.bin 16384 8192 main:A000,main:B000 0123ABCD", "line 2: chunks at main:A000 and main:B000 overlap"},
      {"x.bin 4096 4096 alt_low:1000 0123ABCD", "line 2: chunk at alt_low:1000 overlaps first.bin (line 1)"},
      {"x.bin 8192 8192 main:5001 0123ABCD", "line 2: chunk at main:5001 overlaps first.bin (line 1)"},
      {"x.bin 1 1 main:7FFF 0123ABCD", "line 2: chunk at main:7FFF overlaps first.bin (line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    drv_rom_table table;
    // The table is new for each case, so rows found in it afterwards can only come from this call.
    const std::string message = parse_drv_rom_table((std::string(good_row) + c.line + "\n").c_str(), table);
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    // The good first line was parsed before the fault was met, so an empty table shows that its
    // row was dropped too.
    EXPECT_TRUE(table.rows.empty());
  }
}

TEST(DrvRomTable, ATableWithoutRowsIsRefused) {
  // The last text holds a complete row behind a comment sign with spaces before it, so it must
  // count as a comment and not as a row.
  for (const char* text : {"", "# only a comment\n\n   \n", "  # x.bin 8192 8192 main:A000 0123ABCD\n"}) {
    drv_rom_table table;
    table.rows.resize(3);  // whatever the caller held is dropped
    // No single line is at fault, so the whole message is compared and carries no line number.
    EXPECT_EQ(parse_drv_rom_table(text, table), "no rows in the table") << text;
    EXPECT_TRUE(table.rows.empty());
  }
}

}  // namespace
