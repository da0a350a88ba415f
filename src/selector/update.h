// Update check and self-update against the project's latest-release document.
#pragma once

#include <string>

#include "selector/update_state.h"

// Where the release document lives and how the client trusts the server. The launcher reads the
// address from its settings file; ca_file is empty for the system's trust store.
struct update_config {
  std::string release_url;
  std::string ca_file;
};

// The background check started with every launcher: fetches the release document and publishes a
// newer version into state (text first, then the flag). Returns 0.
int check_thread(update_state& state, const update_config& config);
// The update button's work on the launcher's thread: 1 when the new executable is installed at
// exe_path and the launcher must restart into it; 0 with state.status_text set otherwise.
int update(update_state& state, const update_config& config, const char* exe_path);
