// The save-state file around a machine state: what is read back, what is refused and why, and
// that a write replaces a file whole.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "base/state_stream.h"
#include "base/zip_reader.h"
#include "shell/state_file.h"

namespace {

std::vector<uint8_t> body_of(size_t n) {
  std::vector<uint8_t> b(n);
  // The step of 7 is odd, so 256 bytes in a row are all different, and a body that is shifted or
  // cut gives a mismatch.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

void set_u32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  // Low byte first, as the file stores its numbers. The caller must leave four bytes from `at` on.
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The checksum covers everything before it and takes the last four bytes. Rows that edit the
// header call this so that the decoder gets past the checksum and judges the edited field itself.
void fix_crc(std::vector<uint8_t>& f) { set_u32(f, f.size() - 4, zip_crc32(f.data(), f.size() - 4)); }

TEST(StateFile, ReadsBackWhatItWrapped) {
  // An empty body is valid too: the file is then just the header and the checksum.
  for (size_t n : {size_t{0}, size_t{1}, size_t{100000}}) {
    const std::vector<uint8_t> body = body_of(n);
    const std::vector<uint8_t> file = encode_state_file("drv", {7, 1700000000}, body);
    EXPECT_EQ(file.size(), state_header_size + n + 4);
    std::vector<uint8_t> out;
    std::string why;
    state_info info;
    ASSERT_TRUE(decode_state_file(file, "drv", out, why, &info)) << why;
    EXPECT_EQ(out, body);
    EXPECT_EQ(info.pass, 7u);
    EXPECT_EQ(info.saved_time, 1700000000);
  }
}

TEST(StateFile, RefusesWhatIsNotWholeOrNotItsOwn) {
  // The file is 104 bytes: 64 of body, 4 of checksum and 36 of header. The messages below quote
  // these sizes.
  const std::vector<uint8_t> good = encode_state_file("corvane", {}, body_of(64));
  struct row {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;  // empty: accepted
  };
  std::vector<row> rows;
  rows.push_back({"as written", good, ""});
  auto cut = good;
  cut.pop_back();
  rows.push_back({"one byte short", cut, "damaged: the file is 103 bytes, its header says 104"});
  auto longer = good;
  longer.push_back(0);
  rows.push_back({"one byte over", longer, "damaged: the file is 105 bytes"});
  // Cut to 39 bytes, one less than the 40 that even an empty body needs, so it is refused although
  // its first bytes are intact.
  rows.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 39), "not a save state"});
  // One flipped bit in the header, in the last byte of the body and in the checksum itself.
  for (size_t at : {size_t{30}, good.size() - 5, good.size() - 1}) {
    auto flipped = good;
    flipped[at] ^= 1;
    rows.push_back({"flipped", flipped, "damaged: its checksum does not match"});
  }
  auto magic = good;
  // The checksum is left wrong on purpose: the answer must still be that this is no save state, so
  // the magic is judged first.
  magic[0] = 'X';
  rows.push_back({"magic", magic, "not a save state"});
  auto current = good;
  set_u32(current, 8, state_format_version);
  fix_crc(current);
  rows.push_back({"this version", current, ""});
  auto newer = good;
  set_u32(newer, 8, state_format_version + 1);
  fix_crc(newer);
  // The numbers stand in the text, so raising state_format_version means changing this row.
  rows.push_back({"one version newer", newer, "written by a newer program (format 2, this program reads up to 1)"});
  auto zero = good;
  set_u32(zero, 8, 0);
  fix_crc(zero);
  rows.push_back({"version 0", zero, "damaged"});
  rows.push_back({"another game", encode_state_file("drv", {}, body_of(64)), "saved from the game 'drv', not 'corvane'"});
  // The name begins with the expected one, so a comparison that stops at the shorter length would
  // wrongly accept it.
  rows.push_back({"a longer name", encode_state_file("corvanes", {}, body_of(64)), "saved from the game 'corvanes'"});
  for (const row& r : rows) {
    std::vector<uint8_t> out;
    std::string why;
    const bool ok = decode_state_file(r.file, "corvane", out, why);
    EXPECT_EQ(ok, r.why[0] == '\0') << r.name << ": " << why;
    if (r.why[0]) {
      // Matches the start of the message only, so a row may leave out the rest.
      EXPECT_EQ(why.rfind(r.why, 0), 0u) << r.name << ": " << why;
    }
  }
}

