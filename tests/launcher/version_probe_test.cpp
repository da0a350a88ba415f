// The started-version check before the swap: a stand-in executable (version_teller) that tells a
// version, another version, hangs or fails, and files that cannot run at all.
#include "launcher/update/version_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/log.h"
#include "support/test_util.h"

namespace fs = std::filesystem;

namespace {

// Null removes the variable on both systems, so a table row can leave it unset.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, value);  // null removes it; children get the process's block
#else
  // setenv takes no null value, hence the separate call below. The 1 replaces a value left by an
  // earlier row.
  if (value) setenv(name, value, 1);
  else unsetenv(name);
#endif
}

// The verdict is worked out from a filled-in probe_run, so no program is started here.
TEST(VersionProbe, VerdictOnARun) {
  struct row {
    const char* what;
    probe_run run;
    // Only the beginning of the expected verdict, compared as a prefix.
    std::string verdict;  // empty: it told 2.0.1
  };
  auto ran = [](const std::string& output, int code) {
    probe_run r;
    r.started = true;
    r.exit_code = code;
    r.output = output;
    return r;
  };
  // started keeps its default, and why carries the system's reason into the verdict.
  probe_run not_started;
  not_started.why = "Exec format error";
  probe_run hung;
  hung.started = true;
  hung.timed_out = true;
  // Only the first line counts, without its line end, and it must match as a whole: 2.0.10 begins
  // with 2.0.1 and still fails. The right line is not enough either when the exit code is not 0.
  // The escape character comes out as '?', so a program's output cannot steer a terminal that
  // shows the log.
  const row rows[] = {
      {"tells the version", ran("VantorrCorvaneArcadeRE 2.0.1\n", 0), ""},
      {"Windows line end", ran("VantorrCorvaneArcadeRE 2.0.1\r\n", 0), ""},
      {"more lines after it", ran("VantorrCorvaneArcadeRE 2.0.1\nextra\n", 0), ""},
      {"no line end", ran("VantorrCorvaneArcadeRE 2.0.1", 0), ""},
      {"another version", ran("VantorrCorvaneArcadeRE 1.9\n", 0), "it says 'VantorrCorvaneArcadeRE 1.9', not"},
      {"a longer version", ran("VantorrCorvaneArcadeRE 2.0.10\n", 0), "it says 'VantorrCorvaneArcadeRE 2.0.10'"},
      {"a leading v", ran("VantorrCorvaneArcadeRE v2.0.1\n", 0), "it says 'VantorrCorvaneArcadeRE v2.0.1'"},
      {"another program", ran("corvane-headless 2.0.1\n", 0), "it says 'corvane-headless 2.0.1'"},
      {"an empty first line", ran("\nVantorrCorvaneArcadeRE 2.0.1\n", 0), "it says '', not"},
      {"nothing", ran("", 0), "it says '', not 'VantorrCorvaneArcadeRE 2.0.1'"},
      {"control characters shown safely", ran("Vantorr\x1b[2J\n", 0), "it says 'Vantorr?[2J'"},
      {"the right line, exit code 1", ran("VantorrCorvaneArcadeRE 2.0.1\n", 1), "it ended with code 1"},
      {"not started", not_started, "it could not be started: Exec format error"},
      {"hung", hung, "it did not end in time"},
  };
  for (const row& r : rows) {
    const std::string verdict = version_probe_verdict(r.run, "2.0.1");
    // An empty text is a prefix of everything, so a pass needs its own exact comparison. rfind
    // with position 0 looks at the start only.
    if (r.verdict.empty()) EXPECT_EQ(verdict, "") << r.what;
    else EXPECT_EQ(verdict.rfind(r.verdict, 0), 0u) << r.what << ": " << verdict;
  }
}

class StartedVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fresh_dir(test_name());
    log_path = dir / "probe.log";
    ASSERT_EQ(log_open(log_path.string().c_str()), 0);
    // Only a name from which the probe file's path is made; no test writes this file itself.
    exe = (dir / ("VantorrCorvaneArcadeRE" CORVANE_EXE_SUFFIX)).string();
    teller = read_file(VERSION_TELLER);
    ASSERT_GT(teller.size(), 1000u);
  }
  void TearDown() override {
    log_close();
    // The variables belong to the test process and would reach the programs started by later
    // tests.
    for (const char* name : {"TELLER_SAYS", "TELLER_EXIT", "TELLER_HANG"}) set_env(name, nullptr);
  }
  std::string log_text() const { return read_file(log_path); }

  fs::path dir, log_path;
  std::string exe, teller;
};

