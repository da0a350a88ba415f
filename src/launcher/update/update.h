// Update check and self-update against the project's latest-release document.
#pragma once

#include <cstddef>
#include <string>

#include "launcher/update/update_state.h"
#include "launcher/update/web_get.h"

// Where the release document lives and how the client trusts the server. The launcher reads the
// address from its settings file; ca_file is empty for the system's trust store. The limits keep
// their defaults in the launcher; tests shorten them.
struct update_config {
  std::string release_url;
  std::string ca_file;
  long connect_timeout_ms = 10000;                // connecting and the TLS handshake
  long document_timeout_ms = 30000;               // the whole release document request
  long download_timeout_ms = 600000;              // the whole archive download
  long version_timeout_ms = 10000;                // the new executable's --version run before the swap
  std::size_t max_document_bytes = 1u << 20;      // a larger release document fails
  std::size_t max_download_bytes = 256u << 20;    // a larger archive fails
  std::size_t max_executable_bytes = 256u << 20;  // an executable claiming or inflating to more is refused
};

// The background check started with every launcher: fetches the release document and publishes a
// newer version into state (text first, then the flag). Returns 0.
int check_thread(update_state& state, const update_config& config);
// Which step of the update button's work runs, for the menu's status line.
enum class update_phase { idle, checking, downloading, installing };

// The update button's work watched from another thread: the step, the running request's progress
// and the way to stop it (web_cancel on transfer).
struct update_progress {
  std::atomic<update_phase> phase{update_phase::idle};
  web_progress transfer;
};

// The update button's work: 1 when the new executable is installed at exe_path and the launcher
// must restart into it; 0 with state.status_text set otherwise. With progress, the steps and the
// transfers are reported there, and a cancellation ends the work before anything is written
// ("UPDATE CANCELLED", one log line).
int update(update_state& state, const update_config& config, const char* exe_path, update_progress* progress = nullptr);
