// Child processes through posix_spawn: output files opened and the working folder changed in the
// child, the parent polling for the end so that a run past its time can be killed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/child_process.h"

extern char** environ;

namespace support {

child_result run_child(const child_run& run) {
  child_result result;
  std::vector<std::string> current;
  for (char** e = environ; *e; ++e) current.emplace_back(*e);
  std::vector<std::string> env_text = child_environment(current, run.env_drop, run.env_add);
  std::vector<char*> env;
  for (std::string& s : env_text) env.push_back(s.data());
  env.push_back(nullptr);
  const std::string path = run.program.string();
  std::vector<std::string> args = run.args;
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Relative output paths are the caller's, so they are made whole before the child changes folder.
  const std::string out = run.out.empty() ? "/dev/null" : std::filesystem::absolute(run.out).string();
  const std::string err = run.err.empty() ? "" : std::filesystem::absolute(run.err).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!run.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
  pid_t pid = -1;
  const auto t0 = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.error = "cannot start " + path + ": " + std::strerror(spawned);
    return result;
  }
  result.started = true;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() > run.timeout_s) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  result.code = !result.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace support
