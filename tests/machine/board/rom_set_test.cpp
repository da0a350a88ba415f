/*
 * Builds a made-up ROM set, writes it out as a zip archive or as loose image files, and checks
 * what load_rom_set puts into the images, the error it gives the user and the notes it leaves for
 * the log. The fixture computes the table's CRCs from the member bytes and parses that table
 * before a test starts; the tests then reorder, drop or damage members, or change the table, and
 * call load(). Members are addressed by their row index, so the row order in make_set() is relied
 * on by the tests. The tests outside the fixture check the parser, the search help and the
 * widescreen patch directly.
 */
#include "machine/board/rom_set.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "machine/board/rom_search_help.h"
#include "support/test_zip.h"

namespace {

namespace fs = std::filesystem;

// Thirteen members of distinct made-up contents, two revisions of the banked one.
struct member_data {
  uint32_t size;
  // Spelled as in the table text: a region with a hex offset, or the bare region name.
  std::string dest;
  std::vector<uint8_t> bytes;
};

// Fills size bytes from a seed. The i * 13 term alone repeats every 256 bytes, so i >> 8 shifts
// each page by one: with seed 1, byte 0 is 37 and byte 256 is 38. Different seeds give a different
// first byte, because 37 is odd, and so different contents.
std::vector<uint8_t> pattern(uint32_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed * 37 + i * 13 + (i >> 8));
  return v;
}

struct fixture_set {
  std::vector<member_data> members;
  // A second valid content for row 0. It has no row of its own, only a second CRC on the banked
  // row.
  std::vector<uint8_t> banked_rev1;
  std::string table_text;
};

fixture_set make_set() {
  fixture_set s;
  // Tests pick rows by index, for example 0 for the banked member, 4 for main:E000, 7 for
  // sound:6000 and 12 for avgprom. A row inserted or moved here changes what they damage or
  // compare.
  const std::pair<uint32_t, const char*> rows[] = {
      {16384, "main_banked"}, {8192, "main:8000"},   {8192, "main:A000"},  {8192, "main:C000"},   {8192, "main:E000"},
      {4096, "main:3000"},    {8192, "sound:4000"},  {8192, "sound:6000"}, {1024, "mathbox:000"}, {1024, "mathbox:400"},
      {1024, "mathbox:800"},  {1024, "mathbox:C00"}, {256, "avgprom"}};
  uint8_t seed = 1;
  for (const auto& [size, dest] : rows) s.members.push_back({size, dest, pattern(size, seed++)});
  s.banked_rev1 = pattern(16384, 99);
  char line[128];
  s.table_text = "# size destination crc...\n";
  for (const auto& m : s.members) {
    std::snprintf(line, sizeof line, "%u %s %08X", m.size, m.dest.c_str(), crc32_of(m.bytes.data(), m.bytes.size()));
    s.table_text += line;
    // The order of the two CRCs carries the revision: a set matching the first loads as revision
    // 2, one matching the second as revision 1.
    if (m.dest == "main_banked") {
      std::snprintf(line, sizeof line, " %08X", crc32_of(s.banked_rev1.data(), s.banked_rev1.size()));
      s.table_text += line;
    }
    s.table_text += "\n";
  }
  return s;
}

