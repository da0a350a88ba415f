/*
 * Gives the rest of the program one set of file, path and clock calls, with the Windows or POSIX
 * form chosen at compile time. The functions share no state of their own. Failed replacements
 * report through errno on both systems, so the Windows branch translates its error codes and asks
 * creation_error whether the target is a folder.
 */
#include "shell/os_files.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool sync_file(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

bool replace_file(const char* from, const char* to) {
#ifdef _WIN32
  // rename() refuses an existing target on Windows.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // Read before anything else, because the calls inside creation_error may overwrite the last
  // error.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) errno = ENOENT;
  else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) errno = creation_error(to, EACCES);
  else errno = EIO;
  return false;
#else
  return std::rename(from, to) == 0;
#endif
}

int creation_error(const char* path, int error) {
#ifdef _WIN32
  if (error == EACCES && path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  }
#else
  (void)path;
#endif
  return error;
}

bool is_full_path(const char* path) {
  if (!path || !path[0]) return false;
  if (path[0] == '/') return true;
#ifdef _WIN32
  const bool separator0 = path[0] == '\\';
  // "C:foo" is relative to the drive's current folder, so a separator must follow the colon. The
  // tests run left to right and stop at the terminator of a short string.
  const bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
                     (path[2] == '/' || path[2] == '\\');
  return separator0 || drive;
#else
  return false;
#endif
}

std::tm local_time(std::time_t seconds) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

std::size_t running_exe_path(char* buffer, std::size_t size) {
  if (size < 2) return 0;
#ifdef _WIN32
  const DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
  if (n == 0 || n >= size) return 0;  // unknown or cut short
  for (DWORD i = 0; i < n; ++i)
    if (buffer[i] == '\\') buffer[i] = '/';
  return n;
#else
  // readlink adds no terminator and cuts silently, so one byte is held back and a result filling
  // all size - 1 bytes counts as not fitting.
  const ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= size - 1) return 0;
  buffer[n] = '\0';
  return static_cast<std::size_t>(n);
#endif
}
