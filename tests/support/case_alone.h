// A test case that needs what only a fresh process has (the machines' records live as long as
// the process) runs itself again in a process of its own when its suite runs all its cases in
// one process, as the cross build does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"

namespace support {

struct case_alone_result {
  bool in_child = false;  // this process is already the case's own
  bool started = false;
  int code = -1;
  std::string output;  // the child's console, for the failure message
};

// Runs the current case alone through the test program of that name in the build's bin folder.
inline case_alone_result run_case_alone(const std::string& test_program) {
  case_alone_result result;
  if (std::getenv("CORVANE_CASE_ALONE")) {
    result.in_child = true;
    return result;
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "alone";
  std::filesystem::create_directories(dir);
  child_run run;
  run.program = std::filesystem::path(CORVANE_BINARY_DIR) / "bin" / (test_program + CORVANE_EXE_SUFFIX);
  run.args = {"--gtest_filter=" + name};
  run.out = dir / (name + ".txt");
  run.env_add = {"CORVANE_CASE_ALONE=1"};
  const child_result r = run_child(run);
  result.started = r.started;
  result.code = r.code;
  result.output = r.started ? read_file(run.out) : r.error;
  return result;
}

}  // namespace support

// In a fixture's SetUp, when the process is not fresh: the case runs alone in a child, its
// failures become this case's, and the case is marked skipped here, having passed there.
#define CORVANE_RUN_CASE_ALONE(test_program)                                         \
  do {                                                                               \
    const support::case_alone_result alone_ = support::run_case_alone(test_program); \
    ASSERT_FALSE(alone_.in_child) << "the case's own process is not fresh";          \
    ASSERT_TRUE(alone_.started) << alone_.output;                                    \
    ASSERT_EQ(alone_.code, 0) << alone_.output;                                      \
    GTEST_SKIP() << "passed in a process of its own";                                \
  } while (0)
