// The executable swap on Windows: over a running executable, rolled back when the new file cannot
// take its place, refused cleanly when something beside the executable stands in the way.
#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

#include "child_fixture.h"
#include "launcher/menu/run_game.h"
#include "launcher/update/install.h"

using namespace child_test;

namespace {

// A running executable, a stale read-only ".old", a read-only executable, a locked executable...
class InstallWin32 : public ChildRun {
 protected:
  void SetUp() override {
    ChildRun::SetUp();
    path = exe.string();
    old_bytes = read_file(exe);
    ASSERT_FALSE(old_bytes.empty());
  }
  // Read-only leftovers of a failed case would keep the next run from clearing the folder.
  void TearDown() override {
    for (const std::string& f : {path, path + ".new", path + ".old"})
      if (fs::is_regular_file(f)) set_read_only(f, false);
    ChildRun::TearDown();
  }
  bool only_executable_left() {
    return read_file(exe) == old_bytes && !fs::exists(path + ".new") && !fs::exists(path + ".old");
  }
  void set_read_only(const std::string& file, bool on) {
    const DWORD a = GetFileAttributesA(file.c_str());
    SetFileAttributesA(file.c_str(),
                       on ? a | FILE_ATTRIBUTE_READONLY : a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  std::string path, old_bytes;
  const std::string new_bytes = std::string(200000, 'N') + "new version";
};

int refuse_new_file(const char* from, const char* to) {
  const std::string source = from;
  if (source.size() > 4 && source.compare(source.size() - 4, 4, ".new") == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}

}  // namespace

TEST_F(InstallWin32, TheRunningExecutableMovesAsideForTheNewOne) {
  ASSERT_EQ(run_game(path.c_str(), {"--sleep", "2000"}, 0), 0);
  for (int i = 0; i < 500 && !report().exists; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(report().exists);  // it runs from the file now
  ASSERT_FALSE(fs::exists(done_path()));
  EXPECT_FALSE(DeleteFileA(path.c_str()));  // in use: it cannot be deleted, only renamed

  ASSERT_TRUE(install_executable(path.c_str(), new_bytes)) << log_text();
  EXPECT_EQ(read_file(exe), new_bytes);
  EXPECT_EQ(read_file(path + ".old"), old_bytes);
  EXPECT_FALSE(fs::exists(path + ".new"));

  // The next start deletes the previous executable, waiting for it to end if it still runs.
  remove_old_executable(path.c_str());
  EXPECT_FALSE(fs::exists(path + ".old")) << log_text();
  EXPECT_TRUE(fs::exists(done_path()));
}

TEST_F(InstallWin32, AFailedSwapPutsTheOldExecutableBack) {
  EXPECT_FALSE(install_executable(path.c_str(), new_bytes, refuse_new_file));
  EXPECT_TRUE(only_executable_left());
  EXPECT_NE(log_text().find("restoring the previous executable"), std::string::npos) << log_text();
}

TEST_F(InstallWin32, ObstaclesBesideTheExecutableLeaveItAlone) {
  struct row {
    const char* what;
    std::function<HANDLE()> set_up;  // returns a handle to close afterwards, or nullptr
    std::string log_part;
  };
  const row rows[] = {
      {"executable open without sharing its deletion",
       [&] { return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr); },
       "cannot move " + path + " to " + path + ".old"},
      {"folder in place of the new file",
       [&]() -> HANDLE {
         fs::create_directories(fs::path(path + ".new") / "inside");
         return nullptr;
       },
       "cannot delete " + path + ".new"},
      {"folder in place of the old file",
       [&]() -> HANDLE {
         fs::create_directories(fs::path(path + ".old") / "inside");
         return nullptr;
       },
       "cannot move " + path + " to " + path + ".old"},
  };
  for (const row& r : rows) {
    const HANDLE h = r.set_up();
    EXPECT_FALSE(install_executable(path.c_str(), new_bytes)) << r.what;
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    EXPECT_EQ(read_file(exe), old_bytes) << r.what;
    EXPECT_NE(log_text().find(r.log_part), std::string::npos) << r.what << "\n" << log_text();
    EXPECT_FALSE(fs::is_regular_file(path + ".new")) << r.what;
    EXPECT_FALSE(fs::is_regular_file(path + ".old")) << r.what;
    fs::remove_all(path + ".new");
    fs::remove_all(path + ".old");
  }
}

TEST_F(InstallWin32, ReadOnlyFilesDoNotBlockTheNextUpdate) {
  // A read-only executable moves aside read-only; the next update and the next start delete it.
  write_file(path + ".old", "stale");
  set_read_only(path + ".old", true);
  set_read_only(path, true);
  ASSERT_TRUE(install_executable(path.c_str(), new_bytes)) << log_text();
  EXPECT_EQ(read_file(exe), new_bytes);
  EXPECT_EQ(read_file(path + ".old"), old_bytes);
  EXPECT_NE(GetFileAttributesA((path + ".old").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  remove_old_executable(path.c_str());
  EXPECT_FALSE(fs::exists(path + ".old")) << log_text();
  EXPECT_EQ(log_text().find("cannot"), std::string::npos) << log_text();
}

TEST_F(InstallWin32, NoExecutableNoInstall) {
  const std::string missing = (dir / "game folder" / "missing.exe").string();
  EXPECT_FALSE(install_executable(missing.c_str(), new_bytes));
  EXPECT_FALSE(install_executable(exe.parent_path().string().c_str(), new_bytes));
  EXPECT_FALSE(fs::exists(missing + ".new"));
  EXPECT_NE(log_text().find("cannot read " + missing), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("is not a regular file"), std::string::npos) << log_text();
  EXPECT_TRUE(only_executable_left());
}
