// Opening the project page.
#include "launcher/menu/page_open.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "base/log.h"

extern char** environ;

int open_page(const char* url) {
  if (!page_url_acceptable(url)) {
    LOG_ERROR_F("the project page address is not an https:// address without blanks: \"%s\"", url ? url : "");
    return 1;
  }
  std::string program = "xdg-open", address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    LOG_ERROR_F("cannot start xdg-open for %s (%s)", url, std::strerror(error));
    return 1;
  }
  LOG_INFO_F("opening the project page %s (xdg-open, process %d)", url, static_cast<int>(pid));
  // The opener hands the address to the browser and ends; nobody waits for it but its reaper.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return 0;
}
