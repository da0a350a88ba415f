// Child processes through CreateProcessW: the arguments quoted as the C runtime splits them back,
// the output files handed over as inheritable handles, the process killed past its time.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "shell/command_line.h"
#include "support/child_process.h"

namespace support {

namespace {

// Converts UTF-8 in two calls: the first, with no buffer, returns the length in UTF-16 units, the
// second fills a string of that size. The byte count is passed explicitly, so no ending zero is
// counted or stored. Empty text returns early because the API treats a length of zero as an error.
std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The handle is marked inheritable, since otherwise the child could not use it. Making the path
// absolute here resolves it against the caller's folder and not against `run.dir`. An existing
// file is emptied.
HANDLE open_for_child(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (path.empty())
    return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  return CreateFileW(std::filesystem::absolute(path).wstring().c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The environment block (entries, each ended by a zero, then one more zero) for the child.
std::wstring environment_block(const child_run& run) {
  std::vector<std::string> current;
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    // Each step skips one entry and its zero; the empty entry at the end stops the loop. "A=1",
    // "B=2" and the final zero give two entries.
    for (const wchar_t* e = strings; *e; e += wcslen(e) + 1) current.push_back(narrow(e));
    FreeEnvironmentStringsW(strings);
  }
  std::wstring block;
  for (const std::string& entry : child_environment(current, run.env_drop, run.env_add)) {
    block += wide(entry);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

std::string system_message(DWORD code) {
  // The text stays empty when the system has no message for the code, which leaves just the number
  // in the result.
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  return "error " + std::to_string(code) + " " + text;
}

}  // namespace

child_result run_child(const child_run& run) {
  child_result result;
  const std::wstring program = std::filesystem::absolute(run.program).wstring();
  // Not const, because CreateProcessW may write into the command line buffer it is given.
  std::wstring line = wide(windows_command_line(narrow(program), run.args));
  HANDLE out = open_for_child(run.out);
  // With no separate error file both streams share one handle, and so one file position. That is
  // why each later close first compares `err` with `out`: the handle must be closed once.
  HANDLE err = run.err.empty() ? out : open_for_child(run.err);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    result.error = "cannot open the output files: " + system_message(GetLastError());
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE && err != out) CloseHandle(err);
    return result;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring env = environment_block(run);
  const std::wstring dir = run.dir.empty() ? std::wstring() : std::filesystem::absolute(run.dir).wstring();
  PROCESS_INFORMATION process{};
  const auto t0 = std::chrono::steady_clock::now();
  // Handle inheritance must be on for the output handles to reach the child, and the flag says
  // that the environment block is UTF-16.
  const BOOL made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                   env.data(), dir.empty() ? nullptr : dir.c_str(), &startup, &process);
  // Taken before the handles are closed, as those calls may replace the last error.
  const DWORD made_error = GetLastError();
  CloseHandle(out);
  if (err != out) CloseHandle(err);
  if (!made) {
    result.error = "cannot start " + narrow(program) + ": " + system_message(made_error);
    return result;
  }
  result.started = true;
  CloseHandle(process.hThread);
  const DWORD wait_ms = static_cast<DWORD>(run.timeout_s * 1000);
  if (WaitForSingleObject(process.hProcess, wait_ms) == WAIT_TIMEOUT) {
    // Termination is only requested here; the wait that follows lasts until the process has really
    // ended.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    result.timed_out = true;
  }
  DWORD code = 0;
  // After a timeout the code would be the 1 given to TerminateProcess, not the child's own, so it
  // is not reported.
  if (!result.timed_out && GetExitCodeProcess(process.hProcess, &code)) result.code = static_cast<int>(code);
  CloseHandle(process.hProcess);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return result;
}

}  // namespace support
