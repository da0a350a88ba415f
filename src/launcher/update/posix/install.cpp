// The executable swap. The running executable is moved aside only after the new one is completely
// written and synced, and moved back when the new one cannot take its place.
#include "launcher/update/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"

bool write_new_file(const char* path, std::string_view data, unsigned mode) {
  // The old file has to go first because O_EXCL below refuses an existing one. A file that was not
  // there (ENOENT) is the normal case.
  if (std::remove(path) != 0 && errno != ENOENT) {
    LOG_ERROR_F("update: cannot delete %s: %s", path, std::strerror(errno));
    return false;
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    LOG_ERROR_F("update: cannot create %s: %s", path, std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  // write may take fewer bytes than asked, so done moves on by what was accepted and the next call
  // continues from there. An interrupted call is repeated.
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int write_error = done == data.size() ? 0 : errno;
  // The mode is set exactly (the umask must not strip the run permission) and the data synced
  // before the running executable is moved.
  const bool ok = write_error == 0 && fchmod(fd, static_cast<mode_t>(mode)) == 0 && fsync(fd) == 0;
  // errno is saved here because the close that follows may overwrite it. The message reports the
  // first failure: the write, then fchmod or fsync, then close.
  const int sync_error = ok ? 0 : errno;
  // close stands first in the condition so that the descriptor is released on the failure path
  // too.
  if (close(fd) != 0 || !ok) {
    LOG_ERROR_F("update: writing %s failed after %zu of %zu bytes: %s", path, done, data.size(),
                std::strerror(write_error  ? write_error
                              : sync_error ? sync_error
                                           : errno));
    std::remove(path);
    return false;
  }
  return true;
}

bool install_executable(const char* exe_path, std::string_view data, rename_fn rename_file) {
  // A lambda without captures converts to the plain function pointer that rename_fn is.
  if (!rename_file) rename_file = [](const char* from, const char* to) { return std::rename(from, to); };
  if (!exe_path || !*exe_path) {
    LOG_ERROR_F("update: no executable path to install to");
    return false;
  }
  struct stat info {};
  if (stat(exe_path, &info) != 0) {
    LOG_ERROR_F("update: cannot read %s: %s", exe_path, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    LOG_ERROR_F("update: %s is not a regular file", exe_path);
    return false;
  }
  const std::string exe = exe_path, fresh = exe + ".new", old = exe + ".old";
  // The mask drops the file type bits from st_mode and keeps the permissions: 0100755 becomes
  // 0755. Up to here the executable has not been touched, so a failure needs no undoing.
  if (!write_new_file(fresh.c_str(), data, info.st_mode & 07777)) return false;
  // Failing to delete the old copy is just a warning: a POSIX rename replaces an existing file at
  // the target, so the move below can still succeed.
  if (std::remove(old.c_str()) != 0 && errno != ENOENT)
    LOG_WARN_F("update: cannot delete %s: %s", old.c_str(), std::strerror(errno));
  bool installed = false;
  // If this first move fails, the executable is still under its own name and there is nothing to
  // restore. If the second one fails, the name is vacant, so the old file is moved back.
  if (rename_file(exe.c_str(), old.c_str()) != 0) {
    LOG_ERROR_F("update: cannot move %s to %s: %s", exe.c_str(), old.c_str(), std::strerror(errno));
  } else if (rename_file(fresh.c_str(), exe.c_str()) != 0) {
    LOG_ERROR_F("update: cannot move %s to %s: %s; restoring the previous executable", fresh.c_str(), exe.c_str(),
                std::strerror(errno));
    if (rename_file(old.c_str(), exe.c_str()) != 0)
      LOG_ERROR_F("update: cannot move %s back to %s: %s", old.c_str(), exe.c_str(), std::strerror(errno));
  } else {
    installed = true;
  }
  // After a successful swap the ".new" name is already gone and ENOENT is expected; after a failed
  // one this deletes the unused download.
  if (std::remove(fresh.c_str()) != 0 && errno != ENOENT)
    LOG_WARN_F("update: cannot delete %s: %s", fresh.c_str(), std::strerror(errno));
  return installed;
}

void remove_old_executable(const char* exe_path) {
  if (!exe_path || !*exe_path) return;
  const std::string old = std::string(exe_path) + ".old";
  // ENOENT is the usual outcome, when no update has left a file behind, and is not logged.
  if (std::remove(old.c_str()) != 0 && errno != ENOENT)
    LOG_WARN_F("update: cannot delete the previous executable %s: %s", old.c_str(), std::strerror(errno));
}
