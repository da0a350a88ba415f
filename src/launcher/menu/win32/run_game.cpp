// Child runs on Windows: CreateProcessW with a command line the child's C runtime splits back into
// the same arguments, in the executable's folder, and a bounded wait.
#include <windows.h>

#include <string>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/menu/run_game.h"

namespace {

// The full path with backslashes: the child's folder and its own argv[0] read as on any start
// from the desktop. A relative path names the program from the launcher's folder.
std::wstring full_path(const char* path) {
  std::wstring wide = system_wide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD used = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (used == 0 || used >= n) return wide;
  full.resize(used);
  return full;
}

std::wstring folder_of(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return {};
  return path.substr(0, slash == 2 && path[1] == L':' ? 3 : slash);  // "C:\" keeps its backslash
}

std::string narrow_text(const std::wstring& wide) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace

int run_game(const char* exe_path, const std::vector<std::string>& arguments, long wait_ms) {
  const std::wstring program = full_path(exe_path ? exe_path : "");
  const std::wstring folder = folder_of(program);
  std::wstring line = system_wide(windows_command_line(narrow_text(program), arguments).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle passes to the child; it gets the launcher's environment.
  if (program.empty() || !CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                         folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    const DWORD error = program.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    LOG_ERROR_F("cannot start %s (error %lu)", exe_path ? exe_path : "", static_cast<unsigned long>(error));
    return 1;
  }
  CloseHandle(process.hThread);
  if (wait_ms != 0) {
    // A long is 32 bits here: every positive wait lies below INFINITE.
    const DWORD limit = wait_ms < 0 ? INFINITE : static_cast<DWORD>(wait_ms);
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
      LOG_WARN_F("%s still running after %ld ms: terminated", exe_path, wait_ms);
      TerminateProcess(process.hProcess, 1);
      // Termination is asynchronous: the child's files are released once it has ended.
      WaitForSingleObject(process.hProcess, 5000);
    }
  }
  // A child not waited for runs on by itself; its handle is not kept.
  CloseHandle(process.hProcess);
  return 0;
}
