// Child runs: posix_spawn with an argument vector, in the executable's folder, and a bounded wait.
#include "launcher/menu/run_game.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/log.h"

extern char** environ;

namespace {

// Children started without waiting; reaped by later calls so that no zombie piles up.
struct detached_children {
  std::mutex lock;
  std::vector<pid_t> pids;
};
// Children the process started without waiting, reaped by the process's one launcher.
detached_children g_detached;

void reap_detached() {
  std::lock_guard<std::mutex> hold(g_detached.lock);
  auto& pids = g_detached.pids;
  for (size_t i = 0; i < pids.size();) {
    const pid_t r = waitpid(pids[i], nullptr, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    pids[i] = pids.back();  // ended (or no longer ours): forget it
    pids.pop_back();
  }
}

// Blocks until the child ends; false when it is not a child of ours any more.
bool wait_blocking(pid_t pid) {
  for (;;) {
    if (waitpid(pid, nullptr, 0) == pid) return true;
    if (errno != EINTR) return false;
  }
}

// Polls the child for up to wait_ms; true once it has ended (and been reaped).
bool wait_bounded(pid_t pid, long wait_ms) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(wait_ms);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    const auto now = clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - now));
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
}

// The folder part of exe_path ("" when it has none: the child then starts in ours).
std::string folder_of(const char* exe_path) {
  const std::string path = exe_path;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A relative path names the program from the launcher's folder, but the child changes folder
// before it is loaded: make the path absolute first.
std::string absolute(const char* exe_path) {
  if (exe_path[0] == '/') return exe_path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return exe_path;
  return std::string(cwd) + "/" + exe_path;
}

// Spawns the child; 0 or the error number.
int spawn(const char* exe_path, const std::vector<std::string>& arguments, pid_t& pid) {
  const std::string program = absolute(exe_path);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  int err = posix_spawn_file_actions_init(&actions);
  if (err) return err;
  err = posix_spawnattr_init(&attr);
  if (err) {
    posix_spawn_file_actions_destroy(&actions);
    return err;
  }
  const std::string folder = folder_of(program.c_str());
  if (!folder.empty()) err = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Only stdin, stdout and stderr pass to the child, whatever the launcher's libraries left open
  // without close-on-exec (audio, X11, the log).
  if (!err) err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The child starts with no blocked signals and no ignored ones, whatever the launcher's threads
  // and libraries set up.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (!err) err = posix_spawnattr_setsigmask(&attr, &none);
  if (!err) err = posix_spawnattr_setsigdefault(&attr, &all);
  if (!err) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (!err) err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

}  // namespace

int run_game(const char* exe_path, const std::vector<std::string>& arguments, long wait_ms) {
  reap_detached();
  pid_t pid = 0;
  const int err = spawn(exe_path, arguments, pid);
  if (err) {
    LOG_ERROR_F("cannot start %s (error %lu)", exe_path, static_cast<unsigned long>(err));
    return 1;
  }
  if (wait_ms == 0) {
    std::lock_guard<std::mutex> hold(g_detached.lock);
    g_detached.pids.push_back(pid);
  } else if (wait_ms < 0) {
    wait_blocking(pid);
  } else if (!wait_bounded(pid, wait_ms)) {
    LOG_WARN_F("%s still running after %ld ms: terminated", exe_path, wait_ms);
    kill(pid, SIGKILL);
    wait_blocking(pid);
  }
  return 0;
}