// Returns an empty folder, removing whatever an earlier run left under that name. Tests need
// distinct names, or one would wipe the other's files.
fs::path fresh(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "romset" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Writes corvane.zip with the given members under odd names; stored members keep their bytes in
// the file as they are, so that a test can find and damage them.
void write_zip(const fs::path& dir, const std::vector<std::vector<uint8_t>>& members, bool stored = false) {
  std::vector<support::test_zip_member> named;
  // The names count down while the members go up, so a name says nothing about where its contents
  // belong.
  for (size_t i = 0; i < members.size(); ++i)
    named.push_back({"odd_name_" + std::to_string(members.size() - i) + ".rom", members[i], stored});
  // A fatal assertion leaves only this helper, not the calling test, which goes on to its load
  // without a good archive.
  ASSERT_TRUE(support::write_test_zip(dir / "corvane.zip", named));
}

// Gives every test its own set, parsed table and empty images, so a test may edit set or table
// freely.
class RomSet : public ::testing::Test {
 protected:
  void SetUp() override {
    set = make_set();
    ASSERT_EQ(parse_rom_id_table(set.table_text.c_str(), table), "");
    images = std::make_unique<rom_images>();
  }
  // Clears the notes first, so after a second load in the same test they describe that load alone.
  // The error buffer is not cleared here.
  int load(const fs::path& dir, int rev) {
    notes.clear();
    return load_rom_set(table, dir.string().c_str(), rev, *images, error, sizeof error, &notes);
  }
  // "member N (DEST:OFFSET, SIZE bytes, CRC ...)" of row (0-based) as the notes name it.
  std::string member_text(size_t row) const {
    const rom_member& m = table.members[row];
    std::string dest = set.members[row].dest;
    // The notes give an offset for every member, also where the table text has none: avgprom
    // becomes avgprom:0.
    if (dest.find(':') == std::string::npos) dest += ":0";
    // Offsets are printed in hex without leading zeros. This is the one row of the set whose
    // spelling differs for that reason.
    if (dest == "mathbox:000") dest = "mathbox:0";
    char text[128];
    // The notes count members from 1, so row 3 reads "member 4". The return value is kept as the
    // place where a second CRC is appended.
    int at = std::snprintf(text, sizeof text, "member %zu (%s, %u bytes, CRC %08X", row + 1, dest.c_str(),
                           static_cast<unsigned>(m.size), static_cast<unsigned>(m.crcs[0]));
    if (m.crcs.size() > 1) std::snprintf(text + at, sizeof text - static_cast<size_t>(at), " or %08X", m.crcs[1]);
    return std::string(text) + ")";
  }
  std::vector<std::string> notes;
  fixture_set set;
  rom_id_table table;
  std::unique_ptr<rom_images> images;
  char error[2048] = {};
};

// What the box says for a folder without the set: the request, the loose images by name (the
// main one of the revision asked for), the folder searched and where the demo sets are.
std::string no_roms_in(const fs::path& dir, int rev) {
  // The message names the main image of the revision asked for, so rev must be the one passed to
  // load().
  return "No ROMs found in " + dir.string() +
         "\n\nPut your own MAME 'corvane' ROM set (corvane.zip) in that folder.\n\nOr put its loose images there: "
         "corvane_main_rev" +
         std::to_string(rev) +
         ".bin, corvane_bank1.bin, corvane_sound.bin, corvane_mathbox.bin and corvane_avgprom.bin." +
         rom_search_help(dir.string().c_str());
}
std::string incomplete(const fs::path& dir) {
  return dir.string() + "/corvane.zip is not a complete MAME 'corvane' ROM set" + rom_search_help(dir.string().c_str());
}

TEST_F(RomSet, ArchiveMembersFoundByCrcWhateverTheirNames) {
  const fs::path dir = fresh("by_crc");
  std::vector<std::vector<uint8_t>> members;
  // Members go in back to front, so a loader relying on archive order would put them in the wrong
  // places.
  for (auto it = set.members.rbegin(); it != set.members.rend(); ++it) members.push_back(it->bytes);
  members.push_back(set.banked_rev1);  // both revisions present: revision 2 wins
  write_zip(dir, members);
  ASSERT_EQ(load(dir, 2), 0) << error;
  EXPECT_EQ(images->revision, 2);
  const auto& banked = set.members[0].bytes;
  // The 16 KiB banked member is split: its first 8 KiB land at main 0x6000, its second 8 KiB in
  // bank1.
  EXPECT_EQ(0, std::memcmp(images->main + 0x6000, banked.data(), 0x2000));
  EXPECT_EQ(0, std::memcmp(images->bank1, banked.data() + 0x2000, 0x2000));
  EXPECT_EQ(0, std::memcmp(images->main + 0xE000, set.members[4].bytes.data(), 0x2000));
  // The 16 KiB at sound 0x4000 must appear again at 0xC000. No row of the table places them there,
  // so the loader makes the copy.
  EXPECT_EQ(0, std::memcmp(images->sound + 0xC000, images->sound + 0x4000, 0x4000));
  EXPECT_EQ(0, std::memcmp(images->mathbox + 0xC00, set.members[11].bytes.data(), 0x400));
  EXPECT_EQ(images->avgprom[5], set.members[12].bytes[5]);
  EXPECT_EQ(images->main[0x0000], 0xFF);  // not covered by any member
  EXPECT_EQ(images->main[0x5FFF], 0xFF);
  EXPECT_EQ(images->sound[0x0000], 0xFF);
}

// When the set found is not of the revision asked for, two bytes of the banked area take fixed
// values, while images->revision still reports the set's own revision. A revision 1 set asked for
// as 2 gets 0xB0 at 0x6164 and 0x9D at 0x7A7C; the opposite case gets 0xB1 and 0x9C.
TEST_F(RomSet, RevisionBytes) {
  const struct {
    bool rev1_set;
    int asked;
    int set_revision;
    // 0 means the byte is expected unpatched, as the banked member has it.
    uint8_t b6164, b7a7c;
  } cases[] = {{true, 2, 1, 0xB0, 0x9D}, {false, 1, 2, 0xB1, 0x9C}, {false, 2, 2, 0, 0}, {true, 1, 1, 0, 0}};
  for (const auto& c : cases) {
    const fs::path dir = fresh("rev" + std::to_string(c.rev1_set) + std::to_string(c.asked));
    std::vector<std::vector<uint8_t>> members;
    for (const auto& m : set.members) members.push_back(m.bytes);
    if (c.rev1_set) members[0] = set.banked_rev1;
    write_zip(dir, members);
    ASSERT_EQ(load(dir, c.asked), 0) << error;
    EXPECT_EQ(images->revision, c.set_revision);
    const uint8_t* banked = c.rev1_set ? set.banked_rev1.data() : set.members[0].bytes.data();
    // Main 0x6000 is the start of the banked member, so main 0x6164 is its byte 0x164, and 0x7A7C
    // below its byte 0x1A7C.
    EXPECT_EQ(images->main[0x6164], c.b6164 ? c.b6164 : banked[0x164]);
    EXPECT_EQ(images->main[0x7A7C], c.b7a7c ? c.b7a7c : banked[0x1A7C]);
  }
}

TEST_F(RomSet, IncompleteArchive) {
  const fs::path dir = fresh("incomplete");
  std::vector<std::vector<uint8_t>> members;
  for (const auto& m : set.members) members.push_back(m.bytes);
  // A single flipped bit always changes a CRC-32, so no member matches row 7 any more.
  members[7][100] ^= 1;  // right size, wrong CRC
  write_zip(dir, members);
  EXPECT_EQ(load(dir, 2), 1);
  // An archive that opens but lacks a member ends the search with its own message; the loose files
  // are not tried.
  EXPECT_EQ(std::string(error), incomplete(dir));
}

// The message stays short; the notes for the log name every member that is missing (the
// banked one with both its CRCs) or damaged, and why.
TEST_F(RomSet, RejectedArchiveNotesNameEveryMissingOrDamagedMember) {
  const fs::path dir = fresh("notes");
  std::vector<std::vector<uint8_t>> members;
  for (const auto& m : set.members) members.push_back(m.bytes);
  members[7][100] ^= 1;                 // sound:6000, right size, wrong CRC
  // The later index is erased first: erasing the front one shifts all the rest down by one.
  members.erase(members.begin() + 12);  // avgprom absent
  members.erase(members.begin());       // the banked member absent
  // Stored, not compressed, so that the member's bytes can be found as they are in the file below.
  write_zip(dir, members, true);
  // Member 4 (main:C000) is the fourth file in the archive, stored: its data damaged in place.
  std::string zip;
  {
    // The enclosing block closes this reader before the same file is truncated and written again.
    std::ifstream in(dir / "corvane.zip", std::ios::binary);
    zip.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& c000 = std::string(set.members[3].bytes.begin(), set.members[3].bytes.end());
  const size_t at = zip.find(c000);
  ASSERT_NE(at, std::string::npos);
  // Only the data changes; the CRC recorded in the archive stays right. The member is therefore
  // still found by its CRC and fails when it is read, which gives "is damaged". Row 7 was altered
  // before zipping, so its recorded CRC is already a different one and it counts as not in the
  // archive.
  zip[at + 4000] ^= 0x10;
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before load() opens it.
  std::ofstream(dir / "corvane.zip", std::ios::binary | std::ios::trunc) << zip;

  EXPECT_EQ(load(dir, 2), 1);
  const std::string archive = (dir.string() + "/corvane.zip");
  EXPECT_EQ(std::string(error), incomplete(dir));
  // One note for each of the four affected rows, in table order and not archive order.
  ASSERT_EQ(notes.size(), 4u) << ::testing::PrintToString(notes);
  EXPECT_EQ(notes[0], archive + ": " + member_text(0) + " is not in the archive");
  // The file's name and the reason for the damage are matched only in part: the start here, the
  // middle on the next check.
  EXPECT_EQ(notes[1].rfind(archive + ": " + member_text(3) + ": 'odd_name_", 0), 0u) << notes[1];
  EXPECT_NE(notes[1].find(".rom' is damaged: "), std::string::npos) << notes[1];
  EXPECT_EQ(notes[2], archive + ": " + member_text(7) + " is not in the archive");
  EXPECT_EQ(notes[3], archive + ": " + member_text(12) + " is not in the archive");
  EXPECT_NE(notes[3].find("avgprom:0, 256 bytes, CRC "), std::string::npos) << notes[3];
  EXPECT_NE(notes[0].find("main_banked:0, 16384 bytes, CRC "), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find(" or "), std::string::npos) << notes[0];
}

// An archive that is there but cannot be opened says why, then the loose files say which of
// them are missing; a missing archive is no note at all.
TEST_F(RomSet, DamagedArchiveNotesSayWhyAndListTheLooseFiles) {
  const fs::path dir = fresh("damaged_archive");
  EXPECT_EQ(load(dir, 2), 1);
  // Five notes for the five loose images, and none for the absent archive.
  ASSERT_EQ(notes.size(), 5u) << ::testing::PrintToString(notes);
  EXPECT_EQ(notes[0], "cannot open " + (dir.string() + "/corvane_main_rev2.bin") + ": No such file or directory");
  EXPECT_EQ(notes[4], "cannot open " + (dir.string() + "/corvane_avgprom.bin") + ": No such file or directory");

  std::ofstream(dir / "corvane.zip") << "not a zip";
  std::ofstream(dir / "corvane_bank1.bin", std::ios::binary) << std::string(100, 'x');
  EXPECT_EQ(load(dir, 1), 1);
  // With other images missing, the message is the general request even though bank1 is there; its
  // wrong size shows up in the notes only.
  EXPECT_EQ(std::string(error), no_roms_in(dir, 1));
  // One note for the archive that would not open, then the five loose images.
  ASSERT_EQ(notes.size(), 6u) << ::testing::PrintToString(notes);
  EXPECT_EQ(notes[0],
            "cannot open " + (dir.string() + "/corvane.zip") + ": Not a zip archive; trying the loose image files");
  EXPECT_EQ(notes[1], "cannot open " + (dir.string() + "/corvane_main_rev1.bin") + ": No such file or directory");
  EXPECT_EQ(notes[2], (dir.string() + "/corvane_bank1.bin") + " is 100 bytes, expected 8192");
}

TEST_F(RomSet, TableBuiltInCodeIsCheckedBeforeAnyWrite) {
  const fs::path dir = fresh("bad_table");
  std::vector<std::vector<uint8_t>> members;
  for (const auto& m : set.members) members.push_back(m.bytes);
  write_zip(dir, members);
  // Set after parsing, so the parser's own range check never sees it and load_rom_set has to
  // refuse it. 0xFFFFE000 + 0x2000 is 0 in 32 bits, which a plain comparison of the end with the
  // region's size would let through.
  table.members[1].offset = 0xFFFFE000;  // the 8 KiB member at main:8000, now wrapping past 4 GiB
  EXPECT_EQ(load(dir, 2), 1);
  // There is no text line to name at this point, so the message counts members from 1.
  EXPECT_EQ(std::string(error), "ROM identification table: member 2 does not fit its destination");
}

// Between them the rows of a table must load every part of the images the board runs from; a
// table that leaves one unloaded is refused with the first such part named, before anything of
// the archive is written. Each row's bytes go only where that row places them, a later row over
// an earlier one.
TEST_F(RomSet, ATableThatLeavesARegionUnloadedIsRefusedNamingIt) {
  // The first 8 KiB of the banked member as a member of its own, for a main:6000 row that covers
  // the low bank but not the second one.
  const std::vector<uint8_t> low_half(set.members[0].bytes.begin(), set.members[0].bytes.begin() + 0x2000);
  const std::vector<uint8_t> other_6000 = pattern(0x2000, 77);
  // The CRC covers only the first size bytes, so bytes must hold at least that many. For the 4095
  // and 255 byte rows no archive member has that CRC, yet the error expected is the uncovered
  // byte: coverage is checked before members are looked for.
  auto row_text = [](uint32_t size, const std::string& dest, const std::vector<uint8_t>& bytes) {
    char line[96];
    std::snprintf(line, sizeof line, "%u %s %08X\n", size, dest.c_str(), crc32_of(bytes.data(), size));
    return std::string(line);
  };
  // The fixture's table with row `drop` (0-based; -1: none) left out and `extra` added after it.
  auto table_without = [&](int drop, const std::string& extra = "") {
    std::string text;
    for (size_t i = 0; i < set.members.size(); ++i) {
      if (static_cast<int>(i) == drop) continue;
      // The banked row gets a single CRC here, that of revision 2.
      text += row_text(set.members[i].size, set.members[i].dest, set.members[i].bytes);
    }
    return text + extra;
  };
  const struct {
    const char* what;
    // A row of 4095 bytes at main:3000 ends at 0x3FFE and leaves 0x3FFF unloaded; the same size at
    // 0x3001 reaches 0x3FFF but leaves 0x3000.
    std::string table;
    std::string error;  // "" : the set loads
    uint8_t at_6000;    // then: main 0x6000, from the banked member (1), or from other_6000 (2)
  } cases[] = {
      {"no banked row, main:6000 in its place", table_without(0, row_text(0x2000, "main:6000", low_half)),
       "ROM identification table: no row loads the second bank of main:6000-7FFF (a main_banked row)", 0},
      {"no main:A000 row", table_without(2), "ROM identification table: no row loads main:A000-BFFF", 0},
      {"vector ROM one byte short", table_without(5, row_text(4095, "main:3000", set.members[5].bytes)),
       "ROM identification table: no row loads main:3FFF", 0},
      {"vector ROM from its second byte", table_without(5, row_text(4095, "main:3001", set.members[5].bytes)),
       "ROM identification table: no row loads main:3000", 0},
      {"no sound:4000 row", table_without(6), "ROM identification table: no row loads sound:4000-5FFF", 0},
      {"no mathbox:800 row", table_without(10), "ROM identification table: no row loads mathbox:800-BFF", 0},
      {"state PROM one byte short", table_without(12, row_text(255, "avgprom", set.members[12].bytes)),
       "ROM identification table: no row loads avgprom:FF", 0},
      {"every region", table_without(-1), "", 1},
      {"main:6000 after the banked row wins", table_without(-1, row_text(0x2000, "main:6000", other_6000)), "", 2},
      {"the banked row after main:6000 wins", row_text(0x2000, "main:6000", other_6000) + table_without(-1), "", 1},
  };
  const fs::path dir = fresh("regions");
  std::vector<std::vector<uint8_t>> members;
  for (const auto& m : set.members) members.push_back(m.bytes);
  // Both extra members are in the archive for all cases; the table alone decides whether they are
  // used.
  members.push_back(low_half);
  members.push_back(other_6000);
  write_zip(dir, members);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table = rom_id_table{};
    // The parser accepts a table with gaps; only loading an archive with it is refused.
    ASSERT_EQ(parse_rom_id_table(c.table.c_str(), table), "");
    error[0] = '\0';
    if (!c.error.empty()) {
      EXPECT_EQ(load(dir, 2), 1);
      EXPECT_EQ(std::string(error), c.error);
      EXPECT_TRUE(notes.empty());
      // The refused cases stand before the loading ones, so the shared images hold no member's
      // data yet: main still has its 0xFF fill and bank1 its zeros. One address from each of four
      // main regions is enough to catch a write made too early.
      for (const uint32_t at : {0x3000u, 0x6000u, 0x8000u, 0xE000u}) EXPECT_EQ(images->main[at], 0xFF) << at;
      EXPECT_EQ(images->bank1[0], 0x00);
      continue;
    }
    ASSERT_EQ(load(dir, 2), 0) << error;
    const std::vector<uint8_t>& low = c.at_6000 == 1 ? low_half : other_6000;
    EXPECT_EQ(0, std::memcmp(images->main + 0x6000, low.data(), 0x2000));
    // A main:6000 row overlaps only the low half of the banked member, so bank1 is the same
    // whichever row comes last.
    EXPECT_EQ(0, std::memcmp(images->bank1, set.members[0].bytes.data() + 0x2000, 0x2000));
    EXPECT_EQ(0, std::memcmp(images->main + 0x8000, set.members[1].bytes.data(), 0x2000));
  }

  // Without an archive the table has nothing to identify: a table with gaps leaves the loose
  // images alone.
  const fs::path loose = fresh("regions_loose");
  for (const char* name : {"corvane_main_rev2.bin", "corvane_sound.bin"})
    std::ofstream(loose / name, std::ios::binary) << std::string(0x10000, '\x22');
  std::ofstream(loose / "corvane_bank1.bin", std::ios::binary) << std::string(0x2000, '\x33');
  std::ofstream(loose / "corvane_mathbox.bin", std::ios::binary) << std::string(0x1000, '\x44');
  std::ofstream(loose / "corvane_avgprom.bin", std::ios::binary) << std::string(0x100, '\x55');
  table = rom_id_table{};
  // The table lacks its banked row, which with an archive present is the first refusal in the list
  // above.
  ASSERT_EQ(parse_rom_id_table(table_without(0).c_str(), table), "");
  ASSERT_EQ(load(loose, 2), 0) << error;
  EXPECT_EQ(images->bank1[0], 0x33);
}

// What a missing set's message adds: the folder searched as an absolute path, and the demo sets'
// place beside the executable (without its path when that is unknown).
TEST(RomSearchHelp, NamesTheFolderSearchedAndTheDemoSets) {
  // The executable folder is process-wide state, shared with the other tests in this program. It
  // is put back at the end, and the loop uses EXPECT, not ASSERT, so a mismatch cannot skip that.
  const std::string exe_before = exe_dir();
  const fs::path here = fs::current_path();
  const std::string tail = ": the 1983 set's loose images and the sequel's drv.zip.";
  const std::string beside = "\nThe free demo sets come with the program in roms/ beside the executable";
  const struct {
    const char* what;
    // A relative romdir is taken from the working folder and its ".." is resolved by text:
    // "some/../roms" becomes "roms" below it, though nothing here creates "some".
    std::string romdir, exe;
    std::string want;
  } cases[] = {
      {"absolute", (here / "mine").generic_string(), "/opt/game/",
       "\n\nFolder searched: " + (here / "mine").generic_string() + beside + " (/opt/game/roms/)" + tail},
      {"relative to the working folder", "some/../roms", "/opt/game/",
       "\n\nFolder searched: " + (here / "roms").generic_string() + beside + " (/opt/game/roms/)" + tail},
      {"executable folder unknown", (here / "mine").generic_string(), "",
       "\n\nFolder searched: " + (here / "mine").generic_string() + beside + tail},
  };
  for (const auto& c : cases) {
    set_exe_dir(c.exe.c_str());
    EXPECT_EQ(rom_search_help(c.romdir.c_str()), c.want) << c.what;
  }
  set_exe_dir(exe_before.c_str());
}

TEST_F(RomSet, LooseFiles) {
  const fs::path dir = fresh("loose");
  EXPECT_EQ(load(dir, 2), 1);
  EXPECT_EQ(std::string(error), no_roms_in(dir, 2));

  std::ofstream(dir / "corvane.zip") << "not a zip";  // falls back to the loose files
  auto write = [&dir](const char* name, size_t size, uint8_t fill) {
    std::ofstream(dir / name, std::ios::binary) << std::string(size, static_cast<char>(fill));
  };
  // The two main images have different fills, so the 0x11 read back shows that the revision asked
  // for selects the file.
  write("corvane_main_rev1.bin", 65536, 0x11);
  write("corvane_main_rev2.bin", 65536, 0x22);
  write("corvane_bank1.bin", 8192, 0x33);
  // Longer than 64 KiB on purpose: a file with bytes to spare is accepted, while the 200 byte
  // avgprom below is refused as too short.
  write("corvane_sound.bin", 70000, 0x44);
  write("corvane_mathbox.bin", 4096, 0x55);
  write("corvane_avgprom.bin", 200, 0x66);
  EXPECT_EQ(load(dir, 1), 1);
  // With every image present and one too short, the message names that file and both sizes instead
  // of the general request.
  EXPECT_EQ(std::string(error), (dir.string() + "/corvane_avgprom.bin") + " is 200 bytes, expected 256");
  write("corvane_avgprom.bin", 256, 0x66);
  ASSERT_EQ(load(dir, 1), 0) << error;
  EXPECT_EQ(images->main[0x8000], 0x11);
  EXPECT_EQ(images->sound[0xFFFF], 0x44);
  EXPECT_EQ(images->revision, 1);
}

TEST_F(RomSet, TableErrorsNameTheLine) {
  rom_id_table t;
  // The good first line does not save the table: one bad line fails the whole parse.
  EXPECT_EQ(parse_rom_id_table("8192 main:8000 1234ABCD\n8192 rom:0 1\n", t), "line 2: unknown destination 'rom'");
  EXPECT_EQ(parse_rom_id_table("8192 main:F000 1\n", t), "line 1: member does not fit its destination");
  EXPECT_EQ(parse_rom_id_table("8192 main:8000 XYZ\n", t), "line 1: bad CRC 'XYZ'");
  EXPECT_EQ(parse_rom_id_table("# nothing\n", t), "no members in the table");
}

// Lines the parser must refuse, each after a good line so the message names line 3.
TEST(RomIdTable, BadLinesAreRejectedNamingTheLine) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"8192 main:FFFFE000 1", "member does not fit its destination"},  // offset + size wraps to 0
      {"8192 main:FFFFFFFF 1", "member does not fit its destination"},
      {"8192 main:100008000 1", "bad offset '100008000'"},  // wider than 32 bits
      {"8192 main:FFFFFFFFFFFFFFFFFFFF 1", "bad offset 'FFFFFFFFFFFFFFFFFFFF'"},
      {"8192 main:-10 1", "bad offset '-10'"},
      {"8192 main:+8000 1", "bad offset '+8000'"},
      {"8192 main:0x8000 1", "bad offset '0x8000'"},
      {"8192 main:8000zz 1", "bad offset '8000zz'"},
      {"8192 main:8000:1 1", "bad offset '8000:1'"},
      {"8192 main: 1", "bad offset ''"},
      {"8192 main:F001 1", "member does not fit its destination"},
      {"1024 mathbox:C01 1", "member does not fit its destination"},
      {"256 avgprom:1 1", "member does not fit its destination"},
      {"8192 main_banked:6000 1", "member does not fit its destination"},
      {"0 main:8000 1", "bad size '0'"},
      {"-8192 main:2000 1", "bad size '-8192'"},  // would wrap to 0xFFFFE000
      {"+8192 main:8000 1", "bad size '+8192'"},
      {"0x2000 main:8000 1", "bad size '0x2000'"},
      {"4294975488 main:8000 1", "bad size '4294975488'"},  // 2^32 + 8192
      {"8192x main:8000 1", "bad size '8192x'"},
      {"8192", "expected SIZE DEST:OFFSET CRC..."},
      {"8192 rom:8000 1", "unknown destination 'rom'"},
      {"8192 main:8000 -1", "bad CRC '-1'"},
      {"8192 main:8000 +5", "bad CRC '+5'"},
      {"8192 main:8000 0x5", "bad CRC '0x5'"},
      {"8192 main:8000 12G4", "bad CRC '12G4'"},
      {"8192 main:8000 123456789", "bad CRC '123456789'"},
      {"8192 main:8000 1234ABCD -1", "bad CRC '-1'"},
      {"8192 main:8000", "no CRC given"},
  };
  for (const auto& c : cases) {
    rom_id_table t;
    const std::string text = std::string("# size destination crc\n8192 main:8000 1234ABCD\n") + c.line + "\n";
    EXPECT_EQ(parse_rom_id_table(text.c_str(), t), std::string("line 3: ") + c.message) << c.line;
  }
}

