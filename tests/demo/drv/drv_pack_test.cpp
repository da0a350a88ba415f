// The packed sequel demo set: drv.zip holds the fourteen members of the agreed row layout, cut
// from the assembled programs where the rows say, with the sizes and CRC-32 values of the
// completed table; the packer refuses a bad template and leaves no partial output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "drv_set.h"
#include "machine/drevanth/drv_rom_set.h"
#include "machine/drevanth/drv_widescreen.h"

extern const char drv_rom_table_text[];

namespace {

using namespace drv_test;

std::vector<uint8_t> read_bytes(const std::string& path) {
  const std::string text = read_text(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<table_row> built_rows() {
  std::vector<table_row> rows;
  EXPECT_EQ(parse_table(read_text(CORVANE_DRV_ROMSET_TABLE), rows), "");
  return rows;
}

// The agreed layout of the board's fourteen rows.
struct layout_row {
  uint32_t size, chunk;
  const char* dests;
};
constexpr layout_row agreed[] = {
    {16384, 8192, "main:6000,alt_low:0"},
    {16384, 8192, "main:A000,alt_high:0"},
    {16384, 8192, "main:C000,alt_high:2000"},
    {16384, 8192, "main:E000,alt_high:4000"},
    {16384, 16384, "bank:0"},
    {16384, 16384, "bank:4000"},
    {4096, 4096, "main:3000"},
    {16384, 8192, "sound:4000,sound:C000"},
    {16384, 8192, "sound:6000,sound:E000"},
    {256, 256, "avgprom:0"},
    {1024, 1024, "mathbox:0"},
    {1024, 1024, "mathbox:400"},
    {1024, 1024, "mathbox:800"},
    {1024, 1024, "mathbox:C00"},
};

std::string dests_text(const table_row& row) {
  std::string out;
  for (const chunk_dest& d : row.dests) {
    char part[32];
    std::snprintf(part, sizeof part, "%s%s:%X", out.empty() ? "" : ",", d.image.c_str(), d.offset);
    out += part;
  }
  return out;
}

TEST(DrvPack, RowsFollowTheAgreedLayout) {
  const std::vector<table_row> rows = built_rows();
  ASSERT_EQ(rows.size(), std::size(agreed));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(rows[i].size, agreed[i].size);
    EXPECT_EQ(rows[i].chunk, agreed[i].chunk);
    EXPECT_EQ(dests_text(rows[i]), agreed[i].dests);
    EXPECT_EQ(rows[i].crcs.size(), 1u);
  }
}

TEST(DrvPack, ArchiveHoldsEveryRowWithItsSizeAndCrc) {
  const std::vector<table_row> rows = built_rows();
  std::vector<zip_member> members;
  ASSERT_EQ(read_zip(CORVANE_DRV_ZIP, members), "");
  ASSERT_EQ(members.size(), rows.size());
  for (const table_row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto m =
        std::find_if(members.begin(), members.end(), [&](const zip_member& z) { return z.name == row.name; });
    ASSERT_NE(m, members.end());
    EXPECT_EQ(m->data.size(), row.size);
    EXPECT_EQ(crc32_of(m->data), row.crcs[0]);
  }
}

// Each chunk of each member is the part of an assembled image the row's destination names.
TEST(DrvPack, ChunksComeFromWhereTheRowsSay) {
  const std::string dir = CORVANE_DRV_DEMO_DIR "/";
  const std::vector<uint8_t> main = read_bytes(dir + "main.bin"), alt = read_bytes(dir + "alt.bin"),
                             sound = read_bytes(dir + "sound.bin"), mathbox = read_bytes(dir + "mathbox.bin");
  std::vector<uint8_t> banks[4];
  for (int i = 0; i < 4; ++i) banks[i] = read_bytes(dir + "bank" + std::to_string(i) + ".bin");
  ASSERT_EQ(main.size(), 0x10000u);
  ASSERT_EQ(alt.size(), 0x10000u);
  ASSERT_EQ(sound.size(), 0x10000u);
  // The source of one byte of a destination image.
  auto source = [&](const std::string& image, uint32_t at) -> int {
    if (image == "main") return main[at];
    if (image == "alt_low") return alt[0x6000 + at];
    if (image == "alt_high") return alt[0xA000 + at];
    if (image == "bank") return banks[at / 0x2000][0x8000 + at % 0x2000];
    if (image == "sound") return sound[at];
    if (image == "mathbox") return mathbox[at];
    return -1;
  };
  std::vector<zip_member> members;
  ASSERT_EQ(read_zip(CORVANE_DRV_ZIP, members), "");
  for (const table_row& row : built_rows()) {
    if (row.dests[0].image == "avgprom") continue;  // the shared state PROM, checked below
    const auto m =
        std::find_if(members.begin(), members.end(), [&](const zip_member& z) { return z.name == row.name; });
    ASSERT_NE(m, members.end()) << row.name;
    int differing = 0;
    for (size_t i = 0; i < row.dests.size(); ++i)
      for (uint32_t k = 0; k < row.chunk; ++k)
        differing += source(row.dests[i].image, row.dests[i].offset + k) != m->data[i * row.chunk + k];
    EXPECT_EQ(differing, 0) << row.name;
  }
  // The two sound halves hold different programs, and the four banks differ from each other.
  EXPECT_FALSE(std::equal(sound.begin() + 0x4000, sound.begin() + 0x8000, sound.begin() + 0xC000));
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      EXPECT_FALSE(std::equal(banks[i].begin() + 0x8000, banks[i].begin() + 0xA000, banks[j].begin() + 0x8000))
          << i << " " << j;
}

TEST(DrvPack, BuiltInTableTextIsTheWrittenTable) {
  EXPECT_EQ(std::string(drv_rom_table_text), read_text(CORVANE_DRV_ROMSET_TABLE));
  // The template differs only in its CRC column ("-") and its spacing.
  std::vector<table_row> rows;
  EXPECT_NE(parse_table(read_text(CORVANE_DRV_ROMSET_TEMPLATE), rows), "");
}

// The packer on a broken template: status 1, a message naming the fault, and no output at all.
TEST(DrvPack, BadTemplateFailsWithoutOutput) {
  const std::filesystem::path tmp =
      std::filesystem::path(std::getenv("CORVANE_TEST_TMP") ? std::getenv("CORVANE_TEST_TMP") : "/tmp") /
      "drv_pack_test";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  const std::string good = read_text(CORVANE_DRV_ROMSET_TEMPLATE);
  const std::string row1 = "drv-demo-6000.bin    16384  8192 main:6000,alt_low:0     -";
  ASSERT_NE(good.find(row1), std::string::npos);
  const long row1_line = std::count(good.begin(), good.begin() + static_cast<long>(good.find(row1)), '\n') + 1;
  const struct {
    const char* what;
    std::string row;
    const char* message;
  } cases[] = {
      {"chunk count", "drv-demo-6000.bin 16384 8192 main:6000 -", "2 chunks but 1 destinations"},
      {"destination", "drv-demo-6000.bin 16384 8192 main:6000,rom:0 -", "bad destination 'rom:0'"},
      {"outside", "drv-demo-6000.bin 16384 8192 main:6000,alt_low:1000 -", "outside its image"},
      {"crc given", "drv-demo-6000.bin 16384 8192 main:6000,alt_low:0 12345678", "must be '-'"},
      {"short row", "drv-demo-6000.bin 16384 8192", "expected 5 fields"},
      {"size", "drv-demo-6000.bin 16000 8192 main:6000,alt_low:0 -", "bad chunk size"},
  };
  const std::string dir = CORVANE_DRV_DEMO_DIR "/";
  std::string inputs;
  for (const char* name : {"main", "alt", "bank0", "bank1", "bank2", "bank3", "sound"}) inputs += dir + name + ".bin ";
  // The state PROM image is any 256 bytes here: the member check below does not read it.
  {
    std::ofstream avg(tmp / "avg.bin", std::ios::binary);
    avg << std::string(256, '\x55');
  }
  inputs += (tmp / "avg.bin").string() + " " + dir + "mathbox.bin ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    text.replace(text.find(row1), row1.size(), c.row);
    {
      std::ofstream t(tmp / "template.txt", std::ios::binary);
      t << text;
    }
    const std::string out = (tmp / "out").string();
    const std::string command = std::string(CORVANE_DRV_PACK) + " " + inputs + (tmp / "template.txt").string() + " " +
                                out + ".zip " + out + ".txt " + out + ".cpp 2> " + (tmp / "stderr.txt").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string message = read_text((tmp / "stderr.txt").string());
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find("line " + std::to_string(row1_line)), std::string::npos) << message;
    for (const char* ext : {".zip", ".txt", ".cpp", ".zip.tmp", ".txt.tmp", ".cpp.tmp"})
      EXPECT_FALSE(std::filesystem::exists(out + ext)) << ext;
  }
  // The unchanged template packs: the same table the build wrote.
  {
    std::ofstream t(tmp / "template.txt", std::ios::binary);
    t << good;
  }
  const std::string out = (tmp / "out").string();
  const std::string command = std::string(CORVANE_DRV_PACK) + " " + inputs + (tmp / "template.txt").string() + " " +
                              out + ".zip " + out + ".txt " + out + ".cpp";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<table_row> built = built_rows(), again;
  ASSERT_EQ(parse_table(read_text(out + ".txt"), again), "");
  ASSERT_EQ(again.size(), built.size());
  for (size_t i = 0; i < built.size(); ++i)
    if (built[i].dests[0].image != "avgprom") {
      EXPECT_EQ(again[i].crcs, built[i].crcs) << built[i].name;
    }
  std::filesystem::remove_all(tmp);
}

}  // namespace

