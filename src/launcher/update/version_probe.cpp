// The started-version check: the judgement of a --version run and the probe file's life.
#include "launcher/update/version_probe.h"

#include "base/log.h"
#include "launcher/update/install.h"
#include "shell/program_name.h"

std::string version_probe_path(const char* exe_path) {
#ifdef _WIN32
  return std::string(exe_path) + ".check.exe";
#else
  return std::string(exe_path) + ".check";
#endif
}

std::string version_probe_verdict(const probe_run& run, const char* version) {
  if (!run.started) return "it could not be started: " + run.why;
  if (run.timed_out) return "it did not end in time and was stopped";
  if (run.exit_code != 0) return "it ended with code " + std::to_string(run.exit_code);
  std::string_view line = run.output;
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string expected = std::string(program_name) + " " + version;
  if (line != expected) {
    std::string shown(line.substr(0, 80));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "it says '" + shown + "', not '" + expected + "'";
  }
  return {};
}

bool write_probe_file(const char* path, std::string_view data) { return write_new_file(path, data, 0700); }

bool downloaded_executable_tells_version(const char* exe_path, std::string_view data, const char* version,
                                         long timeout_ms) {
  const std::string probe = version_probe_path(exe_path);
  if (!write_probe_file(probe.c_str(), data)) return false;
  const probe_run run = run_version_probe(probe.c_str(), timeout_ms);
  remove_probe_file(probe.c_str());
  const std::string why = version_probe_verdict(run, version);
  if (!why.empty()) {
    LOG_ERROR_F("update: the new executable is not version %s: %s", version, why.c_str());
    return false;
  }
  LOG_INFO_F("update: the new executable tells version %s", version);
  return true;
}