TEST(StateFile, WritesWholeFilesIntoANewFolder) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "shell" / "state_file";
  std::filesystem::remove_all(dir);
  const std::string path = state_slot_path((dir.string() + "/").c_str(), "drv", 3);
  EXPECT_EQ(path, dir.string() + "/sta/drv-3.sta");
  std::string why;
  ASSERT_TRUE(write_state_file(path.c_str(), "drv", {1, 2}, body_of(5000), why)) << why;
  // The second body is much shorter than the first, so bytes left over from the old file would
  // show. The time needs more than 32 bits, which proves that it is stored at full width.
  ASSERT_TRUE(write_state_file(path.c_str(), "drv", {500, 0x123456789}, body_of(10), why)) << why;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::vector<uint8_t> out;
  state_info info;
  ASSERT_TRUE(read_state_file(path.c_str(), "drv", out, why, &info)) << why;
  EXPECT_EQ(out, body_of(10));
  EXPECT_EQ(info.pass, 500u);
  EXPECT_EQ(info.saved_time, 0x123456789);
  // A folder in the way: nothing written, the reason said.
  std::filesystem::create_directories(dir / "sta" / "drv-4.sta");
  EXPECT_FALSE(write_state_file(state_slot_path((dir.string() + "/").c_str(), "drv", 4).c_str(), "drv", {}, out, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(read_state_file((dir / "missing.sta").string().c_str(), "drv", out, why));
}

// The field stream: little-endian at each field's width, and a read past the end fails without
// touching the field.
TEST(StateStream, FieldsRoundTripAndShortReadsFail) {
  std::vector<uint8_t> bytes;
  state_out out{bytes};
  uint8_t a = 0x12;
  uint16_t b = 0x3456;
  int32_t c = -2;
  bool d = true;
  uint64_t e = 0x0102030405060708ull;
  int16_t f[3] = {1, -1, 300};
  out(a), out(b), out(c), out(d), out(e), out(f);
  // The fields are packed without padding, so b starts at byte 1, c at 3 and e at 8, which the
  // checks below rely on.
  ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 1 + 8 + 6);
  EXPECT_EQ(bytes[1], 0x56);
  EXPECT_EQ(bytes[3], 0xFE);
  EXPECT_EQ(bytes[8], 0x08);
  state_in in{bytes.data(), bytes.size()};
  uint8_t a2 = 0;
  uint16_t b2 = 0;
  int32_t c2 = 0;
  bool d2 = false;
  uint64_t e2 = 0;
  int16_t f2[3] = {};
  in(a2), in(b2), in(c2), in(d2), in(e2), in(f2);
  EXPECT_TRUE(in.complete());
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(c2, c);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(e2, e);
  EXPECT_EQ(f2[2], 300);
  state_in short_in{bytes.data(), bytes.size() - 1};
  in = short_in;
  // These fields use 16 of the 21 bytes, which leaves 5 for an array that needs 6: its last
  // element is the one that cannot be read and must keep its 7.
  in(a2), in(b2), in(c2), in(d2), in(e2);
  int16_t g[3] = {7, 7, 7};
  in(g);
  EXPECT_TRUE(in.failed);
  EXPECT_FALSE(in.complete());
  EXPECT_EQ(g[2], 7);
  state_in longer{bytes.data(), bytes.size()};
  // Reading too little is no failure by itself, but complete() also demands that nothing is left.
  longer(a2);
  EXPECT_FALSE(longer.complete());  // bytes left over
}

}  // namespace
