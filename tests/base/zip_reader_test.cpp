/*
 * Opens zip archives from memory and from files, extracts their members, and checks both the
 * results and the wording of refusals. Intact archives from test_archive go through expect_sample,
 * which rebuilds the sample members to compare with. Damaged ones start as a good archive that is
 * copied for each case and altered at a field found by central_of, local_of or end_record_of. The
 * cases separate refusals at open, which spoil the whole archive, from refusals at extraction,
 * which leave the other member readable. The ZIP64 cases insert a record and locator or build a
 * misleading member name with zip_build.
 */
#include "base/zip_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/zip_writer.h"
#include "zip_test_util.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Covers stored and deflated data, a name with folders, and empty members of both kinds. The
// contents depend on nothing but fixed seeds and loops, so expect_sample can call this again and
// get the same bytes that went into the archive.
std::vector<test_member> sample_members() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a deflated member\n";
  return {{"stored.bin", pattern_bytes(3000, 1), true},
          {"Folder/Sub/deflated.txt", bytes(text.begin(), text.end()), false},
          {"empty.bin", {}, false},
          {"empty-stored.bin", {}, true},
          {"binary.rom", pattern_bytes(20000, 2), false}};
}

// Every member of the archive is listed in order with its size and CRC and extracts to its bytes.
void expect_sample(const zip_archive& z) {
  const std::vector<test_member> members = sample_members();
  ASSERT_EQ(z.entries.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    const zip_entry& e = z.entries[i];
    EXPECT_EQ(e.name, members[i].name);
    EXPECT_EQ(e.size, members[i].data.size());
    EXPECT_EQ(e.crc, zip_crc32(members[i].data.data(), members[i].data.size()));
    EXPECT_EQ(e.method, members[i].stored ? 0 : 8);
    // Starts with leftover bytes, so an extraction that appended to the buffer instead of
    // replacing it would fail the comparison, even for the empty members.
    bytes out = {1, 2, 3};
    std::string error;
    // The limit equals the member's size, which must be accepted: a limit of 3000 lets 3000 bytes
    // through, and 0 suffices for an empty member.
    ASSERT_TRUE(zip_extract(z, i, members[i].data.size(), out, error)) << error;
    EXPECT_EQ(out, members[i].data);
  }
}

TEST(ZipReader, ReadsAnArchiveFromMemoryAndFromAFile) {
  const bytes archive = test_archive(sample_members(), "a comment at the end of the archive");
  zip_archive z;
  std::string error;
  ASSERT_TRUE(zip_open_memory(archive.data(), archive.size(), z, error)) << error;
  expect_sample(z);

  const fs::path path = fs::path(fresh_dir("from_file")) / "sample.zip";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before zip_open_file reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), long(archive.size()));
  zip_archive f;
  ASSERT_EQ(zip_open_file(path.string(), f, error), zip_open_status::opened) << error;
  expect_sample(f);
  const zip_archive copy = f;  // an archive read from a file owns its bytes
  // Resetting the source drops its buffer, so a copy that still pointed into it would fail the
  // checks below.
  f = zip_archive{};
  expect_sample(copy);
}

