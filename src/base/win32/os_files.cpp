// The file and clock calls of base/os_files.h on Windows.
#include "base/os_files.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

bool sync_file(std::FILE* f) { return _commit(_fileno(f)) == 0; }

bool replace_file(const char* from, const char* to) {
  // rename() refuses an existing target on Windows.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // Fetched at once, before another system call can replace it, then turned into the errno that
  // callers look at.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) errno = ENOENT;
  else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) errno = creation_error(to, EACCES);
  else errno = EIO;
  return false;
}

int creation_error(const char* path, int error) {
  if (error == EACCES && path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  }
  return error;
}

bool is_full_path(const char* path) {
  if (!path || !path[0]) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  // The tests stop at the first mismatch, so a short text such as "C:" is not read past its
  // terminator. "C:file" depends on the drive's current folder and gives false.
  return letter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

std::tm local_time(std::time_t seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  return local;
}

std::size_t running_exe_path(char* buffer, std::size_t size) {
  if (size < 2) return 0;
  // A path that does not fit returns size itself, which the next line tells apart from a full
  // result.
  const DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
  if (n == 0 || n >= size) return 0;  // unknown or cut short
  for (DWORD i = 0; i < n; ++i)
    if (buffer[i] == '\\') buffer[i] = '/';
  return n;
}
