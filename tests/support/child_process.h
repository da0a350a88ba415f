// Starting a program as a child process and waiting for it, the same way on every system: the
// arguments reach the child unchanged, its standard output and error go to files, and a child
// still running after its time is killed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct child_run {
  std::filesystem::path program;
  std::vector<std::string> args;      // without the program's own name
  std::filesystem::path dir;          // working folder; empty: this process's
  std::filesystem::path out;          // standard output; empty: discarded
  std::filesystem::path err;          // standard error; empty: into the same file as out
  std::vector<std::string> env_drop;  // names left out of the child's environment
  std::vector<std::string> env_add;   // NAME=VALUE entries given to the child
  double timeout_s = 120;
};

struct child_result {
  bool started = false;
  bool timed_out = false;  // killed after timeout_s
  int code = -1;           // exit code; -1 when not started, killed or ended by a signal
  double seconds = 0;
  std::string error;  // why it could not be started
};

child_result run_child(const child_run& run);

// A run's arguments split at spaces (none of a test's arguments holds one).
std::vector<std::string> split_args(const std::string& text);

// The environment of this process less the names in drop, plus add (which comes first).
std::vector<std::string> child_environment(const std::vector<std::string>& current,
                                           const std::vector<std::string>& drop, const std::vector<std::string>& add);

}  // namespace support