namespace {

// The board's own table parser and loader take the built set, and fill the images the tests'
// reading fills; the board's wide-screen patch gives what the tests' reading of it gives.
TEST(DrvPack, TheBoardsLoaderTakesTheBuiltSet) {
  drv_rom_table table;
  ASSERT_EQ(parse_drv_rom_table(drv_rom_table_text, table), "");
  EXPECT_EQ(table.rows.size(), 14u);
  auto board = std::make_unique<::drv_images>();
  char error[300] = "";
  const std::string romdir = std::filesystem::path(CORVANE_DRV_ZIP).parent_path().string();
  ASSERT_EQ(load_drv_rom_set(table, romdir.c_str(), *board, error, sizeof error), 0) << error;
  drv_test::drv_images ours;
  ASSERT_EQ(drv_test::load_demo_set(ours), "");
  auto same = [](const std::vector<uint8_t>& a, const uint8_t* b) { return std::equal(a.begin(), a.end(), b); };
  EXPECT_TRUE(same(ours.main, board->main));
  EXPECT_TRUE(same(ours.alt_low, board->alt_low));
  EXPECT_TRUE(same(ours.alt_high, board->alt_high));
  EXPECT_TRUE(same(ours.bank, board->bank));
  EXPECT_TRUE(same(ours.sound, board->sound));
  EXPECT_TRUE(same(ours.avgprom, board->avgprom));
  EXPECT_TRUE(same(ours.mathbox, board->mathbox));

  drv_widescreen_patch(board->main, board->alt_low, board->alt_high, board->bank);
  drv_test::widen(ours);
  EXPECT_TRUE(same(ours.main, board->main));
  EXPECT_TRUE(same(ours.alt_low, board->alt_low));
  EXPECT_TRUE(same(ours.alt_high, board->alt_high));
  EXPECT_TRUE(same(ours.bank, board->bank));
}

}  // namespace
