// Snapshot names: the first free number in <folder>snap/, the folder made when missing.
#include "shell/snap_names.h"

#include "base/log.h"
#include "support/test_util.h"

namespace {

TEST(SnapshotNames, FirstFreeNumberInTheSnapFolder) {
  const auto dir = fresh_dir(test_name());
  const std::string folder = dir.generic_string() + "/";
  char path[300];
  ASSERT_TRUE(next_snapshot_path(folder.c_str(), "corvane", path, sizeof path));
  EXPECT_EQ(std::string(path), dir.generic_string() + "/snap/corvane0001.png");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "snap"));
  struct row {
    const char* taken;  // a file put into snap/ before the next call
    const char* base;
    const char* next;
  } rows[] = {
      {"corvane0001.png", "corvane", "corvane0002.png"},
      {"corvane0003.png", "corvane", "corvane0002.png"},  // a gap is filled first
      {"corvane0002.png", "corvane", "corvane0004.png"},
      {nullptr, "drv", "drv0001.png"},  // each game counts its own
  };
  for (const row& r : rows) {
    if (r.taken) write_file(dir / "snap" / r.taken, "x");
    ASSERT_TRUE(next_snapshot_path(folder.c_str(), r.base, path, sizeof path)) << r.next;
    EXPECT_EQ(std::string(path), (dir / "snap" / r.next).generic_string());
  }
}

TEST(SnapshotNames, FailuresAreLogged) {
  const auto dir = fresh_dir(test_name());
  ASSERT_EQ(log_open((dir / "test.log").generic_string().c_str()), 0);
  char path[300];
  // A file where the folder should be.
  const auto blocked = dir / "blocked";
  std::filesystem::create_directories(blocked);
  write_file(blocked / "snap", "not a folder");
  EXPECT_FALSE(next_snapshot_path((blocked.generic_string() + "/").c_str(), "corvane", path, sizeof path));
  // A path that does not fit.
  char tiny[8];
  EXPECT_FALSE(next_snapshot_path((dir.generic_string() + "/").c_str(), "corvane", tiny, sizeof tiny));
  log_close();
  const std::string log = read_file(dir / "test.log");
  EXPECT_NE(log.find("[ERROR] snap_names.cpp:"), std::string::npos) << log;
  EXPECT_NE(log.find("snapshot: cannot create the folder " + (blocked / "snap").generic_string()), std::string::npos)
      << log;
  EXPECT_NE(log.find("snapshot: the path in " + (dir / "snap").generic_string() + " is too long"), std::string::npos)
      << log;
}

}  // namespace
