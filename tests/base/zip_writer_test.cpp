#include "base/zip_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/zip_reader.h"
#include "zip_test_util.h"

namespace {

const std::vector<zip_write_member> sample = {
    {"a.bin", pattern_bytes(5000, 4)}, {"zeros.bin", bytes(20000, 0)}, {"empty.bin", {}}, {"dir/tiny", {42}}};

// The same members always give the same bytes; the reader gets every member back, deflated
// where that is smaller, stored where it is not.
TEST(ZipWriter, TheReaderGetsTheMembersBack) {
  const std::vector<zip_write_member>& members = sample;
  bytes archive;
  std::string error;
  ASSERT_TRUE(zip_build(members, archive, error)) << error;
  bytes again;
  ASSERT_TRUE(zip_build(members, again, error)) << error;
  EXPECT_TRUE(archive == again);

  zip_archive ours;
  ASSERT_TRUE(zip_open_memory(archive.data(), archive.size(), ours, error)) << error;
  ASSERT_EQ(ours.entries.size(), members.size());
  const int methods[] = {8, 8, 0, 0};  // a.bin and the zeros deflated; nothing and one byte stored
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(ours.entries[i].name, members[i].name);
    EXPECT_EQ(ours.entries[i].method, methods[i]);
    bytes out;
    ASSERT_TRUE(zip_extract(ours, i, 1u << 20, out, error)) << error;
    EXPECT_TRUE(out == members[i].data);
  }
  EXPECT_LT(ours.entries[0].compressed_size, 5000u);
  EXPECT_EQ(ours.entries[3].compressed_size, 1u);
}

}  // namespace
