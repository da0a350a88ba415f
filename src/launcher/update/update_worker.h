// The update button's work on a thread of its own, so that the menu keeps drawing and reading
// input while the release document and the archive come in. The worker never touches the window
// or GL: the menu polls it once per frame and shows what it reports.
#pragma once

#include <memory>
#include <string>

#include "launcher/update/update.h"
#include "launcher/update/update_state.h"

struct update_job;  // shared by the menu and the worker thread

struct update_worker {
  std::shared_ptr<update_job> job;  // empty while no update runs
};

// What poll reports to the menu.
enum class update_poll_result {
  idle,       // no update runs
  running,    // the status text shows its progress
  ended,      // it ended without installing; the status text shows the outcome
  installed,  // the new executable is in place: restart into it
};

// Starts the update on a new thread with its own copy of the settings. False (with the reason
// logged) when one runs already or no thread can be started.
bool update_worker_start(update_worker& w, const update_config& config, const std::string& exe_path);
// True from start until poll has reported the end.
bool update_worker_running(const update_worker& w);
// True once cancel was asked for the running update.
bool update_worker_cancelling(const update_worker& w);
// Asks the running update to stop: its transfer is aborted and nothing is written.
void update_worker_cancel(update_worker& w);
// Once per frame on the menu's thread: writes the progress or the outcome into shown.status_text.
update_poll_result update_worker_poll(update_worker& w, update_state& shown);
// At the launcher's end: cancels a running update and waits for its thread at most wait_ms; a
// thread that has not ended by then (a system call that ignores the cancellation) is left to end
// with the process: it writes nothing once cancelled.
void update_worker_stop(update_worker& w, int wait_ms);

// The status line for a step: "CHECKING FOR UPDATES...", "DOWNLOADING 42 PERCENT - 3.1 OF 7.4 MB"
// (or "DOWNLOADING 3.1 MB" while the size is unknown), "INSTALLING...". Megabytes of 10^6 bytes.
std::string update_progress_text(update_phase phase, long long received, long long expected);