TEST(ZipReader, CrcOfKnownText) {
  const std::string text = "123456789";
  EXPECT_EQ(zip_crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

TEST(ZipReader, FilesThatAreNoArchive) {
  const fs::path dir = fresh_dir("no_archive");
  zip_archive z;
  std::string error;
  EXPECT_EQ(zip_open_file((dir / "absent.zip").string(), z, error), zip_open_status::absent);
  EXPECT_EQ(error, "No such file");
  // A missing parent folder counts as an absent file too, whereas a file or folder that exists but
  // cannot be read as an archive gives failed.
  EXPECT_EQ(zip_open_file((dir / "no_folder" / "x.zip").string(), z, error), zip_open_status::absent);
  std::ofstream(dir / "text.zip") << "just some text\n";
  EXPECT_EQ(zip_open_file((dir / "text.zip").string(), z, error), zip_open_status::failed);
  EXPECT_EQ(error, "Not a zip archive");
  std::ofstream(dir / "empty.zip") << "";
  EXPECT_EQ(zip_open_file((dir / "empty.zip").string(), z, error), zip_open_status::failed);
  EXPECT_EQ(error, "Not a zip archive");
  fs::create_directory(dir / "folder.zip");
  EXPECT_EQ(zip_open_file((dir / "folder.zip").string(), z, error), zip_open_status::failed);
  EXPECT_EQ(error, "Is a directory");
}

// The fields of a ZIP64 end record and its locator put before an archive's end record: gap
// bytes starting with the record's signature (a whole record is 56), then the locator with its
// disk fields and the record's offset (where the gap starts, plus shift).
struct zip64_tail {
  size_t gap = 56;
  bool signature = true;
  uint32_t disk = 0, disks = 1;
  int64_t shift = 0;
};
// Needs a gap of at least 4 bytes, since the signature is copied over its start. With the
// defaults, 56 + 20 = 76 bytes go in front of the end record, which moves up by 76 with its own
// fields unchanged; the central directory lies before the insertion, so its recorded offset still
// holds.
void insert_zip64_tail(bytes& z, const zip64_tail& t) {
  const size_t end = end_record_of(z);
  bytes tail(t.gap, 0);
  const uint8_t signature[4] = {0x50, 0x4b, 0x06, uint8_t(t.signature ? 0x06 : 0x08)};
  std::copy(signature, signature + 4, tail.begin());
  // Unsigned conversion keeps the low 64 bits, so a shift of -end - 1 gives -1, stored as
  // 0xFFFFFFFFFFFFFFFF.
  const uint64_t offset = uint64_t(int64_t(end) + t.shift);
  const bytes locator = {0x50, 0x4b, 0x06, 0x07};
  tail.insert(tail.end(), locator.begin(), locator.end());
  for (int i = 0; i < 4; ++i) tail.push_back(uint8_t(t.disk >> (8 * i)));
  for (int i = 0; i < 8; ++i) tail.push_back(uint8_t(offset >> (8 * i)));
  for (int i = 0; i < 4; ++i) tail.push_back(uint8_t(t.disks >> (8 * i)));
  z.insert(z.begin() + long(end), tail.begin(), tail.end());
}

// One archive of two members, each case changes it in place; the archive is then refused at open
// or the member named by the case at extraction, with a message that says why.
TEST(ZipReader, DamagedOrUnsupportedArchivesAreRefusedSayingWhy) {
  const bytes zeros(4u << 20, 0);  // four MiB of zeros deflate to a few KiB
  const std::vector<test_member> members = {{"rom.bin", pattern_bytes(6000, 3), true}, {"zeros.bin", zeros, false}};
  const bytes good = test_archive(members);
  // Lies between the members' sizes: the 6000 bytes of rom.bin pass it and reach the check under
  // test, while the 4194304 of zeros.bin do not. Rows that need zeros.bin to get past the limit
  // use 8 MiB instead.
  const size_t limit = 64 * 1024;
  struct row {
    const char* what;
    std::function<void(bytes&)> change;
    const char* open_error;  // nullptr: the archive opens
    const char* member;
    size_t member_limit;
    const char* extract_error;
  };
  // Offsets count from the start of a record. In a central entry, 8 holds the flags, 10 the
  // method, 16 the CRC, 20 the compressed size, 24 the size, 28 the name length and 42 the local
  // header's offset; in the end record, 4 is the disk, 8 and 10 the entry counts, 16 the
  // directory's offset and 20 the comment length. The first row skips the 30 fixed bytes of the
  // local header and the 7 of the name to reach byte 4000 of the data.
  const row rows[] = {
      {"damaged stored data", [](bytes& z) { z[local_of(z, "rom.bin") + 30 + 7 + 4000] ^= 0x10; }, nullptr, "rom.bin",
       limit, "'rom.bin' is damaged: its data has CRC "},
      {"CRC in the directory changed", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 16, 0x12345678); },
       nullptr, "rom.bin", limit, ", its entry says 12345678"},
      {"entry claiming a huge size", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 24, 300u << 20); }, nullptr,
       "rom.bin", limit, "'rom.bin' claims 314572800 bytes, more than the limit of 65536"},
      {"a deflate bomb claiming a small size", [](bytes& z) { put32_at(z, central_of(z, "zeros.bin") + 24, 1000); },
       nullptr, "zeros.bin", limit, "'zeros.bin' inflates to more than the limit of 65536 bytes"},
      {"a deflate bomb claiming its true size", [](bytes&) {}, nullptr, "zeros.bin", limit,
       "'zeros.bin' claims 4194304 bytes, more than the limit of 65536"},
      {"inflating to less than its entry says", [](bytes& z) { put32_at(z, central_of(z, "zeros.bin") + 24, 5000000); },
       nullptr, "zeros.bin", 8u << 20, "'zeros.bin' is damaged: it inflates to 4194304 bytes, its entry says 5000000"},
      {"compressed data cut short",
       [](bytes& z) {
         const size_t c = central_of(z, "zeros.bin");
         // Only the directory's figure is halved; the data stays whole in the file, so inflating
         // runs out of input because the reader stops at the stated length.
         put32_at(z, c + 20, get32_at(z, c + 20) / 2);
       },
       nullptr, "zeros.bin", 8u << 20, "'zeros.bin' is damaged: its compressed data ends early"},
      {"stored sizes that differ", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 20, 3000); }, nullptr,
       "rom.bin", limit, "'rom.bin' is damaged: stored with 3000 bytes, its entry says 6000"},
      {"member data running past the members", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 20, 6000000); },
       nullptr, "rom.bin", limit, "'rom.bin' is damaged: its data runs past the end of the members"},
      {"local header offset past the members", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 42, 0x7FFFFFF0); },
       nullptr, "rom.bin", limit, "'rom.bin' is damaged: its local header is missing"},
      {"encrypted member", [](bytes& z) { z[central_of(z, "rom.bin") + 8] |= 1; }, nullptr, "rom.bin", limit,
       "'rom.bin' is encrypted, which is not supported"},
      {"ZIP64 member", [](bytes& z) { put32_at(z, central_of(z, "rom.bin") + 24, 0xFFFFFFFF); }, nullptr, "rom.bin",
       limit, "'rom.bin' is a ZIP64 member, which is not supported"},
      {"unknown method", [](bytes& z) { put16_at(z, central_of(z, "rom.bin") + 10, 12); }, nullptr, "rom.bin", limit,
       "'rom.bin' uses compression method 12, which is not supported"},
      {"ZIP64 end record", [](bytes& z) { put16_at(z, end_record_of(z) + 10, 0xFFFF); },
       "ZIP64 archives are not supported", nullptr, 0, nullptr},
      {"ZIP64 locator before the end record", [](bytes& z) { insert_zip64_tail(z, {}); },
       "ZIP64 archives are not supported", nullptr, 0, nullptr},
      {"split archive", [](bytes& z) { put16_at(z, end_record_of(z) + 4, 1); },
       "archives split over several disks are not supported", nullptr, 0, nullptr},
      {"directory past the end record", [](bytes& z) { put32_at(z, end_record_of(z) + 16, uint32_t(z.size())); },
       "the central directory lies outside the archive", nullptr, 0, nullptr},
      {"damaged directory entry", [](bytes& z) { z[central_of(z, "zeros.bin")] = 'X'; },
       "central directory entry 2 is damaged", nullptr, 0, nullptr},
      {"entry count larger than the directory",
       [](bytes& z) { put16_at(z, end_record_of(z) + 8, 3), put16_at(z, end_record_of(z) + 10, 3); },
       "central directory entry 3 is damaged", nullptr, 0, nullptr},
      {"name running past the directory", [](bytes& z) { put16_at(z, central_of(z, "zeros.bin") + 28, 500); },
       "central directory entry 2 runs past the central directory", nullptr, 0, nullptr},
      {"end record comment longer than the file", [](bytes& z) { put16_at(z, end_record_of(z) + 20, 5); },
       "Not a zip archive", nullptr, 0, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    bytes archive = good;
    r.change(archive);
    zip_archive z;
    std::string error;
    const bool opened = zip_open_memory(archive.data(), archive.size(), z, error);
    if (r.open_error) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(error, r.open_error);
      // A refused open leaves no entries behind, not even those that stand before the damaged one.
      EXPECT_TRUE(z.entries.empty());
      continue;
    }
    ASSERT_TRUE(opened) << error;
    size_t index = z.entries.size();
    for (size_t i = 0; i < z.entries.size(); ++i) {
      if (z.entries[i].name == r.member) index = i;
    }
    ASSERT_LT(index, z.entries.size());
    bytes out;
    EXPECT_FALSE(zip_extract(z, index, r.member_limit, out, error));
    // Compared by part, because the full text can hold figures the row does not spell out, such as
    // the CRC computed from the damaged data.
    EXPECT_TRUE(contains(error, r.extract_error)) << error;
    EXPECT_TRUE(out.empty());
    // The other member is untouched by the change and still extracts.
    EXPECT_TRUE(zip_extract(z, 1 - index, 8u << 20, out, error)) << error;
  }
}

