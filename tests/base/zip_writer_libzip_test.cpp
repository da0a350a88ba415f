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
    bytes out(members[i].data.size() + 1);
    const zip_int64_t n = zip_fread(f, out.data(), out.size());
    zip_fclose(f);
    ASSERT_EQ(n, zip_int64_t(members[i].data.size()));
    out.resize(size_t(n));
    EXPECT_TRUE(out == members[i].data);
  }
  zip_discard(z);
}

}  // namespace
