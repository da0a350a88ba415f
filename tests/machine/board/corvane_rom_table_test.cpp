/*
 * Checks which ROM identification table choose_corvane_rom_table settles on: the built-in text, or
 * a corvane-romset.txt found in the ROM folder, which takes the built-in one's place entirely. The
 * first test runs a list of cases through a freshly emptied folder, writing the owner's file where
 * a case has one, and compares result, error text and parsed members. The second makes the owner's
 * file unreadable and expects a failure, not a fall back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/board/rom_set.h"

namespace {

namespace fs = std::filesystem;

// The first test asks for the same name in every case, so the removal is what keeps one case's
// owner file from being seen by the next.
fs::path fresh(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "corvane_romset_choice" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(CorvaneRomTableChoice, AnOwnersTableReplacesTheBuiltInOne) {
  const std::string builtin = "4096 main:3000 01020304\n256 avgprom 0A0B0C0D\n";
  const struct {
    const char* what;
    std::string builtin;
    const char* owner;  // corvane-romset.txt, or null for none
    int result;
    std::string error;  // "%s" stands for the owner table's path
    size_t members;
    uint32_t first_crc;
  } cases[] = {
      {"built-in", builtin, nullptr, 0, "", 2, 0x01020304},
      {"no built-in: loose files only", "", nullptr, 0, "", 0, 0},
      {"owner's", builtin, "# mine\n1024 mathbox:400 CAFEF00D\n", 0, "", 1, 0xCAFEF00D},
      {"owner's without a built-in", "", "8192 main:A000 00C0FFEE\n", 0, "", 1, 0x00C0FFEE},
      {"bad owner's", builtin, "8192 main:A000 00C0FFEE\n\n8192 main:F000 12345678\n", 1,
       "%s: line 3: member does not fit its destination", 0, 0},
      {"empty owner's", builtin, "", 1, "%s: no members in the table", 0, 0},
      {"bad built-in", "8192 nowhere:0 12345678\n", nullptr, 1,
       "ROM identification table: line 1: unknown destination 'nowhere'", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh("case");
    const fs::path owner = dir / "corvane-romset.txt";
    // Null writes no file, while an empty string creates an empty one. That difference matters: an
    // empty owner's table is an error, not a reason to use the built-in table.
    if (c.owner) std::ofstream(owner) << c.owner;
    rom_id_table table;
    table.members.resize(5);  // what the caller held before
    char error[300] = {};
    ASSERT_EQ(choose_corvane_rom_table(c.builtin.c_str(), dir.generic_string().c_str(), table, error, sizeof error),
              c.result);
    std::string want = c.error;
    if (const auto at = want.find("%s"); at != std::string::npos) want.replace(at, 2, owner.generic_string());
    EXPECT_EQ(std::string(error), want);
    if (c.result != 0) continue;
    ASSERT_EQ(table.members.size(), c.members);
    if (c.members) {
      EXPECT_EQ(table.members[0].crcs.at(0), c.first_crc);
    }
  }
}

TEST(CorvaneRomTableChoice, AnOwnersTableThatCannotBeReadFailsStart) {
  const fs::path dir = fresh("unreadable");
  // A folder under the file's name exists but cannot be read as a file, even when the tests run as
  // root, where permission bits would not stop the read.
  fs::create_directory(dir / "corvane-romset.txt");
  rom_id_table table;
  char error[300] = {};
  EXPECT_EQ(choose_corvane_rom_table("", dir.generic_string().c_str(), table, error, sizeof error), 1);
  // rfind with position 0 is a prefix test; the reason that follows the path is left open.
  EXPECT_EQ(std::string(error).rfind("cannot read " + (dir / "corvane-romset.txt").generic_string(), 0), 0u) << error;
}

}  // namespace
