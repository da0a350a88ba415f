/*
 * Checks the log by writing lines, closing it and reading the file back: the line format, the
 * level filter, the length limit, and that lines from several threads stay whole. The open file
 * and the minimum level belong to the whole program, so the fixture sets both before each test. A
 * test closes the log before it reads the file.
 */
#include "base/log.h"

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_util.h"

namespace {

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fresh_dir(test_name()) / "test.log";
    ASSERT_EQ(log_open(path.generic_string().c_str()), 0);
    // Set for each test because LevelsAndLongMessages leaves the minimum at LOG_ERROR.
    log_set_min_level(LOG_INFO);
  }
  // Often a second close, since the tests close the log themselves; LogClosed covers closing with
  // nothing open.
  void TearDown() override { log_close(); }
  std::filesystem::path path;
};

// Folders are cut from the source path at either kind of slash, level names are padded to five
// characters, and a null file or function shows as "?".
TEST_F(Log, LineFormat) {
  plat_log(LOG_WARN, "C:\\src\\platform\\plat_win.c", 42, "plat_init", "value %d", 7);
  plat_log(LOG_INFO, "/home/x/ini.cpp", 9, "set_config_file", "a");
  plat_log(LOG_ERROR, "plain.c", 1, nullptr, "b");
  plat_log(LOG_INFO, nullptr, 2, "f", "c");
  log_close();
  const std::string text = read_file(path);
  const std::regex expected(
      R"(\[\d\d:\d\d:\d\d\.\d{3}\] \[WARN \] plat_win\.c:42 plat_init: value 7
\[\d\d:\d\d:\d\d\.\d{3}\] \[INFO \] ini\.cpp:9 set_config_file: a
\[\d\d:\d\d:\d\d\.\d{3}\] \[ERROR\] plain\.c:1 \?: b
\[\d\d:\d\d:\d\d\.\d{3}\] \[INFO \] \?:2 f: c
)");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(Log, LevelsAndLongMessages) {
  plat_log(LOG_DEBUG, "a.c", 1, "f", "dropped");
  plat_log(4, "a.c", 1, "f", "dropped too");
  log_set_min_level(LOG_ERROR);
  plat_log(LOG_WARN, "a.c", 1, "f", "dropped as well");
  plat_log(LOG_ERROR, "a.c", 1, "f", "%s", std::string(2000, 'x').c_str());
  log_close();
  const std::string text = read_file(path);
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  const auto colon = text.find("f: ");
  ASSERT_NE(colon, std::string::npos);
  // The 3 skips "f: ", so just the message is measured: 2000 characters are cut to 1023.
  EXPECT_EQ(text.size() - (colon + 3), 1023u + 1u);  // 1023 characters and the newline
}

TEST_F(Log, ThreadsNeverInterleave) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Each thread repeats a letter of its own, so a line mixed from two threads cannot match the
      // pattern. 4 threads with 200 lines each make 800.
      const std::string body(300, static_cast<char>('a' + t));
      for (int i = 0; i < 200; ++i) plat_log(LOG_INFO, "t.c", t, "worker", "%s", body.c_str());
    });
  for (auto& th : threads) th.join();
  log_close();
  std::istringstream lines(read_file(path));
  std::string line;
  int count = 0;
  const std::regex one(R"(\[[^\]]+\] \[INFO \] t\.c:(\d) worker: (a{300}|b{300}|c{300}|d{300}))");
  while (std::getline(lines, line)) {
    ++count;
    ASSERT_TRUE(std::regex_match(line, one)) << line.substr(0, 80);
  }
  EXPECT_EQ(count, 800);
}

// A thread that logs while the log is closed and opened again (the launcher's update check at
// the launcher's end) writes whole lines into whichever file is open, or nothing.
TEST_F(Log, ClosingWhileAnotherThreadLogsLosesNoLineHalfway) {
  std::atomic<bool> stop{false};
  std::thread writer([&stop] {
    const std::string body(200, 'w');
    while (!stop) plat_log(LOG_INFO, "t.c", 1, "worker", "%s", body.c_str());
  });
  const std::string p = path.generic_string();
  for (int i = 0; i < 300; ++i) {
    log_close();
    ASSERT_EQ(log_open(p.c_str()), 0);
  }
  // Logged after the last reopening, so it must be in the final file whether or not opening
  // empties it. The writer is still running at this point.
  plat_log(LOG_INFO, "t.c", 2, "main", "last");
  stop = true;
  writer.join();
  log_close();
  std::istringstream lines(read_file(path));
  std::string line;
  const std::regex one(R"(\[[^\]]+\] \[INFO \] t\.c:(1 worker: w{200}|2 main: last))");
  bool main_line = false;
  while (std::getline(lines, line)) {
    ASSERT_TRUE(std::regex_match(line, one)) << line.substr(0, 80);
    if (line.find("main: last") != std::string::npos) main_line = true;
  }
  EXPECT_TRUE(main_line);
}

TEST(LogClosed, CallsWithoutFileDoNothing) {
  log_close();
  plat_log(LOG_ERROR, "a.c", 1, "f", "nowhere");
  // A missing folder is not created; the open fails and the log stays closed.
  EXPECT_EQ(log_open("/nonexistent-dir/x/y.log"), -1);
  plat_log(LOG_ERROR, "a.c", 1, "f", "nowhere");
  log_close();
}

}  // namespace