TEST_F(StartedVersion, OnlyAnExecutableThatTellsTheReleasedVersionPasses) {
  struct row {
    const char* what;
    bool runnable;  // the stand-in's bytes; else bytes no system runs
    const char* says;
    const char* exit_code;
    const char* hang;
    long timeout_ms;
    bool passes;
    std::string log_part;
  };
  const row rows[] = {
      {"tells 2.0.1", true, "VantorrCorvaneArcadeRE 2.0.1", "0", nullptr, 10000, true, "tells version 2.0.1"},
      {"tells another version", true, "VantorrCorvaneArcadeRE 2.0.0", "0", nullptr, 10000, false,
       "not version 2.0.1: it says 'VantorrCorvaneArcadeRE 2.0.0'"},
      {"tells nothing", true, nullptr, "0", nullptr, 10000, false, "not version 2.0.1: it says ''"},
      {"hangs", true, "VantorrCorvaneArcadeRE 2.0.1", "0", "1", 1500, false, "it did not end in time"},
      {"exits with 3", true, "VantorrCorvaneArcadeRE 2.0.1", "3", nullptr, 10000, false, "it ended with code 3"},
      {"is not an executable", false, nullptr, "0", nullptr, 10000, false, "it could not be started"},
  };
  for (const row& r : rows) {
    // All three are set anew for each row, null included, so nothing is left from the row before.
    set_env("TELLER_SAYS", r.says);
    set_env("TELLER_EXIT", r.exit_code);
    set_env("TELLER_HANG", r.hang);
    log_close();
    ASSERT_EQ(log_open(log_path.string().c_str()), 0);
    const std::string bytes = r.runnable ? teller : std::string(200000, '\x5a');
    const auto start = std::chrono::steady_clock::now();
    // The whole path in one call: write the bytes to the probe file, start it, judge what it
    // tells, log the result and remove the file.
    EXPECT_EQ(downloaded_executable_tells_version(exe.c_str(), bytes, "2.0.1", r.timeout_ms), r.passes) << r.what;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The wait is bounded: a hung program is stopped at its time.
    EXPECT_LT(seconds, r.timeout_ms / 1000.0 + 5) << r.what;
    if (r.hang) {
      // At least 1.4 s for the hanging row, which shows that the program was really waited for.
      // The 0.1 s allows for coarse timers.
      EXPECT_GE(seconds, r.timeout_ms / 1000.0 - 0.1) << r.what;
    }
    EXPECT_NE(log_text().find(r.log_part), std::string::npos) << r.what << "\n" << log_text();
    // This holds for the hanging row too. Windows does not delete the file of a running program,
    // so the program has to be gone before the removal.
    EXPECT_FALSE(fs::exists(version_probe_path(exe.c_str()))) << r.what;
    EXPECT_FALSE(fs::exists(exe)) << r.what;  // only the probe file was ever written
  }
}

TEST_F(StartedVersion, AProgramMissingOrWithoutRunPermissionIsNotStarted) {
  const probe_run missing = run_version_probe((dir / "nothing-here").string().c_str(), 2000);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.why.empty());
#ifndef _WIN32
  const fs::path plain = dir / "plain";
  write_file(plain, teller);
  // These permissions replace the old ones. The bytes could run, so the missing execute permission
  // is the only reason for the refusal, and it holds for root as well.
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  const probe_run refused = run_version_probe(plain.c_str(), 2000);
  EXPECT_FALSE(refused.started);
  // Without its first letter the word matches in either case.
  EXPECT_NE(refused.why.find("ermission"), std::string::npos) << refused.why;
#endif
}

TEST_F(StartedVersion, OutputBeyondTheCapIsCut) {
  // The right line's beginning followed by three times the cap, so the output is sure to exceed
  // it.
  set_env("TELLER_SAYS", (std::string("VantorrCorvaneArcadeRE 2.0.1 ") + std::string(3 * probe_output_bytes, 'x')).c_str());
  const fs::path probe = version_probe_path(exe.c_str());
  // The steps are taken one by one here because the test needs the probe_run itself, not just a
  // pass or fail.
  ASSERT_TRUE(write_probe_file(probe.string().c_str(), teller));
  const probe_run run = run_version_probe(probe.string().c_str(), 10000);
  // Removed before the checks, so a failing one leaves no file behind.
  remove_probe_file(probe.string().c_str());
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.timed_out);  // the rest is read and dropped, so the program is not held up
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output.size(), probe_output_bytes);
  EXPECT_FALSE(fs::exists(probe));
}

}  // namespace
