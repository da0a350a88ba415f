// The file and clock calls of base/os_files.h on Linux.
#include "base/os_files.h"

#include <unistd.h>

#include <cerrno>

bool sync_file(std::FILE* f) { return fsync(fileno(f)) == 0; }

// POSIX rename swaps the target in one step: another process opening it finds the old file or the
// new one.
bool replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

int creation_error(const char*, int error) { return error; }

bool is_full_path(const char* path) { return path && path[0] == '/'; }

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::size_t running_exe_path(char* buffer, std::size_t size) {
  if (size < 2) return 0;
  const ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
  // readlink adds no terminator and does not report a cut, so a result filling the whole size - 1
  // bytes counts as too long.
  if (n <= 0 || static_cast<std::size_t>(n) >= size - 1) return 0;
  buffer[n] = '\0';
  return static_cast<std::size_t>(n);
}
