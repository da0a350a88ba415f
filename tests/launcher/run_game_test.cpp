/*
 * Starts a helper program through run_game with different arguments and wait limits, then checks
 * the return value, the time taken, the log and what the child wrote about itself. The fixture
 * supplies the program's path, the report the child writes on starting and the marker it writes
 * when its sleep is over. A report without a marker therefore means the child began but was cut
 * short or is still sleeping. The last test checks only the text form of an argument list and
 * starts nothing.
 */
#include "launcher/menu/run_game.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "child_fixture.h"

using namespace child_test;
using clock_type = std::chrono::steady_clock;

namespace {

// The cast drops fractions of a millisecond, so 299.9 counts as 299 and a lower bound of 300 is
// not met by rounding.
long elapsed_ms(clock_type::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// True once the process is gone for good: ended and reaped (a zombie still answers kill 0).
bool reaped(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

using RunGame = ChildRun;

TEST_F(RunGame, TheChildGetsItsArgumentsFolderAndEnvironmentOnly) {
  // A shell or a joined command line would split, expand or drop several of these, such as the
  // empty one, $HOME and *. The child has to report them unchanged and in order.
  const std::vector<std::string> arguments = {"plain", "with blank", "\"quoted\"", "it's",   "",
                                              "$HOME", "a;b|c && d", "*",          "--game", "drv"};
  setenv("CHILD_MARK", "from the launcher", 1);
  // A descriptor the launcher holds open without close-on-exec must not reach the child.
  const int stray = open(log_path.c_str(), O_RDONLY);
  // Numbers 0 to 2 are expected in the child, so a leak would only show from 3 up. A failed open
  // gives -1 and stops here too.
  ASSERT_GE(stray, 3);
  // Nor a signal the launcher blocks or ignores.
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  // A blocked signal and an ignored one both survive exec, so the child would report them if
  // run_game left them as they are.
  pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
  const auto old_pipe = signal(SIGPIPE, SIG_IGN);
  ASSERT_EQ(run_game(exe.c_str(), arguments, 10000), 0);
  signal(SIGPIPE, old_pipe);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  close(stray);
  unsetenv("CHILD_MARK");

  const child_report r = report();
  ASSERT_TRUE(r.exists);
  std::vector<std::string> expected = {exe.string()};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(r.args, expected);
  EXPECT_EQ(fs::path(r.cwd), fs::canonical(exe.parent_path()));
  EXPECT_EQ(r.mark, "from the launcher");
  EXPECT_EQ(r.fds, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(std::stoull(r.blocked, nullptr, 16), 0u) << r.blocked;
  // Signals 32 and 33 belong to the C library, which ignores them in every spawned child.
  const unsigned long long library_signals = 3ull << 31;
  // Signal n is bit n - 1 of the mask, so 3 << 31 covers bits 31 and 32. An inherited SIGPIPE,
  // signal 13, would remain as 0x1000.
  EXPECT_EQ(std::stoull(r.ignored, nullptr, 16) & ~library_signals, 0u) << r.ignored;
  EXPECT_TRUE(reaped(r.pid));
}

TEST_F(RunGame, ARelativePathNamesTheProgramFromOurFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const int started = run_game("game folder/game", {"x"}, 10000);
  // Restored before the assertion, because a failed ASSERT leaves the test at once and later tests
  // would run in the wrong folder.
  fs::current_path(before);
  ASSERT_EQ(started, 0);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(fs::path(r.cwd), fs::canonical(exe.parent_path()));
  ASSERT_EQ(r.args.size(), 2u);
  // Resolved from our own folder again, where a relative "game folder/game" would not be found, so
  // the child must have been given a full path.
  EXPECT_EQ(fs::canonical(r.args[0]), fs::canonical(exe));
}

TEST_F(RunGame, AHangingChildIsTerminatedAfterTheWait) {
  const auto start = clock_type::now();
  // Ending the child at the limit still counts as a successful start, hence 0. The limit is 300 ms
  // against a sleep of 20 s, so returning within 5 s shows the sleep was not waited out.
  ASSERT_EQ(run_game(exe.c_str(), {"--sleep", "20000"}, 300), 0);
  const long ms = elapsed_ms(start);
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 5000);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  EXPECT_TRUE(reaped(r.pid));
  EXPECT_FALSE(fs::exists(done_path()));
  EXPECT_NE(log_text().find("still running after 300 ms: terminated"), std::string::npos) << log_text();
}

TEST_F(RunGame, WaitsForAChildThatEndsInTime) {
  struct row {
    long wait_ms;
    long sleep_ms;
  };
  for (const row r : {row{10000, 200}, row{wait_forever, 300}}) {
    // Files left by the first row would otherwise satisfy the checks of the second.
    fs::remove(report_path);
    fs::remove(done_path());
    const auto start = clock_type::now();
    ASSERT_EQ(run_game(exe.c_str(), {"--sleep", std::to_string(r.sleep_ms)}, r.wait_ms), 0);
    const long ms = elapsed_ms(start);
    EXPECT_GE(ms, r.sleep_ms) << r.wait_ms;
    EXPECT_LT(ms, 5000) << r.wait_ms;
    EXPECT_TRUE(fs::exists(done_path())) << r.wait_ms;
    const child_report c = report();
    ASSERT_TRUE(c.exists) << r.wait_ms;
    EXPECT_TRUE(reaped(c.pid)) << r.wait_ms;
  }
  EXPECT_EQ(log_text().find("terminated"), std::string::npos);
}

TEST_F(RunGame, WithoutWaitingReturnsAtOnceAndTheChildIsReapedLater) {
  const auto start = clock_type::now();
  ASSERT_EQ(run_game(exe.c_str(), {"--sleep", "400"}, 0), 0);
  // The child sleeps 400 ms, so a return within 300 cannot have waited for it.
  EXPECT_LT(elapsed_ms(start), 300);
  EXPECT_FALSE(fs::exists(done_path()));
  for (int i = 0; i < 500 && !fs::exists(done_path()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const child_report first = report();
  ASSERT_TRUE(first.exists);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it end after writing the marker
  EXPECT_FALSE(reaped(first.pid));                              // a zombie until someone reaps it
  // The next child run sweeps the ended one away.
  setenv("CHILD_REPORT", (dir / "other.txt").c_str(), 1);
  ASSERT_EQ(run_game(exe.c_str(), {}, 5000), 0);
  EXPECT_TRUE(reaped(first.pid));
}

TEST_F(RunGame, AProgramThatCannotStartReturnsOneAndLogs) {
  const fs::path not_executable = dir / "game folder" / "data.txt";
  write_file(not_executable, "not a program");
  chmod(not_executable.c_str(), 0644);
  struct row {
    std::string path;
    int error;
  };
  const row rows[] = {{(dir / "game folder" / "missing").string(), ENOENT},
                      {(dir / "no folder" / "game").string(), ENOENT},
                      {not_executable.string(), EACCES}};
  for (const row& r : rows) {
    const auto start = clock_type::now();
    // With wait_forever, a failed start that still went on to wait could hang; the time limit
    // below checks that it comes back promptly.
    EXPECT_EQ(run_game(r.path.c_str(), {"--game", "corvane"}, wait_forever), 1) << r.path;
    EXPECT_LT(elapsed_ms(start), 2000);
    const std::string line = "cannot start " + r.path + " (error " + std::to_string(r.error) + ")";
    EXPECT_NE(log_text().find(line), std::string::npos) << line << "\n" << log_text();
  }
  EXPECT_FALSE(report().exists);
}

TEST(ArgumentText, QuotesArgumentsWithBlanks) {
  struct row {
    std::vector<std::string> arguments;
    std::string text;
  };
  // The empty argument becomes "" in the text, as otherwise x, empty, y would read like two
  // arguments.
  const row rows[] = {
      {{}, ""},
      {{"--game", "corvane"}, "--game corvane"},
      {{"--shot", "p580", "/a b/logos/game1.vec"}, "--shot p580 \"/a b/logos/game1.vec\""},
      {{"x", "", "y"}, "x \"\" y"},
  };
  for (const row& r : rows) EXPECT_EQ(argument_text(r.arguments), r.text);
}
