/*
 * Checks the small file, path and clock helpers against the real system: replacing and syncing
 * files, the error reported for a failed creation, which paths count as full, local time and the
 * program's own path. Where systems differ, the expected values are chosen by platform.
 */
#include "base/os_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_util.h"

namespace {

TEST(ReplaceFile, OverAnExistingFileAndRefusals) {
  const auto dir = fresh_dir(test_name());
  write_file(dir / "new", "fresh bytes");
  write_file(dir / "old", "stale");
  ASSERT_TRUE(replace_file((dir / "new").generic_string().c_str(), (dir / "old").generic_string().c_str()));
  EXPECT_EQ(read_file(dir / "old"), "fresh bytes");
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));

  // Cleared first, so the ENOENT below must come from this call. A failed replacement also leaves
  // the target's content alone.
  errno = 0;
  EXPECT_FALSE(replace_file((dir / "absent").generic_string().c_str(), (dir / "old").generic_string().c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(read_file(dir / "old"), "fresh bytes");
}

TEST(SyncFile, WrittenBytesReachTheFile) {
  const auto dir = fresh_dir(test_name());
  const std::string path = (dir / "f").generic_string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite("abc", 1, 3, f), 3u);
  // Flush, sync, close: the same order in which write_state_file uses sync_file.
  ASSERT_EQ(std::fflush(f), 0);
  EXPECT_TRUE(sync_file(f));
  std::fclose(f);
  EXPECT_EQ(read_file(dir / "f"), "abc");
}

TEST(CreationError, AFolderInTheWayReadsAsAFolder) {
  const auto dir = fresh_dir(test_name());
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(creation_error((dir / "folder").generic_string().c_str(), EISDIR), EISDIR);
  EXPECT_EQ(creation_error((dir / "missing").generic_string().c_str(), ENOENT), ENOENT);
  // A new file refused where a folder stands gives the same error on every system.
  write_file(dir / "new", "x");
  errno = 0;
  EXPECT_FALSE(replace_file((dir / "new").generic_string().c_str(), (dir / "folder").generic_string().c_str()));
  EXPECT_EQ(errno, EISDIR);
}

// "C:corvane.ini" names a drive but no root, so it depends on that drive's current folder and is
// not full. Outside Windows a drive path is just a relative name.
TEST(FullPath, RootedPathsOnly) {
  const struct {
    const char* path;
    bool full;
  } cases[] = {
      {"/home/a/corvane.ini", true},
      {"corvane.ini", false},
      {"./corvane.ini", false},
      {"", false},
      {nullptr, false},
      {"C", false},
#ifdef _WIN32
      {"C:/games/corvane.ini", true},
      {"z:\\corvane.ini", true},
      {"\\\\server\\share\\x.ini", true},
      {"C:corvane.ini", false},
#else
      {"C:/games/corvane.ini", false},
      {"\\\\server\\share", false},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(is_full_path(c.path), c.full) << (c.path ? c.path : "(null)");
}

TEST(LocalTime, MatchesTheClockLibrary) {
  // This is 05:07:09 UTC on 1 January 1971, so zones far enough west are still in 1970.
  const std::time_t t = 86400 * 365 + 3600 * 5 + 60 * 7 + 9;
  const std::tm local = local_time(t);
  // The offset from UTC is whole minutes, so the seconds stay; the year is 1970 or 1971.
  EXPECT_EQ(local.tm_sec, 9);
  EXPECT_GE(local.tm_year, 70);
  EXPECT_LE(local.tm_year, 71);
  // mktime reads its input as local time, so getting t back checks the hour and date in whatever
  // zone the test runs.
  EXPECT_EQ(std::mktime(const_cast<std::tm*>(&local)), t);
}

TEST(RunningExePath, NamesThisTestProgramWithForwardSlashes) {
  char buffer[1024];
  const std::size_t n = running_exe_path(buffer, sizeof buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::strlen(buffer), n);
  const std::string path(buffer, n);
  EXPECT_EQ(path.find('\\'), std::string::npos);
  // Tied to the name of the test program: renaming it means changing this text.
  EXPECT_NE(path.find("base_tests"), std::string::npos) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  // Too small a buffer gives 0 rather than a cut path.
  EXPECT_EQ(running_exe_path(buffer, 4), 0u);
}

}  // namespace
