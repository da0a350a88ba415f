/*
 * Builds made-up ROM sets as ZIP archives and checks what load_drv_rom_set leaves in the images,
 * the error text and the log, and which table choose_drv_rom_table picks. board_rows drives it:
 * make_files creates one random file per row, table_text writes the identification table that
 * matches those files, and the fixture parses that text before each of its tests. A loading test
 * then turns the files into archive members, writes them as drv.zip in a folder from fresh,
 * damages them if the case asks for it, and calls load. A row number is also the index into files
 * and into the list from named_set, so tests pick a row by position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/log.h"
#include "machine/board/rom_search_help.h"
#include "machine/board/rom_set.h"
#include "machine/drevanth/drv_rom_set.h"
#include "support/test_zip.h"

namespace {

namespace fs = std::filesystem;

const char* const put_your_set = "\n\nPut your MAME 'drv' ROM set (drv.zip) in that folder.";

// The box's text for a set missing from dir: the request, the folder searched, the demo sets.
std::string put_your_set_in(const std::filesystem::path& dir) {
  return put_your_set + rom_search_help(dir.string().c_str());
}

// The board's fourteen rows, written out here independently of the loader.
struct place {
  const char* image;
  uint32_t offset;
};
// A file of size bytes is cut into size / chunk pieces, and piece k goes to places[k], so places
// needs exactly that many entries. For drv-demo-6000.bin, 16384 / 8192 gives two: bytes 0 to
// 0x1FFF go to main at 0x6000 and bytes 0x2000 to 0x3FFF to alt_low at 0.
struct row_layout {
  const char* name;
  uint32_t size, chunk;
  std::vector<place> places;
};
// The order matters: tests name rows by index (4 is the first bank file, 7 the first sound file,
// 13 the last mathbox file), and avgprom_row must stay the index of the avgprom entry.
const std::vector<row_layout> board_rows = {
    {"drv-demo-6000.bin", 16384, 8192, {{"main", 0x6000}, {"alt_low", 0}}},
    {"drv-demo-a000.bin", 16384, 8192, {{"main", 0xA000}, {"alt_high", 0}}},
    {"drv-demo-c000.bin", 16384, 8192, {{"main", 0xC000}, {"alt_high", 0x2000}}},
    {"drv-demo-e000.bin", 16384, 8192, {{"main", 0xE000}, {"alt_high", 0x4000}}},
    {"drv-demo-bank01.bin", 16384, 16384, {{"bank", 0}}},
    {"drv-demo-bank23.bin", 16384, 16384, {{"bank", 0x4000}}},
    {"drv-demo-vrom.bin", 4096, 4096, {{"main", 0x3000}}},
    {"drv-demo-snd4000.bin", 16384, 8192, {{"sound", 0x4000}, {"sound", 0xC000}}},
    {"drv-demo-snd6000.bin", 16384, 8192, {{"sound", 0x6000}, {"sound", 0xE000}}},
    {"drv-demo-avg.bin", 256, 256, {{"avgprom", 0}}},
    {"drv-demo-mb0.bin", 1024, 1024, {{"mathbox", 0}}},
    {"drv-demo-mb1.bin", 1024, 1024, {{"mathbox", 0x400}}},
    {"drv-demo-mb2.bin", 1024, 1024, {{"mathbox", 0x800}}},
    {"drv-demo-mb3.bin", 1024, 1024, {{"mathbox", 0xC00}}},
};

// Returns the start and byte size of an image, so callers can check bounds before copying. A name
// that matches none of the comparisons yields mathbox, so a misspelt name in board_rows would not
// be caught here.
std::pair<uint8_t*, size_t> image_named(drv_images& img, const std::string& name) {
  if (name == "main") return {img.main, sizeof img.main};
  if (name == "alt_low") return {img.alt_low, sizeof img.alt_low};
  if (name == "alt_high") return {img.alt_high, sizeof img.alt_high};
  if (name == "bank") return {img.bank, sizeof img.bank};
  if (name == "sound") return {img.sound, sizeof img.sound};
  if (name == "avgprom") return {img.avgprom, sizeof img.avgprom};
  return {img.mathbox, sizeof img.mathbox};
}

using bytes = std::vector<uint8_t>;

uint32_t crc_of(const bytes& b) { return crc32_of(b.data(), b.size()); }

// Random bytes ending in the little-endian CRC-32 of the bytes before: every such file has the
// CRC-32 0x2144DF1C whatever its size, so files of different sizes can share one CRC.
bytes with_fixed_crc(std::mt19937& random, uint32_t size) {
  // The size must be at least 4, since the subtraction is unsigned and would wrap. For 256 this
  // makes 252 random bytes, and the CRC fills the last four.
  bytes b(size - 4);
  for (uint8_t& v : b) v = static_cast<uint8_t>(random());
  const uint32_t crc = crc_of(b);
  // Lowest byte first: only in this byte order does the CRC of the whole file come out as the
  // constant.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return b;
}
constexpr uint32_t fixed_crc = 0x2144DF1C;
constexpr size_t avgprom_row = 9;

// One file per row, random contents from the seed (so every chunk differs from every other).
std::vector<bytes> make_files(uint32_t seed) {
  // The standard fixes the sequence of mt19937, so one seed gives the same files on every run,
  // while another seed gives a set with other contents.
  std::mt19937 random(seed);
  std::vector<bytes> files;
  for (const row_layout& r : board_rows) {
    bytes b(r.size);
    for (uint8_t& v : b) v = static_cast<uint8_t>(random());
    files.push_back(std::move(b));
  }
  // Replaced after the loop, so this row has a CRC that a file of another size can share. The
  // other rows keep the contents already drawn.
  files[avgprom_row] = with_fixed_crc(random, board_rows[avgprom_row].size);
  return files;
}

// Writes sizes in decimal and offsets in bare hexadecimal, the form the parser reads. Row 0
// becomes "drv-demo-6000.bin 16384 8192 main:6000,alt_low:0" followed by the CRC of files[0], so
// the table describes exactly the files passed in.
std::string table_text(const std::vector<bytes>& files) {
  std::string text = "# name size chunk destinations crc\n";
  for (size_t i = 0; i < board_rows.size(); ++i) {
    const row_layout& r = board_rows[i];
    char line[200];
    std::snprintf(line, sizeof line, "%s %u %u ", r.name, r.size, r.chunk);
    text += line;
    for (size_t k = 0; k < r.places.size(); ++k) {
      std::snprintf(line, sizeof line, "%s%s:%X", k ? "," : "", r.places[k].image, r.places[k].offset);
      text += line;
    }
    // Padded to eight digits because the parser refuses a shorter CRC; without the padding a value
    // with a leading zero would fail.
    std::snprintf(line, sizeof line, " %08X\n", crc_of(files[i]));
    text += line;
  }
  return text;
}

// Deletes whatever an earlier run or an earlier case left under this name and returns an empty
// folder. Cases in a loop can therefore reuse one name, but tests that may run at the same time
// need different names.
fs::path fresh(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "drv_romset" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct member {
  std::string name;
  bytes data;
};

// Writes the archive; stored members keep their bytes in the file as they are, so a test can
// find and damage them.
void write_zip(const fs::path& path, const std::vector<member>& members, bool stored = false) {
  std::vector<support::test_zip_member> written;
  for (const member& m : members) written.push_back({m.name, m.data, stored});
  // ASSERT_TRUE can only stand in a function returning void, which is why this helper returns
  // nothing. A failure leaves this helper, not the test that called it.
  ASSERT_TRUE(support::write_test_zip(path, written));
}

// A file that cannot be opened gives an empty vector, not an error.
bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void write_text(const fs::path& path, const std::string& text) { write_file(path, bytes(text.begin(), text.end())); }

// Offset of the central directory record of the named member.
size_t central_record(const bytes& zip, const std::string& name) {
  for (size_t i = 0; i + 46 <= zip.size(); ++i) {
    if (zip[i] != 'P' || zip[i + 1] != 'K' || zip[i + 2] != 1 || zip[i + 3] != 2) continue;
    // Little-endian, and the shift binds tighter than the OR: bytes 0x11 0x00 give 17.
    const size_t name_length = zip[i + 28] | zip[i + 29] << 8;
    if (std::string(zip.begin() + static_cast<long>(i) + 46, zip.begin() + static_cast<long>(i + 46 + name_length)) ==
        name) {
      return i;
    }
  }
  ADD_FAILURE() << "no central record for " << name;
  // Offset 0 is only a placeholder, as the failure is already recorded and the caller carries on
  // with it.
  return 0;
}

// Walks the raw bytes of the whole struct, so a single byte left over in any image makes it false.
bool all_zero(const drv_images& img) {
  const auto* p = reinterpret_cast<const uint8_t*>(&img);
  for (size_t i = 0; i < sizeof img; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

class DrvRomLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files come first because the table is generated from their CRCs. Parsing the text,
    // instead of filling the rows directly, means each test here also depends on
    // parse_drv_rom_table accepting it.
    files = make_files(1985);
    ASSERT_EQ(parse_drv_rom_table(table_text(files).c_str(), table), "");
    images = std::make_unique<drv_images>();
    std::memset(images.get(), 0xA5, sizeof *images);  // a failed load must clear this
    std::mt19937 random(2);
    other_size_same_crc = with_fixed_crc(random, 512);
    // These two checks guard the premise of the size tests: both files must really share one CRC,
    // or passing over the wrong size would prove nothing.
    ASSERT_EQ(crc_of(files[avgprom_row]), fixed_crc);
    ASSERT_EQ(crc_of(other_size_same_crc), fixed_crc);
  }
  // The set under odd names, in reverse order, with a decoy of each size but other contents first.
  std::vector<member> renamed_set() const {
    std::vector<member> members;
    // Counts down with an unsigned index: the test sees i before the decrement, so the body runs
    // for 13 down to 0 and never wraps.
    for (size_t i = files.size(); i-- > 0;) {
      bytes decoy = files[i];
      // One flipped bit always changes a CRC-32, so the decoy has the right size but can never
      // match its row.
      decoy[decoy.size() / 2] ^= 0x40;
      members.push_back({"decoy_" + std::to_string(i) + ".bin", decoy});
      members.push_back({"member_" + std::to_string(100 + i) + ".rom", files[i]});
    }
    return members;
  }
  // Member i holds row i under its table name, which lets a test damage a row through members[i]
  // before writing the archive.
  std::vector<member> named_set() const {
    std::vector<member> members;
    for (size_t i = 0; i < files.size(); ++i) members.push_back({board_rows[i].name, files[i]});
    return members;
  }
  // Returns 0 on success and 1 on failure. On failure the message is in error, which later calls
  // reuse.
  int load(const fs::path& dir) { return load_drv_rom_set(table, dir.string().c_str(), *images, error, sizeof error); }
  // Builds the complete expected message for a row, with the CRC taken from files. It equals the
  // table's first CRC as long as the test has not replaced the row's crcs.
  std::string missing(const fs::path& dir, size_t row) const {
    char text[300];
    std::snprintf(text, sizeof text, "ROM %s (CRC %08X) is missing from %s/drv.zip", board_rows[row].name,
                  crc_of(files[row]), dir.string().c_str());
    return text + put_your_set_in(dir);
  }

  std::vector<bytes> files;
  bytes other_size_same_crc;  // 512 bytes with the CRC of the 256-byte vector generator PROM
  drv_rom_table table;
  std::unique_ptr<drv_images> images;
  // Tests compare the whole message, folder help included, so the buffer must hold it without
  // cutting it short.
  char error[2048] = {};
};

TEST_F(DrvRomLoad, RowsFoundByCrcAndSizeWhateverTheNamesAndCutIntoTheirDestinations) {
  const fs::path dir = fresh("by_crc");
  write_zip(dir / "drv.zip", renamed_set());
  ASSERT_EQ(load(dir), 0) << error;

  // Every chunk where its row sends it; everything else stays zero.
  drv_images expected{};
  for (size_t r = 0; r < board_rows.size(); ++r) {
    for (size_t k = 0; k < board_rows[r].places.size(); ++k) {
      // Builds the expected images from board_rows and not from the parsed table, so a mistake in
      // parsing shows up as a difference. Row 7 with k = 1 copies file bytes 0x2000 to 0x3FFF to
      // sound at 0xC000.
      const auto [image, size] = image_named(expected, board_rows[r].places[k].image);
      // The end may equal the image size: the last mathbox file ends at 0xC00 + 0x400 = 0x1000,
      // exactly the end of that image.
      ASSERT_LE(board_rows[r].places[k].offset + board_rows[r].chunk, size);
      std::memcpy(image + board_rows[r].places[k].offset, files[r].data() + k * board_rows[r].chunk,
                  board_rows[r].chunk);
    }
  }
  for (const char* name : {"main", "alt_low", "alt_high", "bank", "sound", "avgprom", "mathbox"}) {
    const auto [want, size] = image_named(expected, name);
    const auto [got, got_size] = image_named(*images, name);
    // The value size means that no difference was found. The loop stops at the first one, so a
    // failure prints one offset instead of two whole images.
    size_t first_difference = size;
    for (size_t i = 0; i < size && first_difference == size; ++i) {
      if (want[i] != got[i]) first_difference = i;
    }
    EXPECT_EQ(first_difference, size) << name << " differs at " << std::hex << first_difference;
  }
  // 0x2FFF is the last byte below the row at 0x3000, and 0x8000 is the first byte after the chunk
  // that fills 0x6000 to 0x7FFF, so a copy one byte too long or too early would show here.
  EXPECT_EQ(images->main[0x2FFF], 0);  // RAM and the bank window are not in any row
  EXPECT_EQ(images->main[0x8000], 0);
  EXPECT_EQ(images->sound[0x8000], 0);
  // Compares a single random byte from each half, so the inequality rests on the seed used in
  // SetUp.
  EXPECT_NE(images->sound[0xC000], images->sound[0x4000]);  // the two halves of one file
}

TEST_F(DrvRomLoad, AMemberWithTheRowsCrcButAnotherSizeIsPassedOver) {
  const fs::path dir = fresh("other_size");
  std::vector<member> members = named_set();
  // Placed first, so a search that stopped at the first matching CRC without looking at the size
  // would take these 512 bytes.
  members.insert(members.begin(), {"avg_512.bin", other_size_same_crc});
  write_zip(dir / "drv.zip", members);
  ASSERT_EQ(load(dir), 0) << error;
  EXPECT_EQ(0, std::memcmp(images->avgprom, files[avgprom_row].data(), 256));
}

TEST_F(DrvRomLoad, AnyAcceptedCrcSatisfiesTheRow) {
  const fs::path dir = fresh("second_crc");
  bytes other = files[4];
  other[0] ^= 0xFF;
  // The changed copy is never put in the archive; only its CRC is listed, and first, so the row
  // loads only if the search goes on to the second value.
  table.rows[4].crcs = {crc_of(other), crc_of(files[4])};
  write_zip(dir / "drv.zip", named_set());
  ASSERT_EQ(load(dir), 0) << error;
  EXPECT_EQ(0, std::memcmp(images->bank, files[4].data(), 0x4000));
}

// Each case damages one row of a good archive; the row is then reported missing under the table's
// name and first CRC, and nothing of the set reaches the caller.
TEST_F(DrvRomLoad, ARowWithoutAGoodMemberFailsAndLeavesTheImagesZero) {
  // A case changes either the member list before the archive is written or the bytes of the
  // finished file; the unused function is null and is skipped. The row field is the one the error
  // must name.
  const struct {
    const char* what;
    size_t row;
    std::function<void(std::vector<member>&)> change_members;
    std::function<void(bytes&)> change_file;  // on the stored archive
  } cases[] = {
      {"right name, wrong CRC", 1, [](std::vector<member>& m) { m[1].data[100] ^= 1; }, nullptr},
      {"member absent", 13, [](std::vector<member>& m) { m.pop_back(); }, nullptr},
      {"the row's CRC on a file of another size", avgprom_row,
       [this](std::vector<member>& m) { m[avgprom_row].data = other_size_same_crc; }, nullptr},
      {"truncated member", 5, nullptr,
       [](bytes& zip) {
         // The central directory's compressed size halved: the member's data ends early.
         const size_t at = central_record(zip, "drv-demo-bank23.bin");
         // Bytes 20 to 23 hold the compressed size, lowest byte first, so byte 21 is 0x40 here.
         // This works because the member is stored: its compressed size equals its 16384 bytes.
         zip[at + 21] = static_cast<uint8_t>(zip[at + 21] >> 1);  // 16384 = 0x4000 -> 0x2000
       }},
      {"damaged member data", 7, nullptr,
       [](bytes& zip) {
         const size_t at = central_record(zip, "drv-demo-snd4000.bin");
         // Bytes 42 to 45 of the central record hold the offset of the member's local header.
         const size_t local = zip[at + 42] | zip[at + 43] << 8 | zip[at + 44] << 16 | zip[at + 45] << 24;
         // The local header is 30 fixed bytes, then a name and an extra field whose lengths stand
         // at bytes 26 and 28; the data starts after both.
         const size_t data =
             local + 30 + (zip[local + 26] | zip[local + 27] << 8) + (zip[local + 28] | zip[local + 29] << 8);
         // The recorded CRC is left as it was, so the member still looks like a match for its row
         // and the damage appears only when its data is read.
         zip[data + 5000] ^= 0x10;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh("damaged");
    std::vector<member> members = named_set();
    if (c.change_members) c.change_members(members);
    write_zip(dir / "drv.zip", members, true);
    if (c.change_file) {
      bytes zip = read_file(dir / "drv.zip");
      c.change_file(zip);
      write_file(dir / "drv.zip", zip);
    }
    // The previous case left the images zero, so without this refill the all_zero check could pass
    // even if the loader had not touched them.
    std::memset(images.get(), 0xA5, sizeof *images);
    EXPECT_EQ(load(dir), 1);
    EXPECT_EQ(std::string(error), missing(dir, c.row));
    EXPECT_TRUE(all_zero(*images));
  }
}

// The message names the first row that fails; the log names every row that is missing (name,
// size, CRC) or damaged (and why), and an archive that cannot be opened says why.
TEST_F(DrvRomLoad, TheLogNamesEveryMissingOrDamagedRowAndWhyAnArchiveCannotBeOpened) {
  const fs::path dir = fresh("logged");
  const fs::path log_path = dir.parent_path() / "logged.log";
  // Runs f with the log open and returns the log's text, read only after log_close. The log lies
  // beside the test folder, not in it, so it is not among the files of the set.
  auto logged = [&log_path](const std::function<void()>& f) {
    log_open(log_path.string().c_str());
    f();
    log_close();
    const bytes text = read_file(log_path);
    return std::string(text.begin(), text.end());
  };
  const std::string archive = dir.string() + "/drv.zip";
  auto absent = [&](size_t row) {
    char text[200];
    std::snprintf(text, sizeof text, "load_drv_rom_set: %s: ROM %s (%u bytes, CRC %08X) is not in the archive\n",
                  archive.c_str(), board_rows[row].name, board_rows[row].size, crc_of(files[row]));
    return std::string(text);
  };

  std::vector<member> members = named_set();
  members[1].data[100] ^= 1;              // right name, wrong CRC
  // Erasing the last entry shifts none of the others, so members[7] below is still row 7.
  members.erase(members.begin() + 13);    // absent
  // With a name unlike the table's, the log line must show both: the row's name and the archive
  // member that was damaged.
  members[7].name = "renamed-sound.bin";  // stored and damaged below
  write_zip(dir / "drv.zip", members, true);
  bytes zip = read_file(dir / "drv.zip");
  const size_t at = central_record(zip, "renamed-sound.bin");
  const size_t local = zip[at + 42] | zip[at + 43] << 8 | zip[at + 44] << 16 | zip[at + 45] << 24;
  zip[local + 30 + 17 + 5000] ^= 0x10;  // past the local header and the 17-character name
  write_file(dir / "drv.zip", zip);

  const std::string log = logged([&] { EXPECT_EQ(load(dir), 1); });
  // Rows 1, 7 and 13 all fail, but the error text names only row 1; the other two appear only in
  // the log.
  EXPECT_EQ(std::string(error), missing(dir, 1));
  EXPECT_NE(log.find("[ERROR] "), std::string::npos) << log;
  EXPECT_NE(log.find(absent(1)), std::string::npos) << log;
  EXPECT_NE(log.find(absent(13)), std::string::npos) << log;
  char damaged[200];
  // The text stops before the reason, so the check does not depend on how the damage is worded.
  std::snprintf(damaged, sizeof damaged,
                "load_drv_rom_set: %s: ROM %s (%u bytes, CRC %08X): 'renamed-sound.bin' is damaged: ", archive.c_str(),
                board_rows[7].name, board_rows[7].size, crc_of(files[7]));
  EXPECT_NE(log.find(damaged), std::string::npos) << log;
  EXPECT_EQ(log.find(absent(0)), std::string::npos) << log;  // rows that loaded are not named

  // The reason an archive cannot be opened is looked for in the log only; two different reasons
  // are provoked in turn, first a file that is no archive, then no file.
  write_text(dir / "drv.zip", "just some text\n");
  const std::string not_zip = logged([&] { EXPECT_EQ(load(dir), 1); });
  EXPECT_NE(not_zip.find("cannot open " + archive + ": Not a zip archive\n"), std::string::npos) << not_zip;
  fs::remove(dir / "drv.zip");
  const std::string none = logged([&] { EXPECT_EQ(load(dir), 1); });
  EXPECT_NE(none.find("cannot open " + archive + ": No such file\n"), std::string::npos) << none;
}

TEST_F(DrvRomLoad, AnArchiveThatCannotBeOpenedIsNamedWithItsPath) {
  // Each make function starts from an empty folder and leaves drv.zip absent or unusable in its
  // own way. All cases must end in the same message, whatever the cause.
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"no such folder", [](const fs::path& dir) { fs::remove_all(dir); }},
      {"empty folder", [](const fs::path&) {}},
      {"loose images only",
       [this](const fs::path& dir) {
         // The images are complete and correctly named, yet the load must still fail: loose files
         // do not stand in for the archive.
         for (size_t i = 0; i < files.size(); ++i) write_file(dir / board_rows[i].name, files[i]);
       }},
      {"not a ZIP", [](const fs::path& dir) { write_text(dir / "drv.zip", "just some text\n"); }},
      {"empty file", [](const fs::path& dir) { write_text(dir / "drv.zip", ""); }},
      {"damaged central directory",
       [this](const fs::path& dir) {
         write_zip(dir / "drv.zip", named_set());
         bytes zip = read_file(dir / "drv.zip");
         ASSERT_GE(zip.size(), 22u);
         // Without an archive comment the end record is the last 22 bytes, so this overwrites the
         // 'P' of its signature and the directory can no longer be located.
         zip[zip.size() - 22] = 'X';  // end-of-central-directory signature
         write_file(dir / "drv.zip", zip);
       }},
      {"a folder named drv.zip", [](const fs::path& dir) { fs::create_directory(dir / "drv.zip"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh("unopened");
    c.make(dir);
    std::memset(images.get(), 0xA5, sizeof *images);
    EXPECT_EQ(load(dir), 1);
    EXPECT_EQ(std::string(error), "cannot open " + dir.string() + "/drv.zip" + put_your_set_in(dir));
    EXPECT_TRUE(all_zero(*images));
  }
}

TEST_F(DrvRomLoad, ATableRowThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
  const fs::path dir = fresh("unfit");
  write_zip(dir / "drv.zip", named_set());
  // Changed after parsing, so the parser's own fit check has already passed and the loader has to
  // find this itself: 0xF000 + 0x400 is far beyond 0x1000.
  table.rows[10].dests[0].offset = 0xF000;  // a 1 KiB PROM past the end of the 4 KiB mathbox image
  EXPECT_EQ(load(dir), 1);
  // The message counts rows from one, so index 10 is row 11. Here and below, rfind with position 0
  // returning 0 means that the text starts with the given string.
  EXPECT_EQ(std::string(error).rfind("ROM identification table: row 11 (drv-demo-mb0.bin):", 0), 0u) << error;
  EXPECT_TRUE(all_zero(*images));
}

// The owner's table beside the archive replaces the built-in one for a set the built-in one does
// not describe.
TEST_F(DrvRomLoad, AnOwnersTableBesideTheArchiveIsUsedInsteadOfTheBuiltInOne) {
  const fs::path dir = fresh("owner");
  // Another seed gives other CRCs under the same file names, so only the table decides whether
  // this archive loads.
  const std::vector<bytes> owners = make_files(7);
  std::vector<member> members;
  for (size_t i = 0; i < owners.size(); ++i) members.push_back({board_rows[i].name, owners[i]});
  write_zip(dir / "drv.zip", members);
  const std::string builtin = table_text(files);

  // No drv-romset.txt exists in the folder yet, so the built-in text is chosen. The second call
  // below replaces the rows in the same table object.
  ASSERT_EQ(choose_drv_rom_table(builtin.c_str(), dir.string().c_str(), table, error, sizeof error), 0) << error;
  EXPECT_EQ(load(dir), 1);  // the built-in table knows none of these CRCs
  EXPECT_EQ(std::string(error).rfind("ROM drv-demo-6000.bin (CRC", 0), 0u) << error;

  write_text(dir / "drv-romset.txt", table_text(owners));
  ASSERT_EQ(choose_drv_rom_table(builtin.c_str(), dir.string().c_str(), table, error, sizeof error), 0) << error;
  ASSERT_EQ(load(dir), 0) << error;
  // Row 3 goes to two images, so both halves are checked: the first 0x2000 bytes in main and the
  // rest in alt_high.
  EXPECT_EQ(0, std::memcmp(images->main + 0xE000, owners[3].data(), 0x2000));
  EXPECT_EQ(0, std::memcmp(images->alt_high + 0x4000, owners[3].data() + 0x2000, 0x2000));
}

TEST(DrvRomTableChoice, BadTablesFailStartNamingWhereTheFaultIs) {
  const std::string good = "a.bin 8192 8192 main:A000 0123ABCD\n";
  // The rows field is the row count afterwards: a failed choice leaves 0, even when the first line
  // was good. In the last case the faulty built-in text goes unreported because the owner's table
  // is used.
  const struct {
    const char* what;
    std::string builtin;
    const char* owner;  // drv-romset.txt, or null for none
    int result;
    std::string error;  // "%s" stands for the owner table's path
    size_t rows;
  } cases[] = {
      {"built-in", good + "b.bin 256 256 avgprom:0 89ABCDEF\n", nullptr, 0, "", 2},
      {"owner's", good, "x.bin 1024 1024 mathbox:0 00000001\n", 0, "", 1},
      {"bad owner's", good, "x.bin 1024 1024 mathbox:0 00000001\ny.bin 1024 1000 mathbox:400 00000002\n", 1,
       "%s: line 2: size 1024 is not a multiple of chunk size 1000", 0},
      {"empty owner's", good, "# nothing yet\n", 1, "%s: no rows in the table", 0},
      {"bad built-in", "a.bin 8192 8192 main:A000\n", nullptr, 1,
       "built-in ROM identification table: line 1: no CRC given", 0},
      {"bad built-in under a good owner's", "a.bin 8192 8192 main:A000\n", "x.bin 256 256 avgprom:0 00000001\n", 0, "",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh("choice");
    const fs::path owner = dir / "drv-romset.txt";
    // A null owner writes no file at all, which is different from an owner's table without rows:
    // the first uses the built-in text, the second fails.
    if (c.owner) write_text(owner, c.owner);
    drv_rom_table table;
    char error[300] = {};
    EXPECT_EQ(choose_drv_rom_table(c.builtin.c_str(), dir.string().c_str(), table, error, sizeof error), c.result);
    std::string want = c.error;
    if (const auto at = want.find("%s"); at != std::string::npos)
      want.replace(at, 2, dir.string() + "/drv-romset.txt");  // as the loader joins it
    // On success the expected text is empty, so the call must also leave error without a message.
    EXPECT_EQ(std::string(error), want);
    EXPECT_EQ(table.rows.size(), c.rows);
  }
}

TEST(DrvRomTableChoice, AnOwnersTableThatCannotBeReadFailsStart) {
  const fs::path dir = fresh("unreadable");
  // A folder of that name exists but cannot be read as a file. The built-in text is valid, so
  // result 1 shows that there is no silent return to it.
  fs::create_directory(dir / "drv-romset.txt");
  drv_rom_table table;
  char error[300] = {};
  EXPECT_EQ(
      choose_drv_rom_table("a.bin 256 256 avgprom:0 00000001\n", dir.string().c_str(), table, error, sizeof error), 1);
  EXPECT_EQ(std::string(error).rfind("cannot read " + dir.string() + "/drv-romset.txt", 0), 0u) << error;
}

}  // namespace
