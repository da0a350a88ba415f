// The executable swap on Windows. A running executable cannot be overwritten or deleted, but it
// can be renamed: it moves aside to "<exe>.old" only after the new one is completely written and
// flushed, and moves back when the new one cannot take its place.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/update/install.h"

namespace {

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Deletes path; a read-only file (an executable unpacked with that attribute, then moved aside)
// loses the attribute first. True when the file is gone, ERROR_SUCCESS or the error otherwise.
DWORD delete_file(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return ERROR_SUCCESS;
  DWORD error = GetLastError();
  if (missing(error)) return ERROR_SUCCESS;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
    if (DeleteFileW(path.c_str())) return ERROR_SUCCESS;
    error = GetLastError();
    SetFileAttributesW(path.c_str(), attributes);
  }
  return error;
}

int move_file(const char* from, const char* to) {
  const std::wstring source = system_wide(from), target = system_wide(to);
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

}  // namespace

bool write_new_file(const char* path, std::string_view data, unsigned) {
  const std::wstring file = system_wide(path);
  if (const DWORD error = delete_file(file)) {
    LOG_ERROR_F("update: cannot delete %s: %s", path, system_error_text(error).c_str());
    return false;
  }
  const HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    LOG_ERROR_F("update: cannot create %s: %s", path, system_error_text(GetLastError()).c_str());
    return false;
  }
  std::size_t done = 0;
  DWORD error = ERROR_SUCCESS;
  while (done < data.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(h, data.data() + done, want, &wrote, nullptr) || wrote == 0) {
      error = GetLastError();
      break;
    }
    done += wrote;
  }
  if (error == ERROR_SUCCESS && !FlushFileBuffers(h)) error = GetLastError();
  if (!CloseHandle(h) && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS || done != data.size()) {
    LOG_ERROR_F("update: writing %s failed after %zu of %zu bytes: %s", path, done, data.size(),
                system_error_text(error).c_str());
    DeleteFileW(file.c_str());
    return false;
  }
  return true;
}

bool install_executable(const char* exe_path, std::string_view data, rename_fn rename_file) {
  if (!rename_file) rename_file = move_file;
  if (!exe_path || !*exe_path) {
    LOG_ERROR_F("update: no executable path to install to");
    return false;
  }
  const DWORD attributes = GetFileAttributesW(system_wide(exe_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    LOG_ERROR_F("update: cannot read %s: %s", exe_path, system_error_text(GetLastError()).c_str());
    return false;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    LOG_ERROR_F("update: %s is not a regular file", exe_path);
    return false;
  }
  const std::string exe = exe_path, fresh = exe + ".new", old = exe + ".old";
  if (!write_new_file(fresh.c_str(), data, 0)) return false;
  if (const DWORD error = delete_file(system_wide(old.c_str())))
    LOG_WARN_F("update: cannot delete %s: %s", old.c_str(), system_error_text(error).c_str());
  bool installed = false;
  if (rename_file(exe.c_str(), old.c_str()) != 0) {
    LOG_ERROR_F("update: cannot move %s to %s: %s", exe.c_str(), old.c_str(),
                system_error_text(GetLastError()).c_str());
  } else if (rename_file(fresh.c_str(), exe.c_str()) != 0) {
    LOG_ERROR_F("update: cannot move %s to %s: %s; restoring the previous executable", fresh.c_str(), exe.c_str(),
                system_error_text(GetLastError()).c_str());
    if (rename_file(old.c_str(), exe.c_str()) != 0)
      LOG_ERROR_F("update: cannot move %s back to %s: %s", old.c_str(), exe.c_str(),
                  system_error_text(GetLastError()).c_str());
  } else {
    installed = true;
  }
  if (const DWORD error = delete_file(system_wide(fresh.c_str())))
    LOG_WARN_F("update: cannot delete %s: %s", fresh.c_str(), system_error_text(error).c_str());
  return installed;
}

void remove_old_executable(const char* exe_path) {
  if (!exe_path || !*exe_path) return;
  const std::string old = std::string(exe_path) + ".old";
  const std::wstring file = system_wide(old.c_str());
  // Right after an update the previous launcher, which started this one, may still be ending:
  // its image cannot be deleted until it has.
  DWORD error = delete_file(file);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  const bool a_file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  for (int tries = 0; tries < 40 && a_file && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION);
       ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    error = delete_file(file);
  }
  if (error != ERROR_SUCCESS)
    LOG_WARN_F("update: cannot delete the previous executable %s: %s", old.c_str(), system_error_text(error).c_str());
}
