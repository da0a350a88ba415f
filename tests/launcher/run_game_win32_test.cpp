// Child runs on Windows, against the tests' stand-in child: the arguments as its C runtime sees
// them, the folder it starts in, the bounded wait and the start failures.
#include <windows.h>
// windows.h first: shellapi.h uses its types.
#include <shellapi.h>

#include <chrono>
#include <thread>

#include "child_fixture.h"
#include "launcher/menu/run_game.h"

using namespace child_test;
using clock_type = std::chrono::steady_clock;

namespace {

// Whole milliseconds, rounded down: 499.9 ms counts as 499. The steady clock keeps a change of the
// system time out of the measured spans.
long elapsed_ms(clock_type::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// Arguments the splitter treats specially: blanks, quotes, backslashes before quotes and at the
// end, empty ones, and the shell's characters (no shell is involved).
const std::vector<std::string> awkward_arguments = {"plain",     "with blank", "\"quoted\"",
                                                    "a\"b",      "",           "trailing\\",
                                                    "two\\\\",   "C:\\a b\\",  "back\\\"slash quote",
                                                    "tab\there", "%PATH%",     "a&b|c<d>e^f",
                                                    "*",         "--game",     "drv",
                                                    ""};

// Works on its own copy: C:\a\game.exe comes back as C:/a/game.exe and the caller's text stays as
// it was.
std::string slashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

using RunGameWin32 = ChildRun;

}  // namespace

TEST(WindowsCommandLine, TheSystemSplitterGivesTheArgumentsBack) {
  std::vector<std::string> arguments = awkward_arguments;
  // Backslashes that stand before no quote count literally, so the leading pair must come back as
  // two, not one.
  arguments.push_back("\\\\server\\share\\");
  arguments.push_back("\"\"\"");
  const std::string line = windows_command_line("C:\\Program Files\\game.exe", arguments);
  std::wstring wide(line.begin(), line.end());  // ASCII only
  int count = 0;
  // The system splits off the first word by simpler rules than the rest, without backslash
  // escapes, so the program path with its blank is part of the check.
  LPWSTR* split = CommandLineToArgvW(wide.c_str(), &count);
  ASSERT_NE(split, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (const wchar_t* c = split[i]; *c; ++c) text += static_cast<char>(*c);
    back.push_back(text);
  }
  // The array and its strings are one block, so one call frees both. The texts have been copied
  // into back by now.
  LocalFree(split);
  std::vector<std::string> expected = {"C:\\Program Files\\game.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(back, expected) << line;
}

TEST_F(RunGameWin32, TheChildGetsItsArgumentsUnchangedInItsFolder) {
  // Set in our own environment, which the child inherits and reports back as its mark.
  set_env("CHILD_MARK", "from the launcher");
  // 0 says that the child was started. The wait of up to 10 s lets it end before its report is
  // read.
  ASSERT_EQ(run_game(slashes(exe.string()).c_str(), awkward_arguments, 10000), 0);
  set_env("CHILD_MARK", nullptr);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  ASSERT_EQ(r.args.size(), awkward_arguments.size() + 1);
  // The program as a full path with backslashes, as a start from the desktop gives it.
  EXPECT_TRUE(fs::equivalent(fs::path(r.args[0]), exe)) << r.args[0];
  // equivalent() compares files, not spellings, so the spelling needs its own checks: the path
  // went in with forward slashes and none may be left.
  EXPECT_EQ(r.args[0].find('/'), std::string::npos) << r.args[0];
  EXPECT_EQ(r.args[0].substr(1, 2), ":\\") << r.args[0];
  EXPECT_EQ(std::vector<std::string>(r.args.begin() + 1, r.args.end()), awkward_arguments);
  EXPECT_TRUE(fs::equivalent(fs::path(r.cwd), exe.parent_path())) << r.cwd;
  EXPECT_EQ(r.mark, "from the launcher");
}

TEST_F(RunGameWin32, ARelativePathNamesTheProgramFromOurFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  // The path counts from dir, our folder during the call, although the child starts in "game
  // folder". Resolved from the child's folder it would name "game folder" twice and find nothing.
  const int started = run_game((fs::path("game folder") / exe.filename()).string().c_str(), {"x"}, 10000);
  // The current folder belongs to the whole process, so it is put back before the assertion, which
  // leaves the test on failure.
  fs::current_path(before);
  ASSERT_EQ(started, 0);
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  EXPECT_TRUE(fs::equivalent(fs::path(r.cwd), exe.parent_path())) << r.cwd;
  ASSERT_EQ(r.args.size(), 2u);
  EXPECT_TRUE(fs::equivalent(fs::path(r.args[0]), exe)) << r.args[0];
}

TEST_F(RunGameWin32, AHangingChildIsTerminatedAfterTheWait) {
  const auto start = clock_type::now();
  // Still 0 for a child that had to be ended: the result tells of the start, not of how the child
  // finished.
  ASSERT_EQ(run_game(exe.string().c_str(), {"--sleep", "20000"}, 500), 0);
  const long ms = elapsed_ms(start);
  EXPECT_GE(ms, 500);
  // Far below the child's 20 s sleep, yet wide enough for a slow machine.
  EXPECT_LT(ms, 8000);
  ASSERT_TRUE(report().exists);
  EXPECT_FALSE(fs::exists(done_path()));
  // Ended for good: the executable is no longer in use and can be deleted.
  EXPECT_TRUE(fs::remove(exe));
  EXPECT_NE(log_text().find("still running after 500 ms: terminated"), std::string::npos) << log_text();
}

TEST_F(RunGameWin32, WaitsForAChildThatEndsInTimeAndNotForOneStartedWithoutWaiting) {
  struct row {
    long wait_ms;
    long sleep_ms;
  };
  for (const row r : {row{10000, 300}, row{wait_forever, 300}}) {
    // Files left by the row before would pass the checks below without a child having run.
    fs::remove(report_path);
    fs::remove(done_path());
    const auto start = clock_type::now();
    ASSERT_EQ(run_game(exe.string().c_str(), {"--sleep", std::to_string(r.sleep_ms)}, r.wait_ms), 0);
    EXPECT_GE(elapsed_ms(start), r.sleep_ms) << r.wait_ms;
    EXPECT_TRUE(fs::exists(done_path())) << r.wait_ms;
  }
  fs::remove(done_path());
  const auto start = clock_type::now();
  // A wait of 0 returns right after the start. The child sleeps 1500 ms, so a return within 1000
  // ms comes before its done file.
  ASSERT_EQ(run_game(exe.string().c_str(), {"--sleep", "1500"}, 0), 0);
  EXPECT_LT(elapsed_ms(start), 1000);
  EXPECT_FALSE(fs::exists(done_path()));
  // It runs on by itself and finishes.
  for (int i = 0; i < 1000 && !fs::exists(done_path()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(done_path()));
  EXPECT_EQ(log_text().find("terminated"), std::string::npos) << log_text();
}

TEST_F(RunGameWin32, AProgramThatCannotStartReturnsOneAndLogsTheSystemError) {
  // The file exists and is named like a program, so the start fails on its content and not on a
  // missing file.
  const fs::path not_a_program = dir / "game folder" / "data.exe";
  write_file(not_a_program, "not a program");
  struct row {
    std::string path;
    unsigned long error;
  };
  const row rows[] = {{slashes((dir / "game folder" / "missing.exe").string()), ERROR_FILE_NOT_FOUND},
                      // The working folder is checked first.
                      {slashes((dir / "no folder" / "game.exe").string()), ERROR_DIRECTORY},
                      {slashes(not_a_program.string()), ERROR_BAD_EXE_FORMAT}};
  for (const row& r : rows) {
    EXPECT_EQ(run_game(r.path.c_str(), {"--game", "corvane"}, wait_forever), 1) << r.path;
    // For the missing program the line ends in "(error 2)". It carries the path as given, with
    // forward slashes, and as each row has its own path, a line logged for an earlier row cannot
    // match.
    const std::string line = "cannot start " + r.path + " (error " + std::to_string(r.error) + ")";
    EXPECT_NE(log_text().find(line), std::string::npos) << line << "\n" << log_text();
  }
  EXPECT_FALSE(report().exists);
}
