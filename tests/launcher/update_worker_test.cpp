// The update on its worker thread against a local HTTPS server: polls never wait on the network,
// Esc (a cancellation) ends a transfer to a silent server at once with nothing written, a slow
// download shows rising progress, and the status line's texts.
#include "launcher/update/update_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/sha256.h"
#include "tls_test_server.h"
#include "update_test_util.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// SetUp writes this text to exe and later checks compare it byte for byte. It is never started, so
// plain text will do.
const std::string old_exe = "the running executable, version 1.9";
const std::string asset = "/dl/VantorrCorvaneArcadeRE-2.0.1-linux-x86_64.zip";

// The cast drops fractions, so 49.9 ms counts as 49 and still passes a limit of 50.
long long ms_since(clock_type::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count();
}

// The search goes on one character after each hit, so overlapping hits count too: "aaa" holds "aa"
// twice.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class UpdateWorker : public ::testing::Test {
 protected:
  // The order matters: the server needs the certificate, and the release URL needs the listening
  // server's address. After a failed ASSERT here the test body is skipped, but TearDown still
  // runs.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = update_temp_dir(std::string(info->test_suite_name()) + "_" + info->name());
    ASSERT_TRUE(make_certificate(dir / "trusted.pem", "corvane test", trusted));
    log_path = dir / "update.log";
    ASSERT_EQ(log_open(log_path.c_str()), 0);
    exe = dir / "VantorrCorvaneArcadeRE";
    write_whole_file(exe, old_exe);
    server = std::make_unique<tls_test_server>(trusted);
    ASSERT_TRUE(server->listening());
    // The limits as the launcher has them: only a cancellation ends a silent transfer early.
    config.release_url = server->url("/release");
    config.ca_file = trusted.cert_file;
    teller = read_whole_file(VERSION_TELLER);
    ASSERT_GT(teller.size(), 1000u);
    // runnable() subtracts this size from an unsigned count. The smallest count in use is 150000,
    // so the limit keeps the result from wrapping and leaves at least 50000 filler bytes.
    ASSERT_LT(teller.size(), 100000u);
    setenv("TELLER_SAYS", "VantorrCorvaneArcadeRE 2.0.1", 1);
  }
  // The worker ends first, while the server it talks to and the log it writes to are still there.
  void TearDown() override {
    update_worker_stop(worker, 2000);
    server.reset();
    log_close();
    free_certificate(trusted);
  }
  // The caller's download says how the server behaves (status, silence, pace) and only its body is
  // filled in here. The digest is taken from the same archive, so document and download agree.
  void publish(const std::string& archive, canned_answer download) {
    download.body = archive;
    server->answer(asset, download);
    server->answer("/release",
                   {200,
                    release_document("v2.0.1", {{"VantorrCorvaneArcadeRE-2.0.1-linux-x86_64.zip", server->url(asset),
                                                 "\"digest\": \"sha256:" + sha256_hex(archive) + "\""}}),
                    "", false});
  }
  // The archive's executable is a stand-in that tells the released version when started.
  std::string runnable(std::size_t n) const { return teller + executable_bytes(n - teller.size(), 3); }
  // exe_bytes is the size before packing and must not be below teller.size(), see runnable().
  std::string archive_of(std::size_t exe_bytes) {
    return make_zip(dir, {{"VantorrCorvaneArcadeRE", runnable(exe_bytes), true}});
  }
  // Polls as the menu does, once per 10 ms frame, until the update ends or limit_ms pass; every
  // status text shown is kept. The result of the last poll.
  update_poll_result frames(long long limit_ms, std::vector<std::string>& shown, long long& slowest_poll_ms) {
    const auto start = clock_type::now();
    update_poll_result r = update_poll_result::running;
    while (r == update_poll_result::running && ms_since(start) < limit_ms) {
      const auto before = clock_type::now();
      r = update_worker_poll(worker, state);
      // Only the poll is timed, not the sleep. The maximum is kept in the caller's variable and
      // carries over from one call to the next.
      slowest_poll_ms = std::max(slowest_poll_ms, ms_since(before));
      // A text is kept only when it differs from the one before, so a text that stays for sixty
      // frames appears once.
      if (shown.empty() || shown.back() != state.status_text) shown.emplace_back(state.status_text);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running here means that limit_ms ran out first.
    return r;
  }
  // An install leaves the previous executable as .old, so neither that file nor a .new may exist
  // after a cancellation.
  void expect_nothing_written(const std::string& what) {
    EXPECT_EQ(read_whole_file(exe), old_exe) << what;
    EXPECT_FALSE(fs::exists(exe.string() + ".new")) << what;
    EXPECT_FALSE(fs::exists(exe.string() + ".old")) << what;
  }
  std::string log_text() const { return read_whole_file(log_path); }

  test_certificate trusted;
  std::string teller;  // the version-telling stand-in's bytes
  fs::path dir, log_path, exe;
  std::unique_ptr<tls_test_server> server;
  update_config config;
  update_worker worker;
  update_state state;
};

