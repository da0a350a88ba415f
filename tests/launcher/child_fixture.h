// Shared by the launcher's child-run tests: a fresh folder per test with the log inside it, the
// stand-in child copied in as the "executable", and its report read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/file_text.h"

namespace child_test {

namespace fs = std::filesystem;

// Sets (or with nullptr removes) an environment variable that children inherit.
inline void set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) setenv(name, value, 1);
  else unsetenv(name);
#endif
}

inline std::string read_file(const std::filesystem::path& p) { return support::read_file(p); }

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// What the stand-in child wrote about itself: values of each key in order.
struct child_report {
  bool exists = false;
  std::vector<std::string> args, fds;
  std::string cwd, mark, blocked, ignored;  // signal masks in hexadecimal
  int pid = 0;
};

inline child_report read_report(const fs::path& p) {
  child_report r;
  std::ifstream in(p);
  r.exists = in.good();
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank), value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "arg") r.args.push_back(value);
    else if (key == "fd") r.fds.push_back(value);
    else if (key == "cwd") r.cwd = value;
    else if (key == "mark") r.mark = value;
    else if (key == "blocked") r.blocked = value;
    else if (key == "ignored") r.ignored = value;
    else if (key == "pid") r.pid = std::stoi(value);
  }
  return r;
}

class ChildRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* base = std::getenv("CORVANE_TEST_TMP");
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::path(base ? base : "/tmp") / "selector" / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "game folder" / "logos");
    exe = dir / "game folder" / ("game" + fs::path(SELECTOR_CHILD_HELPER).extension().string());
    fs::copy_file(SELECTOR_CHILD_HELPER, exe);
    report_path = dir / "report.txt";
    set_env("CHILD_REPORT", report_path.string().c_str());
    log_path = dir / "test.log";
    ASSERT_EQ(log_open(log_path.string().c_str()), 0);
  }
  void TearDown() override {
    log_close();
    set_env("CHILD_REPORT", nullptr);
  }

  std::string log_text() { return read_file(log_path); }  // every line is flushed as written
  child_report report() { return read_report(report_path); }
  fs::path done_path() { return report_path.string() + ".done"; }

  fs::path dir, exe, report_path, log_path;
};

}  // namespace child_test