// The four bytes before an end record's locator place may read as a ZIP64 locator's signature
// by chance, as the end of the last member's name: only a locator whose fields hold (the ZIP64
// end record on disk 0 of at most one, its signature where the locator says, wholly before the
// locator) makes the archive ZIP64.
TEST(ZipReader, OnlyAWholeZip64LocatorMakesAnArchiveZip64) {
  const std::vector<zip_write_member> first = {{"a.bin", pattern_bytes(3000, 5)}};
  // Written by our own writer: a last member whose name ends in a locator's signature and
  // sixteen more bytes, which are its fields.
  auto written = [&first](const std::string& last_name) {
    std::vector<zip_write_member> members = first;
    members.push_back({last_name, pattern_bytes(100, 6)});
    bytes z;
    std::string error;
    EXPECT_TRUE(zip_build(members, z, error)) << error;
    return z;
  };
  const std::string signature("PK\x06\x07", 4);
  // Lengths are given explicitly, because a literal with zero bytes would otherwise end at the
  // first of them.
  const std::string zero4(4, '\0'), zero8(8, '\0'), one4("\x01\0\0\0", 4);
  const bytes plain = written("b.bin");
  // In the first name, the text 0123 is read as a disk number other than 0. In the second the disk
  // fields hold, disk 0 of 1, but offset 0 leads to the first local header, which has another
  // signature.
  const struct {
    const char* what;
    bytes archive;
    bool zip64;
  } cases[] = {
      {"a name ending in the signature and text", written("notes/" + signature + "0123456789abcdef"), false},
      {"a name whose locator points at a local header", written("notes/" + signature + zero4 + zero8 + one4), false},
      {"a whole locator and record",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {});
         return z;
       }(),
       true},
      {"no disks counted",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.disks = 0});
         return z;
       }(),
       true},
      {"two disks",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.disks = 2});
         return z;
       }(),
       false},
      {"the record on disk 1",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.disk = 1});
         return z;
       }(),
       false},
      {"no record signature",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.signature = false});
         return z;
       }(),
       false},
      {"the offset one byte past the record",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.shift = 1});
         return z;
       }(),
       false},
      {"a record running into the locator",
       [&] {
         bytes z = plain;
         // A record at the gap's start would need 56 bytes and so end one byte inside the locator,
         // though its signature matches.
         insert_zip64_tail(z, {.gap = 55});
         return z;
       }(),
       false},
      {"an offset past the file",
       [&] {
         bytes z = plain;
         insert_zip64_tail(z, {.shift = int64_t(1) << 40});
         return z;
       }(),
       false},
      {"an offset that wraps",
       [&] {
         bytes z = plain;
         // The offset becomes the largest 64-bit value; adding the record's 56 bytes to it wraps
         // to 55, so a bounds check on the sum alone would let it pass. The end record of plain is
         // also that of z here, as nothing has been inserted yet.
         insert_zip64_tail(z, {.shift = -int64_t(end_record_of(plain)) - 1});
         return z;
       }(),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zip_archive z;
    std::string error;
    const bool opened = zip_open_memory(c.archive.data(), c.archive.size(), z, error);
    if (c.zip64) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(error, "ZIP64 archives are not supported");
      continue;
    }
    ASSERT_TRUE(opened) << error;
    ASSERT_EQ(z.entries.size(), 2u);
    bytes out;
    ASSERT_TRUE(zip_extract(z, 0, 1u << 20, out, error)) << error;
    EXPECT_EQ(out, first[0].data);
    ASSERT_TRUE(zip_extract(z, 1, 1u << 20, out, error)) << error;
    EXPECT_EQ(out, pattern_bytes(100, 6));
  }
  // Where the name's bytes stand: the twenty before the end record.
  const bytes named = cases[0].archive;
  const size_t end = end_record_of(named);
  // Guards the premise of the name cases: the signature must stand exactly where a locator would
  // start, 20 bytes before the end record, or those cases would pass without testing anything.
  EXPECT_EQ(std::string(named.begin() + long(end) - 20, named.begin() + long(end) - 16), signature);
}

TEST(ZipReader, NamesUpToTheBound) {
  // A name of exactly zip_max_name_bytes is accepted, and one byte more refuses the whole archive
  // at open; the message fixes that bound at 4096.
  const std::string longest(zip_max_name_bytes, 'n');
  zip_archive z;
  std::string error;
  const bytes fits = test_archive({{longest, {1, 2, 3}, true}});
  ASSERT_TRUE(zip_open_memory(fits.data(), fits.size(), z, error)) << error;
  EXPECT_EQ(z.entries.at(0).name, longest);
  const bytes too_long = test_archive({{longest + "x", {1, 2, 3}, true}});
  EXPECT_FALSE(zip_open_memory(too_long.data(), too_long.size(), z, error));
  EXPECT_EQ(error, "central directory entry 1 has a name longer than 4096 bytes");
}

}  // namespace
