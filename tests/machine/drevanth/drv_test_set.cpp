// Synthetic sequel ROM sets written as drv.zip.
#include "machine/drevanth/drv_test_set.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "base/zip_writer.h"
#include "m6809/asm.h"

namespace {

namespace fs = std::filesystem;

// One member of the archive: bytes cut from the images, in the board's row order.
struct member {
  // Comma-separated targets, each a region and a hex offset. With two targets, bytes holds the
  // first target's half followed by the second's.
  const char* dests;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> slice(const std::vector<uint8_t>& from, size_t offset, size_t size) {
  return std::vector<uint8_t>(from.begin() + static_cast<long>(offset),
                              from.begin() + static_cast<long>(offset + size));
}

std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Feeds both drv_table_text and write_drv_zip, so the table's CRCs match the archived bytes when
// both get the same set. The halves of a joined pair must follow the order of its dests. alt_low
// offsets count from CPU address 0x6000 and alt_high offsets from 0xA000: the alternate bytes at
// 0xC000 go to alt_high:2000.
std::vector<member> members_of(const drv_test_set& s) {
  return {
      {"main:6000,alt_low:0", join(slice(s.main, 0x6000, 0x2000), slice(s.alternate, 0x6000, 0x2000))},
      {"main:A000,alt_high:0", join(slice(s.main, 0xA000, 0x2000), slice(s.alternate, 0xA000, 0x2000))},
      {"main:C000,alt_high:2000", join(slice(s.main, 0xC000, 0x2000), slice(s.alternate, 0xC000, 0x2000))},
      {"main:E000,alt_high:4000", join(slice(s.main, 0xE000, 0x2000), slice(s.alternate, 0xE000, 0x2000))},
      {"bank:0", slice(s.bank, 0, 0x4000)},
      {"bank:4000", slice(s.bank, 0x4000, 0x4000)},
      {"main:3000", slice(s.main, 0x3000, 0x1000)},
      {"sound:4000,sound:C000", join(slice(s.sound, 0x4000, 0x2000), slice(s.sound, 0xC000, 0x2000))},
      {"sound:6000,sound:E000", join(slice(s.sound, 0x6000, 0x2000), slice(s.sound, 0xE000, 0x2000))},
      {"avgprom:0", s.avgprom},
      {"mathbox:0", slice(s.mathbox, 0, 0x400)},
      {"mathbox:400", slice(s.mathbox, 0x400, 0x400)},
      {"mathbox:800", slice(s.mathbox, 0x800, 0x400)},
      {"mathbox:C00", slice(s.mathbox, 0xC00, 0x400)},
  };
}

// The inner call with Z_NULL returns zlib's starting value, from which the outer call carries on.
// An empty vector gives 0.
uint32_t crc_of(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

const char* const idle_sound = R"(
        ORG   $C000
SRESET  LDS   #$1070
SLOOP   LDX   $2000             ; a 16-bit loop count
        LEAX  1,X
        STX   $2000
        BRA   SLOOP
        ORG   $FFFE
        FDB   SRESET
)";

}  // namespace

// Leaves avgprom and mathbox zero, so the four mathbox members have the same size and CRC until a
// caller fills them.
drv_test_set marked_set() {
  drv_test_set s;
  std::fill(s.main.begin() + 0x3000, s.main.begin() + 0x4000, 0x3C);
  std::fill(s.main.begin() + 0x6000, s.main.begin() + 0x8000, 0x5A);
  std::fill(s.main.begin() + 0xA000, s.main.end(), 0x5A);
  std::fill(s.alternate.begin() + 0x6000, s.alternate.begin() + 0x8000, 0xA1);
  std::fill(s.alternate.begin() + 0xA000, s.alternate.end(), 0xA2);
  for (int n = 0; n < 4; ++n)
    std::fill(s.bank.begin() + n * 0x2000, s.bank.begin() + (n + 1) * 0x2000, static_cast<uint8_t>(0xB0 + n));
  assemble_into(s.sound, idle_sound);
  // Both half markers fall in the member "sound:4000,sound:C000", at file offsets 0 and 0x2010.
  // The idle program takes 14 bytes, 0xC000 to 0xC00D, so the marker at 0xC010 does not overwrite
  // it.
  s.sound[0x4000] = 0x11;
  s.sound[0xC010] = 0x22;
  return s;
}

std::string assemble_into(std::vector<uint8_t>& image, const std::string& source) {
  const m6809::asm_result r = m6809::assemble_text("test.asm", source);
  std::string messages;
  for (const m6809::asm_error& e : r.errors) messages += m6809::format_error(e) + "\n";
  if (!r.ok()) return messages;
  // Reached only without errors, so a failed assembly leaves the image as it was. Copying just the
  // written addresses keeps markers and earlier code in the gaps. The image must hold 0x10000
  // bytes, because the whole address space is indexed.
  for (size_t a = 0; a < 0x10000; ++a)
    if (r.written[a]) image[a] = r.image[a];
  return messages;
}

std::string drv_table_text(const drv_test_set& set) {
  std::string text = "# test set\n";
  int row = 0;
  for (const member& m : members_of(set)) {
    // A row has one or two targets, so a comma means two equal chunks: row 1 prints 16384 in total
    // and 8192 per chunk, while bank:0 prints 16384 twice.
    const size_t chunks = std::string(m.dests).find(',') == std::string::npos ? 1 : 2;
    char line[200];
    std::snprintf(line, sizeof line, "drv-test-%02d.bin %zu %zu %s %08X\n", ++row, m.bytes.size(),
                  m.bytes.size() / chunks, m.dests, crc_of(m.bytes));
    text += line;
  }
  return text;
}

void write_drv_zip(const fs::path& dir, const drv_test_set& set) {
  std::vector<zip_write_member> members;
  int n = 0;
  for (const member& m : members_of(set))  // found by CRC and size only: the names are other ones
    members.push_back({"other-name-" + std::to_string(++n) + ".rom", m.bytes});
  std::vector<uint8_t> archive;
  std::string error;
  if (!zip_build(members, archive, error)) {
    std::fprintf(stderr, "write_drv_zip: %s\n", error.c_str());
    return;
  }
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // when the function returns. ofstream creates no folders: dir must exist already.
  std::ofstream(dir / "drv.zip", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
}

fs::path fresh_dir(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const fs::path dir = fs::path(base ? base : "/tmp") / "sequel" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> demo_avgprom() {
  std::ifstream f(std::string(CORVANE_BINARY_DIR) + "/bin/roms/corvane_avgprom.bin", std::ios::binary);
  // Reads raw bytes, whitespace included, up to the end of the file. A stream that failed to open
  // is at its end at once, which gives the empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
