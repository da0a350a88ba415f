// Starting the downloaded executable with --version: posix_spawn with its standard output on a
// pipe that is read until the program ends or the wait is over; then it is killed.
#include "launcher/update/version_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/log.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

long ms_left(clock_type::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left > 0 ? static_cast<long>(left) : 0;
}

// Reads the pipe until its end or the deadline; keeps the first probe_output_bytes.
void read_output(int fd, clock_type::time_point deadline, std::string& output) {
  char chunk[1024];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(ms_left(deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;  // the wait is over (or poll failed)
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program closed its output
    const std::size_t room = probe_output_bytes - output.size();
    output.append(chunk, static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room);
  }
}

// Waits for pid until the deadline; true with its status when it ended.
bool wait_until(pid_t pid, clock_type::time_point deadline, int& status) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return true;  // not our child any more: nothing to wait for
    if (ms_left(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

probe_run run_version_probe(const char* path, long timeout_ms) {
  probe_run run;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    run.why = std::string("no pipe: ") + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char argument[] = "--version";
  std::string program = path;
  char* argv[] = {program.data(), argument, nullptr};
  pid_t pid = 0;
  const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    run.why = std::strerror(spawned);
    return run;
  }
  run.started = true;
  read_output(pipe_fds[0], deadline, run.output);
  close(pipe_fds[0]);
  int status = 0;
  if (!wait_until(pid, deadline, status)) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.timed_out = true;
    return run;
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

void remove_probe_file(const char* path) {
  if (std::remove(path) != 0 && errno != ENOENT)
    LOG_WARN_F("update: cannot delete %s: %s", path, std::strerror(errno));
}
