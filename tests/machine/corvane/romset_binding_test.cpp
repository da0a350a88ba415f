// corvane-romset-binding: the identification table goes into the build only when the machine's
// own parser reads it and its program rows accept the images the code is generated from.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "machine/board/rom_set.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  // A file that can't be opened reads as an empty string, so a missing output shows up as a failed
  // text search, not as an exception.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // tool is started.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string crc_text(const uint8_t* data, size_t size) {
  char text[16];
  // Padded to eight digits: a CRC of 0x1A2B becomes "00001a2b".
  std::snprintf(text, sizeof text, "%08x", crc32_of(data, size));
  return text;
}

TEST(RomsetBinding, BindsOnlyATableThatIdentifiesTheImages) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : CORVANE_BINARY_DIR "/test-tmp") / "romset_binding";
  // Leftovers of an earlier run must not satisfy a check in this one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint8_t> main(0x10000), bank1(0x2000), sound(0x10000);
  // Without the i >> 8 term the pattern would repeat every 256 bytes and all 8 KiB windows would
  // share one CRC. With it, the window at 0x6000 starts with 0x60 and the one at 0x8000 with 0x80.
  for (size_t i = 0; i < main.size(); ++i) main[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  for (size_t i = 0; i < bank1.size(); ++i) bank1[i] = static_cast<uint8_t>(i * 13 + 1);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<uint8_t>(i * 5 + (i >> 9));
  write_bytes(dir / "main.bin", main);
  write_bytes(dir / "bank1.bin", bank1);
  write_bytes(dir / "sound.bin", sound);

  // The banked image is main's 0x6000-0x7FFF followed by the whole of bank1: 0x2000 + 0x2000 =
  // 16384 bytes, the size its row gives.
  std::vector<uint8_t> banked(main.begin() + 0x6000, main.begin() + 0x8000);
  banked.insert(banked.end(), bank1.begin(), bank1.end());
  // A row may list several CRCs and one match is enough: here the first matches, in sound_row the
  // second.
  const std::string banked_row = "16384 main_banked:6000 " + crc_text(banked.data(), banked.size()) + " 12345678\n";
  const std::string main_row = "8192 main:8000 " + crc_text(main.data() + 0x8000, 0x2000) + "\n";
  const std::string sound_row = "8192 sound:6000 00000001 " + crc_text(sound.data() + 0x6000, 0x2000) + "\n";
  const std::string prom_row = "256 avgprom:0 00000000  # PROMs are not code: not checked\n";

  const struct {
    const char* name;
    std::string table;
    int status;
    // Members and lines count from 1: the bad sound row follows two others, so it is member 3.
    const char* message;  // expected in the tool's error output
  } cases[] = {
      {"no table: loose images only", "", 0, ""},
      {"every program row accepts", banked_row + main_row + sound_row + prom_row, 0, ""},
      {"banked row of another set", "16384 main_banked:6000 12345678\n" + main_row, 1,
       "member 1 (16384 bytes at $6000) does not accept"},
      {"sound row of another set",
       banked_row + main_row + "8192 sound:4000 " + crc_text(sound.data() + 0x6000, 0x2000) + "\n", 1,
       "member 3 (8192 bytes at $4000) does not accept"},
      {"a line the loader cannot read", main_row + "8192 mian:8000 00000000\n", 1,
       "line 2: unknown destination 'mian'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path table = dir / "table.txt", out = dir / "binding.cpp", err = dir / "stderr.txt";
    std::ofstream(table, std::ios::binary) << c.table;
    // All cases share this path, so the file a passing case wrote would break the next failing
    // case's check that none exists.
    fs::remove(out);
    const std::string cmd = std::string("\"") + CORVANE_BINARY_DIR "/bin/corvane-romset-binding\" --main \"" +
                            (dir / "main.bin").string() + "\" --bank1 \"" + (dir / "bank1.bin").string() +
                            "\" --sound \"" + (dir / "sound.bin").string() + "\" --table \"" + table.string() +
                            "\" -o \"" + out.string() + "\" 2> \"" + err.string() + "\"";
    const int status = std::system(cmd.c_str());
    // The exit code is only meaningful after a normal exit, hence the assert first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << read_text(err);
    if (c.status == 0) {
      // The table must be embedded verbatim, comments and newlines included; an empty table still
      // yields an empty literal.
      EXPECT_NE(read_text(out).find("corvane_rom_table_text[] = R\"ROMTABLE(" + c.table + ")ROMTABLE\";"),
                std::string::npos);
    } else {
      EXPECT_FALSE(fs::exists(out));
      EXPECT_NE(read_text(err).find(c.message), std::string::npos) << read_text(err);
    }
  }
}

}  // namespace
