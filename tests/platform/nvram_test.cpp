// The NVRAM file through the platform: short files, off runs, and a failed write that keeps the
// saved bytes.
#include <cstring>

#include "platform_fixture.h"

namespace {

struct PlatformNvram : ::testing::Test {
  std::filesystem::path dir;
  char saved_path[sizeof g_settings.nvram_path];
  void SetUp() override {
    REQUIRE_PLATFORM();
    dir = test_dir(std::string("nvram_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::memcpy(saved_path, g_settings.nvram_path, sizeof saved_path);
    std::snprintf(g_settings.nvram_path, sizeof g_settings.nvram_path, "%s", (dir / "corvane.nv").c_str());
    g_options.no_nvram = false;
  }
  void TearDown() override {
    std::memcpy(g_settings.nvram_path, saved_path, sizeof saved_path);
    g_options.no_nvram = true;
  }
};

TEST_F(PlatformNvram, ShortFileLoadsWhatItHasAndTheNextWriteIsWhole) {
  { std::ofstream(dir / "corvane.nv", std::ios::binary) << std::string(100, '\x5A'); }
  uint8_t chip[256];
  std::memset(chip, 0xEE, sizeof chip);
  EXPECT_EQ(plat_nvram_read(chip, sizeof chip), 1);
  EXPECT_EQ(chip[99], 0x5A);
  EXPECT_EQ(chip[100], 0xEE);  // the rest as it was
  EXPECT_NE(slurp(the_platform().dir / "corvane.log").find("(100 bytes)"), std::string::npos);
  // The chip now holds 100 bytes of 0x5A and 156 of 0xEE; the full read below returns 0, where the
  // short one gave 1.
  EXPECT_EQ(plat_nvram_write(chip, sizeof chip), 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "corvane.nv"), 256u);
  uint8_t back[256] = {};
  EXPECT_EQ(plat_nvram_read(back, sizeof back), 0);
  EXPECT_EQ(std::memcmp(back, chip, sizeof chip), 0);
}

TEST_F(PlatformNvram, FailedWriteKeepsTheSavedFile) {
  const std::string saved(256, '\x11');
  std::ofstream(dir / "corvane.nv", std::ios::binary) << saved;
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directories(dir / "corvane.nv.tmp" / "x");
  uint8_t chip[256];
  // 0x22 differs from the saved 0x11, so a partly replaced file would show.
  std::memset(chip, 0x22, sizeof chip);
  EXPECT_EQ(plat_nvram_write(chip, sizeof chip), 1);
  EXPECT_EQ(slurp(dir / "corvane.nv"), saved);
}

TEST_F(PlatformNvram, OffNeitherReadsNorWrites) {
  g_options.no_nvram = true;
  uint8_t chip[256] = {};
  EXPECT_EQ(plat_nvram_read(chip, sizeof chip), 1);
  EXPECT_EQ(plat_nvram_write(chip, sizeof chip), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "corvane.nv"));
}

}  // namespace