// Both rows use the same worker and server, so the second also shows that a cancelled worker can
// be started again.
TEST_F(UpdateWorker, EscEndsATransferToASilentServerAtOnceWithNothingWritten) {
  struct row {
    const char* what;
    bool document_silent;  // else the document answers and the download is silent
    const char* shown_while_waiting;
  };
  const row rows[] = {
      {"silent release document", true, "CHECKING FOR UPDATES..."},
      {"silent download", false, "DOWNLOADING 0.0 MB"},
  };
  for (const row& r : rows) {
    publish(archive_of(150000), {200, "", "", !r.document_silent});
    // This has to follow publish(), which sets an answer for /release itself.
    if (r.document_silent) server->answer("/release", {200, "", "", true});
    const int gone_before = server->clients_gone();
    ASSERT_TRUE(update_worker_start(worker, config, exe.string())) << r.what;
    EXPECT_FALSE(update_worker_start(worker, config, exe.string())) << r.what << ": one at a time";
    // The log grows over both rows. Its size now lets the counts below look only at what this run
    // adds.
    const std::size_t log_before = log_text().size();

    // Frames keep coming while the server says nothing.
    std::vector<std::string> shown;
    long long slowest = 0;
    // The time limit ends this loop, after at most about 60 polls; any other result would mean the
    // transfer gave up by itself.
    EXPECT_EQ(frames(600, shown, slowest), update_poll_result::running) << r.what;
    EXPECT_LT(slowest, 50) << r.what;
    // The silent download has shown the checking text before, so only the last text counts. It has
    // no percentage because no size has arrived.
    EXPECT_EQ(shown.back(), r.shown_while_waiting) << r.what;

    const auto cancelled = clock_type::now();
    update_worker_cancel(worker);
    EXPECT_TRUE(update_worker_cancelling(worker)) << r.what;
    shown.clear();
    // The limit is looser than the second allowed below, so a late end fails on its time and not
    // as a transfer still running.
    EXPECT_EQ(frames(5000, shown, slowest), update_poll_result::ended) << r.what;
    EXPECT_LT(ms_since(cancelled), 1000) << r.what;
    EXPECT_STREQ(state.status_text, "UPDATE CANCELLED") << r.what;
    EXPECT_FALSE(update_worker_running(worker)) << r.what;
    // The end is reported by one poll only; the next one finds nothing to do.
    EXPECT_EQ(update_worker_poll(worker, state), update_poll_result::idle) << r.what;

    // The connection was closed, not left waiting: the server sees the client go.
    for (int i = 0; i < 100 && server->clients_gone() == gone_before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The server may notice the closing late, so the loop above gives it about a second, 100
    // rounds of 10 ms.
    EXPECT_EQ(server->clients_gone(), gone_before + 1) << r.what;
    const std::string log = log_text().substr(log_before);
    EXPECT_EQ(count_of(log, "update cancelled"), 1u) << r.what << "\n" << log;
    // A cancellation is the user's choice and must not be logged as a warning or an error.
    EXPECT_EQ(count_of(log, "[WARN ") + count_of(log, "[ERROR]"), 0u) << r.what << "\n" << log;
    expect_nothing_written(r.what);
  }
}

TEST_F(UpdateWorker, TheLaunchersEndAbortsASilentTransferAndJoins) {
  server->answer("/release", {200, "", "", true});
  ASSERT_TRUE(update_worker_start(worker, config, exe.string()));
  // Time for the worker to get into its request, so that the stop meets a transfer under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = clock_type::now();
  // Nothing polls in this test: the stop has to cancel and wait by itself, well within its 2000
  // ms.
  update_worker_stop(worker, 2000);
  EXPECT_LT(ms_since(start), 1000);
  EXPECT_FALSE(update_worker_running(worker));
  EXPECT_EQ(count_of(log_text(), "update cancelled"), 1u) << log_text();
  EXPECT_EQ(count_of(log_text(), "has not ended"), 0u) << log_text();
  expect_nothing_written("stopped");
}

TEST_F(UpdateWorker, ASlowDownloadShowsRisingProgress) {
  // About 300 kB in pieces of 16 KiB, one every 25 ms.
  const std::string archive = archive_of(300000);
  // 300000 bytes make about 19 pieces, so the download lasts nearly half a second and each piece
  // adds about 5 percent.
  publish(archive, {200, "", "", false, 16384, 25});
  ASSERT_TRUE(update_worker_start(worker, config, exe.string()));
  std::vector<std::string> shown;
  long long slowest = 0;
  EXPECT_EQ(frames(20000, shown, slowest), update_poll_result::installed) << log_text();
  EXPECT_LT(slowest, 50);
  EXPECT_EQ(read_whole_file(exe), runnable(300000));

  char total[32];
  // A megabyte is 1000000 bytes here, as in the status line: 300000 bytes give " OF 0.3 MB".
  std::snprintf(total, sizeof total, " OF %.1f MB", static_cast<double>(archive.size()) / 1e6);
  std::vector<int> percents;
  for (const std::string& s : shown) {
    int percent = -1;
    // The search for PERCENT is needed because sscanf would also read "DOWNLOADING 0.0 MB" as 0.
    if (s.find(" PERCENT - ") == std::string::npos || std::sscanf(s.c_str(), "DOWNLOADING %d", &percent) != 1) continue;
    EXPECT_NE(s.find(total), std::string::npos) << s;
    percents.push_back(percent);
  }
  // Fatal, because front() below must not be called on an empty list.
  ASSERT_GE(percents.size(), 4u) << ::testing::PrintToString(shown);
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
  EXPECT_LT(percents.front(), 50);
  EXPECT_EQ(shown.front(), "CHECKING FOR UPDATES...");
}

TEST(UpdateProgressText, StepsSizesAndBounds) {
  struct row {
    update_phase phase;
    long long received, expected;
    const char* text;
  };
  // The percentage is rounded down but the megabytes to the nearest tenth, so 7399999 of 7400000
  // bytes shows 99 percent beside 7.4 of 7.4. One byte too many stays at 100. An expected size of
  // -1 or 0 gives the text without a share.
  const row rows[] = {
      {update_phase::checking, 0, -1, "CHECKING FOR UPDATES..."},
      {update_phase::installing, 7400000, 7400000, "INSTALLING..."},
      {update_phase::downloading, 0, -1, "DOWNLOADING 0.0 MB"},
      {update_phase::downloading, 3100000, -1, "DOWNLOADING 3.1 MB"},
      {update_phase::downloading, 3100000, 0, "DOWNLOADING 3.1 MB"},  // a declared empty body has no share
      {update_phase::downloading, 0, 7400000, "DOWNLOADING 0 PERCENT - 0.0 OF 7.4 MB"},
      {update_phase::downloading, 3108000, 7400000, "DOWNLOADING 42 PERCENT - 3.1 OF 7.4 MB"},
      {update_phase::downloading, 7399999, 7400000, "DOWNLOADING 99 PERCENT - 7.4 OF 7.4 MB"},
      {update_phase::downloading, 7400000, 7400000, "DOWNLOADING 100 PERCENT - 7.4 OF 7.4 MB"},
      {update_phase::downloading, 7400001, 7400000, "DOWNLOADING 100 PERCENT - 7.4 OF 7.4 MB"},
      {update_phase::downloading, 1, 1, "DOWNLOADING 100 PERCENT - 0.0 OF 0.0 MB"},
  };
  for (const row& r : rows)
    EXPECT_EQ(update_progress_text(r.phase, r.received, r.expected), r.text) << r.received << " of " << r.expected;
}

}  // namespace
