// The update worker over WinHTTP, against the tests' HTTPS server running natively beside Wine
// (skipped when it is absent): a cancellation ends a request to a silent server at once with
// nothing written, and a slow download shows rising progress.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "child_fixture.h"
#include "launcher/update/update_worker.h"

using namespace child_test;
using clock_type = std::chrono::steady_clock;

namespace {

long long ms_since(clock_type::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count();
}

class UpdateWorkerWin32 : public ChildRun {
 protected:
  void SetUp() override {
    ChildRun::SetUp();
    const char* tls = std::getenv("SELECTOR_TLS_DIR");
    if (!tls || !fs::exists(fs::path(tls) / "port")) GTEST_SKIP() << "no HTTPS test server (SELECTOR_TLS_DIR)";
    server_dir = tls;
    base = "https://localhost:" + std::to_string(std::stoi(read_file(server_dir / "port")));
    config.ca_file = (server_dir / "cert.pem").string();
    old_exe = read_file(exe);
  }
  void TearDown() override {
    update_worker_stop(worker, 2000);
    ChildRun::TearDown();
  }
  // Polls as the menu does, once per 10 ms frame, until the update ends or limit_ms pass.
  update_poll_result frames(long long limit_ms, std::vector<std::string>& shown, long long& slowest_poll_ms) {
    const auto start = clock_type::now();
    update_poll_result r = update_poll_result::running;
    while (r == update_poll_result::running && ms_since(start) < limit_ms) {
      const auto before = clock_type::now();
      r = update_worker_poll(worker, state);
      slowest_poll_ms = std::max(slowest_poll_ms, ms_since(before));
      if (shown.empty() || shown.back() != state.status_text) shown.emplace_back(state.status_text);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return r;
  }

  fs::path server_dir;
  std::string base, old_exe;
  update_config config;
  update_worker worker;
  update_state state;
};

TEST_F(UpdateWorkerWin32, ACancellationEndsARequestToASilentServerAtOnce) {
  config.release_url = base + "/silent";
  ASSERT_TRUE(update_worker_start(worker, config, exe.string()));
  std::vector<std::string> shown;
  long long slowest = 0;
  EXPECT_EQ(frames(600, shown, slowest), update_poll_result::running);
  EXPECT_LT(slowest, 50);
  EXPECT_EQ(shown.back(), "CHECKING FOR UPDATES...");

  const auto cancelled = clock_type::now();
  update_worker_cancel(worker);
  EXPECT_EQ(frames(5000, shown, slowest), update_poll_result::ended) << log_text();
  EXPECT_LT(ms_since(cancelled), 1000);
  EXPECT_STREQ(state.status_text, "UPDATE CANCELLED");
  const std::string log = log_text();
  EXPECT_NE(log.find("update cancelled"), std::string::npos) << log;
  EXPECT_EQ(log.find("/silent: "), std::string::npos) << log;  // the request itself says nothing
  EXPECT_EQ(read_file(exe), old_exe);
  EXPECT_FALSE(fs::exists(exe.string() + ".new"));
  EXPECT_FALSE(fs::exists(exe.string() + ".old"));
}

TEST_F(UpdateWorkerWin32, ASlowDownloadShowsRisingProgress) {
  config.release_url = base + "/slow_release";
  // The archive's executable is the tests' stand-in: started with --version before the swap, it
  // tells the version it is given here.
  SetEnvironmentVariableA("TELLER_SAYS", "VantorrCorvaneArcadeRE 2.0.1");
  ASSERT_TRUE(update_worker_start(worker, config, exe.string()));
  std::vector<std::string> shown;
  long long slowest = 0;
  const update_poll_result result = frames(20000, shown, slowest);
  SetEnvironmentVariableA("TELLER_SAYS", nullptr);
  EXPECT_EQ(result, update_poll_result::installed) << log_text();
  EXPECT_LT(slowest, 50);
  EXPECT_EQ(read_file(exe), read_file(server_dir / "new_exe.bin"));
  std::vector<int> percents;
  for (const std::string& s : shown) {
    int percent = -1;
    if (s.find(" PERCENT - ") == std::string::npos || std::sscanf(s.c_str(), "DOWNLOADING %d", &percent) != 1) continue;
    percents.push_back(percent);
  }
  ASSERT_GE(percents.size(), 4u) << ::testing::PrintToString(shown);
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
  EXPECT_LT(percents.front(), 50);
}

}  // namespace
