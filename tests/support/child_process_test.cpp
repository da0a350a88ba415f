// Child processes: arguments arrive as given, exit codes and both output streams come back, the
// working folder and the environment are the caller's choice, a run past its time is killed.
#include "support/child_process.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using support::child_result;
using support::child_run;

const fs::path probe = fs::path(CORVANE_BINARY_DIR) / "bin" / ("child-probe" CORVANE_EXE_SUFFIX);

// Leaves the output paths empty, so a test sets just the ones it is about. With out unset the
// child's output is discarded, and with err unset standard error follows out.
child_run probe_with(std::vector<std::string> args) {
  child_run run;
  run.program = probe;
  run.args = std::move(args);
  return run;
}

// Console text as written on this system, with Windows' line ends read as '\n'.
std::string console_text(const fs::path& path) {
  std::string text = support::read_file(path);
  std::string out;
  // A '\r' is dropped just when '\n' follows it, so "out\r\n" reads as "out\n" while a lone '\r'
  // stays. The bounds test keeps a '\r' at the very end from looking past the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// Gives a test a folder named after itself and emptied first, so output left by an earlier run
// cannot satisfy a check. probe_run writes to the same out.txt and err.txt each time, and a new
// run truncates them, so they show the latest run alone.
class ChildProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : "/tmp") / "support" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  child_result probe_run(std::vector<std::string> args, double timeout_s = 60) {
    child_run run;
    run.program = probe;
    run.args = std::move(args);
    run.out = dir / "out.txt";
    run.err = dir / "err.txt";
    run.timeout_s = timeout_s;
    return support::run_child(run);
  }
  fs::path dir;
};

TEST(CommandLine, SplitAndEnvironment) {
  // Runs of spaces count as one separator, and leading or trailing ones yield no empty argument.
  EXPECT_EQ(support::split_args("  --turbo --passes 30  --stats s.txt "),
            (std::vector<std::string>{"--turbo", "--passes", "30", "--stats", "s.txt"}));
  EXPECT_TRUE(support::split_args("   ").empty());
  // DISPLAYS=x has to survive: a dropped name must match up to its '=', not merely as a prefix.
  EXPECT_EQ(support::child_environment({"A=1", "DISPLAY=:0", "DISPLAYS=x", "B=2"}, {"DISPLAY"}, {"C=3"}),
            (std::vector<std::string>{"C=3", "A=1", "DISPLAYS=x", "B=2"}));
}

// Arguments a command line can mangle reach the child's main unchanged.
TEST_F(ChildProcess, ArgumentsArriveUnchanged) {
  // These are the cases Windows quoting gets wrong most easily: an empty argument vanishes without
  // quotes, backslashes before a quote must be doubled, and the last backslash of a quoted "my
  // dir\" would otherwise escape the closing quote.
  const std::vector<std::string> args = {"plain",    "",      "two words", "say \"hi\"",          "a\\b",
                                         "a\\\\\"b", "dir\\", "my dir\\",  "\\\\server\\share x", "tab\there",
                                         "--x=\"\"", "\\"};
  std::vector<std::string> with_command = args;
  with_command.insert(with_command.begin(), "args");
  const child_result r = probe_run(with_command);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.code, 0);
  std::string expected;
  // The length makes empty or cut arguments visible: "" is expected as "0:" and "two words" as
  // "9:two words".
  for (const std::string& a : args) expected += std::to_string(a.size()) + ":" + a + "\n";
  EXPECT_EQ(console_text(dir / "out.txt"), expected);
}

TEST_F(ChildProcess, ExitCodesAndBothStreams) {
  // 255 is the largest exit code that POSIX wait status can carry, so the list stays within what
  // both systems report.
  for (const int code : {0, 1, 2, 3, 77, 255}) {
    SCOPED_TRACE(code);
    const child_result r = probe_run({"exit", std::to_string(code)});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(console_text(dir / "out.txt"), "out\n");
    EXPECT_EQ(console_text(dir / "err.txt"), "err\n");
  }
  // Without a file of its own, standard error goes where standard output goes.
  child_run run = probe_with({"exit", "4"});
  run.out = dir / "both.txt";
  const child_result r = support::run_child(run);
  EXPECT_EQ(r.code, 4);
  // The order is fixed because the probe flushes "out" before it writes "err", and both streams
  // share one open file and its position. Two separate opens of the same file would overwrite each
  // other.
  EXPECT_EQ(console_text(dir / "both.txt"), "out\nerr\n");
}

TEST_F(ChildProcess, WorkingFolderAndEnvironment) {
  fs::create_directory(dir / "work here");
  child_run run = probe_with({"cwd"});
  run.dir = dir / "work here";
  run.out = "out.txt";  // the caller's relative path, not the child's
  ASSERT_EQ(support::run_child(run).code, 0);
  EXPECT_EQ(console_text("out.txt"), "work here\n");
  // This file lies in the test process's own folder, outside the one SetUp empties, so it is
  // removed by hand.
  fs::remove("out.txt");
  EXPECT_FALSE(fs::exists(dir / "work here" / "out.txt"));

  run = probe_with({"env", "CORVANE_PROBE_VALUE"});
  run.out = dir / "env.txt";
  run.env_add = {"CORVANE_PROBE_VALUE=with space"};
  ASSERT_EQ(support::run_child(run).code, 0);
  EXPECT_EQ(console_text(dir / "env.txt"), "with space\n");

  // A name this process has, dropped for the child.
  run.args = {"env", "CORVANE_TEST_TMP"};
  // The run object is reused, so the added value must go. The next two runs then differ in
  // env_drop alone, which proves that the drop, not a missing variable, gives "(unset)".
  run.env_add.clear();
  ASSERT_NE(std::getenv("CORVANE_TEST_TMP"), nullptr) << "ctest sets it";
  ASSERT_EQ(support::run_child(run).code, 0);
  EXPECT_EQ(console_text(dir / "env.txt"), std::string(std::getenv("CORVANE_TEST_TMP")) + "\n");
  run.env_drop = {"CORVANE_TEST_TMP"};
  ASSERT_EQ(support::run_child(run).code, 0);
  EXPECT_EQ(console_text(dir / "env.txt"), "(unset)\n");
}

TEST_F(ChildProcess, ARunPastItsTimeIsKilledAndAMissingProgramIsNotStarted) {
  // The child would sleep 30 s but may run for 1 s. The 15 s bound below leaves room for a slow
  // machine and still fails if the child was waited out instead of killed.
  const child_result slow = probe_run({"sleep", "30000"}, 1.0);
  ASSERT_TRUE(slow.started) << slow.error;
  EXPECT_TRUE(slow.timed_out);
  EXPECT_EQ(slow.code, -1);
  EXPECT_LT(slow.seconds, 15.0);

  // The limit is a ceiling, not a waiting time: a child that ends after 10 ms keeps its own exit
  // code.
  const child_result quick = probe_run({"sleep", "10"}, 30.0);
  EXPECT_FALSE(quick.timed_out);
  EXPECT_EQ(quick.code, 0);

  child_run absent = probe_with({});
  absent.program = dir / "no-such-program";
  const child_result missing = support::run_child(absent);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.code, -1);
  EXPECT_NE(missing.error.find("no-such-program"), std::string::npos) << missing.error;
}

}  // namespace