TEST(RomIdTable, GoodLines) {
  const struct {
    const char* line;
    uint32_t size;
    rom_dest dest;
    // Stays 0 when the row names a region without an offset, as avgprom does here. Leading zeros
    // and the case of the hex digits make no difference.
    uint32_t offset;
    // Kept in the order written, which matters for the banked row, where the position tells the
    // revision.
    std::vector<uint32_t> crcs;
  } cases[] = {
      {"16384 main_banked:6000 1234abcd 89ABCDEF  # rev 2, rev 1",
       16384,
       rom_dest::main_banked,
       0x6000,
       {0x1234ABCD, 0x89ABCDEF}},
      {"8192 main:e000 00000001", 8192, rom_dest::main, 0xE000, {1}},
      {"8192 sound:00006000 FFFFFFFF", 8192, rom_dest::sound, 0x6000, {0xFFFFFFFF}},
      {"1024 mathbox:C00 0", 1024, rom_dest::mathbox, 0xC00, {0}},
      {"\t256 avgprom 5a", 256, rom_dest::avgprom, 0, {0x5A}},
  };
  for (const auto& c : cases) {
    rom_id_table t;
    // These lines have no newline at the end, so the last line of a table need not have one
    // either.
    ASSERT_EQ(parse_rom_id_table(c.line, t), "") << c.line;
    ASSERT_EQ(t.members.size(), 1u) << c.line;
    const rom_member& m = t.members[0];
    EXPECT_EQ(m.size, c.size) << c.line;
    EXPECT_EQ(m.dest, c.dest) << c.line;
    EXPECT_EQ(m.offset, c.offset) << c.line;
    EXPECT_EQ(m.crcs, c.crcs) << c.line;
  }
}

TEST(Widescreen, PatchWordsBothWays) {
  std::vector<uint8_t> image(0x10000, 0xFF);
  // Switching off writes its bytes as well, and does not just leave the image alone: 0xEB55 goes
  // from the 0xFF fill to 0x3A. Switching on afterwards turns it into 0xE4, so the patch can be
  // applied over an image already patched.
  apply_widescreen(image.data(), false);
  EXPECT_EQ(image[0xEB54], 0x01);
  EXPECT_EQ(image[0xEB55], 0x3A);
  apply_widescreen(image.data(), true);
  EXPECT_EQ(image[0xEB54], 0x01);
  EXPECT_EQ(image[0xEB55], 0xE4);
  EXPECT_EQ(image[0x341C], 0x02);
  EXPECT_EQ(image[0x341D], 0x8A);
}

}  // namespace
