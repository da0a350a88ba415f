// The update on a worker thread: the menu starts it, polls it each frame and may cancel it; the
// outcome comes back through the job record (the worker's own status text, published by the
// finished flag).
#include "launcher/update/update_worker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "base/log.h"

struct update_job {
  update_config config;
  std::string exe_path;
  update_progress progress;
  update_state outcome;               // the worker's status text; read once finished is set
  int result = 0;                     // update()'s answer; read once finished is set
  std::atomic<bool> finished{false};  // set last by the worker
  bool cancel_asked = false;          // the menu's thread only
  std::thread thread;                 // the menu's thread only
};

namespace {

void show(update_state& shown, const std::string& text) {
  std::snprintf(shown.status_text, sizeof shown.status_text, "%s", text.c_str());
}

}  // namespace

bool update_worker_start(update_worker& w, const update_config& config, const std::string& exe_path) {
  if (w.job) {
    LOG_WARN_F("an update runs already");
    return false;
  }
  auto job = std::make_shared<update_job>();
  job->config = config;
  job->exe_path = exe_path;
  job->progress.phase.store(update_phase::checking);
  try {
    // The thread keeps the job alive for as long as it runs, so the menu may let go of it first.
    job->thread = std::thread([job] {
      job->result = update(job->outcome, job->config, job->exe_path.c_str(), &job->progress);
      job->finished.store(true, std::memory_order_release);
    });
  } catch (const std::system_error& e) {
    LOG_ERROR_F("cannot start the update: %s", e.what());
    return false;
  }
  w.job = std::move(job);
  return true;
}

bool update_worker_running(const update_worker& w) { return w.job != nullptr; }

bool update_worker_cancelling(const update_worker& w) { return w.job && w.job->cancel_asked; }

void update_worker_cancel(update_worker& w) {
  if (!w.job || w.job->cancel_asked) return;
  w.job->cancel_asked = true;
  web_cancel(w.job->progress.transfer);
}

update_poll_result update_worker_poll(update_worker& w, update_state& shown) {
  if (!w.job) return update_poll_result::idle;
  update_job& job = *w.job;
  if (!job.finished.load(std::memory_order_acquire)) {
    const web_progress& t = job.progress.transfer;
    show(shown, job.cancel_asked
                    ? std::string("UPDATE CANCELLED")
                    : update_progress_text(job.progress.phase.load(), t.received.load(), t.expected.load()));
    return update_poll_result::running;
  }
  job.thread.join();  // it has returned from update(): the join does not wait
  show(shown, job.outcome.status_text);
  const int result = job.result;
  w.job.reset();
  return result == 1 ? update_poll_result::installed : update_poll_result::ended;
}

void update_worker_stop(update_worker& w, int wait_ms) {
  if (!w.job) return;
  update_worker_cancel(w);
  update_job& job = *w.job;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (!job.finished.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (job.finished.load(std::memory_order_acquire)) {
    job.thread.join();
  } else {
    LOG_WARN_F("the cancelled update has not ended after %d ms; it ends with the launcher", wait_ms);
    job.thread.detach();
  }
  w.job.reset();
}

std::string update_progress_text(update_phase phase, long long received, long long expected) {
  char text[96];
  switch (phase) {
    case update_phase::idle:
    case update_phase::checking: return "CHECKING FOR UPDATES...";
    case update_phase::installing: return "INSTALLING...";
    case update_phase::downloading: break;
  }
  if (received < 0) received = 0;
  const double mb = 1e6;
  if (expected > 0) {
    const long long shown = received < expected ? received : expected;
    std::snprintf(text, sizeof text, "DOWNLOADING %lld PERCENT - %.1f OF %.1f MB", shown * 100 / expected,
                  static_cast<double>(shown) / mb, static_cast<double>(expected) / mb);
  } else {
    std::snprintf(text, sizeof text, "DOWNLOADING %.1f MB", static_cast<double>(received) / mb);
  }
  return text;
}
