// The log of one test in a fresh file of its own, read back whole or from a mark on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "support/file_text.h"

struct log_capture {
  std::filesystem::path path;

  void open() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* base = std::getenv("CORVANE_TEST_TMP");
    const auto dir = std::filesystem::path(base ? base : ".") / "render_win32" /
                     (std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = dir / "test.log";
    ASSERT_EQ(log_open(path.generic_string().c_str()), 0);
    log_set_min_level(LOG_INFO);
  }
  // Every line is flushed as it is written.
  std::string text() const { return support::read_file(path); }
  size_t mark() const { return text().size(); }
  std::string since(size_t mark) const { return text().substr(mark); }
};
