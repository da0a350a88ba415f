// Before a downloaded executable replaces the running one, it is started once with --version and
// must tell the version the release announced: a file that does not run here (the other system's
// program, a damaged build), hangs, fails or is another version is never installed.
#pragma once

#include <string>
#include <string_view>

// What one start of "<path> --version" gave.
struct probe_run {
  bool started = false;    // the program could be started at all
  bool timed_out = false;  // still running at the end of the wait; it was killed
  int exit_code = -1;      // valid when started and not timed out
  std::string output;      // the start of its standard output (at most probe_output_bytes)
  std::string why;         // why it could not be started
};

inline constexpr std::size_t probe_output_bytes = 4096;

// Starts path with the one argument "--version", standard input and error on the null device and
// standard output read back, and waits for it at most timeout_ms (then kills it). Per system.
probe_run run_version_probe(const char* path, long timeout_ms);

// Writes data as a new file at path that its owner may run (an existing file is replaced). False,
// with the reason logged, when the file could not be written whole; nothing is left then.
bool write_probe_file(const char* path, std::string_view data);
// Deletes the probe file (on Windows waiting briefly for the ended program to let it go).
void remove_probe_file(const char* path);

// Where the downloaded executable is tried before it is installed: beside the executable, as
// "<exe>.check" ("<exe>.check.exe" on Windows, which runs only files named so).
std::string version_probe_path(const char* exe_path);

// Empty when the run printed "VantorrCorvaneArcadeRE <version>" as its first line and exited
// with 0; else the reason, for the log.
std::string version_probe_verdict(const probe_run& run, const char* version);

// Writes data to version_probe_path(exe_path), starts it with --version (waiting at most
// timeout_ms) and removes it again. True when it told version; otherwise false with the reason
// logged at ERROR.
bool downloaded_executable_tells_version(const char* exe_path, std::string_view data, const char* version,
                                         long timeout_ms);
