// The background update check and the update button: fetch the release document, compare
// versions, download and verify the archive, take the executable out and install it.
#include "launcher/update/update.h"

#include <cstdio>

#include "base/log.h"
#include "base/sha256.h"
#include "launcher/update/install.h"
#include "launcher/update/release.h"
#include "launcher/update/update_archive.h"
#include "launcher/update/version.h"
#include "launcher/update/version_probe.h"
#include "launcher/update/web_get.h"

namespace {

// A smaller file cannot be the program; it is an error page or a placeholder.
constexpr std::size_t min_executable_bytes = 100000;

void set_status(update_state& state, const char* text) {
  std::snprintf(state.status_text, sizeof state.status_text, "%s", text);
}

// The archive must hash to the digest the release publishes for it.
bool download_verified(const std::string& archive, const release_info& release) {
  if (release.sha256.empty()) {
    LOG_ERROR_F("the release publishes no SHA-256 digest for %s; download discarded", release.zip_url.c_str());
    return false;
  }
  const std::string actual = sha256_hex(archive);
  if (actual != release.sha256) {
    LOG_ERROR_F("SHA-256 of the download is %s, the release publishes %s; download discarded", actual.c_str(),
                release.sha256.c_str());
    return false;
  }
  return true;
}

bool cancelled(const update_progress* progress) { return progress && progress->transfer.cancel.load(); }

// The one outcome of a cancelled update: nothing was written.
int cancelled_update(update_state& state) {
  LOG_INFO_F("update cancelled; nothing was written");
  set_status(state, "UPDATE CANCELLED");
  return 0;
}

void set_phase(update_progress* progress, update_phase phase) {
  if (progress) progress->phase.store(phase);
}

}  // namespace

int check_thread(update_state& state, const update_config& config) {
  release_info release;
  const bool found = fetch_release(config, release) == 0;
  LOG_INFO_F("update check: %s (latest %s, this %s)", found ? "ok" : "no answer", release.version.c_str(),
             program_version);
  // The flag goes from 0 to 1 once; after that the menu may read the text at any time.
  if (found && version_newer(release.version.c_str(), program_version) &&
      state.update_available.load(std::memory_order_acquire) == 0) {
    std::snprintf(state.latest_version, sizeof state.latest_version, "%s", release.version.c_str());
    state.update_available.exchange(1, std::memory_order_release);
  }
  return 0;
}

int update(update_state& state, const update_config& config, const char* exe_path, update_progress* progress) {
  web_progress* transfer = progress ? &progress->transfer : nullptr;
  set_phase(progress, update_phase::checking);
  release_info release;
  if (fetch_release(config, release, transfer) != 0) {
    if (cancelled(progress)) return cancelled_update(state);
    LOG_WARN_F("no release found at %s", config.release_url.c_str());
    set_status(state, "UPDATE CHECK FAILED");
    return 0;
  }
  if (cancelled(progress)) return cancelled_update(state);
  if (!version_newer(release.version.c_str(), program_version)) {
    char text[sizeof state.status_text];
    std::snprintf(text, sizeof text, "UP TO DATE - V%s", program_version);
    set_status(state, text);
    return 0;
  }
  LOG_INFO_F("update: %s from %s", release.version.c_str(), release.zip_url.c_str());
  std::string archive;
  web_request request;
  request.ca_file = config.ca_file;
  request.connect_timeout_ms = config.connect_timeout_ms;
  request.total_timeout_ms = config.download_timeout_ms;
  request.max_bytes = config.max_download_bytes;
  request.progress = transfer;
  if (release.zip_url.empty()) {
    // Nothing was downloaded: the release document is what failed.
    LOG_ERROR_F("the release has no ZIP asset");
    set_status(state, "UPDATE CHECK FAILED");
    return 0;
  }
  set_phase(progress, update_phase::downloading);
  if (web_get(release.zip_url.c_str(), request, archive) != 0) {
    if (cancelled(progress)) return cancelled_update(state);
    LOG_ERROR_F("download of %s failed", release.zip_url.c_str());
    set_status(state, "DOWNLOAD FAILED");
    return 0;
  }
  set_phase(progress, update_phase::installing);
  std::string exe;
  bool installed = false;
  if (download_verified(archive, release) && extract_executable(archive, config.max_executable_bytes, exe)) {
    std::string().swap(archive);  // the download is no longer needed
    if (exe.size() <= min_executable_bytes) LOG_ERROR_F("the executable in the archive has only %zu bytes", exe.size());
    else if (cancelled(progress)) return cancelled_update(state);  // the last moment before anything is written
    else if (downloaded_executable_tells_version(exe_path, exe, release.version.c_str(), config.version_timeout_ms))
      installed = install_executable(exe_path, exe);
  }
  if (!installed) {
    set_status(state, "UPDATE FAILED");
    return 0;
  }
  LOG_INFO_F("updated to %s, restarting", release.version.c_str());
  return 1;
}
