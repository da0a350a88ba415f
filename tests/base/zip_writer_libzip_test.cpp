/*
 * Builds archives with zip_build, writes them to a scratch folder and reads them back through
 * libzip, so that an independent reader judges the format. One test compares names, sizes and
 * contents; the other compares the system and mode recorded for members with and without
 * permissions. In both, zip_open with ZIP_CHECKCONS must succeed before anything else is read.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "base/zip_writer.h"
#include "zip_test_util.h"

namespace {

namespace fs = std::filesystem;

// libzip, checking the archive's consistency, reads back every member the writer put in.
TEST(ZipWriter, LibzipReadsTheMembersBack) {
  const std::vector<zip_write_member> members = {
      {"a.bin", pattern_bytes(5000, 4)}, {"zeros.bin", bytes(20000, 0)}, {"empty.bin", {}}, {"dir/tiny", {42}}};
  bytes archive;
  std::string error;
  ASSERT_TRUE(zip_build(members, archive, error)) << error;
  const fs::path path = fs::path(fresh_dir("writer")) / "written.zip";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), long(archive.size()));
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  ASSERT_NE(z, nullptr) << "libzip error " << code;
  ASSERT_EQ(zip_get_num_entries(z, 0), zip_int64_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_STREQ(zip_get_name(z, i, 0), members[i].name.c_str());
    zip_file_t* f = zip_fopen_index(z, i, 0);
    ASSERT_NE(f, nullptr);
    // One byte more than expected, so a member that came out too long would give a larger count;
    // it also keeps the buffer non-empty for the empty member.
    bytes out(members[i].data.size() + 1);
    const zip_int64_t n = zip_fread(f, out.data(), out.size());
    zip_fclose(f);
    ASSERT_EQ(n, zip_int64_t(members[i].data.size()));
    out.resize(size_t(n));
    EXPECT_TRUE(out == members[i].data);
  }
  // Closes the archive without writing anything back.
  zip_discard(z);
}

// A member with permissions says so as a Unix member (libzip reads system and mode back); one
// without stays an MS-DOS member with no attributes, as every archive written before.
TEST(ZipWriter, UnixPermissionsWhenGiven) {
  std::vector<zip_write_member> members = {{"run/me", pattern_bytes(300, 1)}, {"read.me", {1, 2}}, {"plain", {3}}};
  members[0].unix_mode = 0755;
  members[1].unix_mode = 0644;
  bytes archive;
  std::string error;
  ASSERT_TRUE(zip_build(members, archive, error)) << error;
  const fs::path path = fs::path(fresh_dir("writer_modes")) / "modes.zip";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), long(archive.size()));
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  ASSERT_NE(z, nullptr) << "libzip error " << code;
  struct row {
    zip_uint8_t system;
    zip_uint32_t attributes;
  };
  // The upper 16 bits hold the Unix mode with the regular-file bit: 0100755 is 0x81ED, so the
  // first value is 0x81ED0000.
  const row expected[] = {{ZIP_OPSYS_UNIX, (0100000u | 0755) << 16}, {ZIP_OPSYS_UNIX, (0100000u | 0644) << 16},
                          {ZIP_OPSYS_DOS, 0}};
  for (zip_uint64_t i = 0; i < 3; ++i) {
    // Neither start value occurs among the expected ones, so a call that left them unset would be
    // noticed.
    zip_uint8_t system = 0xFF;
    zip_uint32_t attributes = 1;
    ASSERT_EQ(zip_file_get_external_attributes(z, i, 0, &system, &attributes), 0);
    EXPECT_EQ(system, expected[i].system) << i;
    EXPECT_EQ(attributes, expected[i].attributes) << i;
  }
  zip_discard(z);
}

}  // namespace
