// Starting the downloaded executable with --version: CreateProcessW with its standard output on
// an anonymous pipe that is read until the program ends or the wait is over; then it is ended.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/update/version_probe.h"
#include "shell/command_line.h"

namespace {

using clock_type = std::chrono::steady_clock;

DWORD ms_left(clock_type::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// Takes what the pipe holds now, keeping the first probe_output_bytes.
void drain(HANDLE pipe, std::string& output) {
  char chunk[1024];
  DWORD waiting = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) || got == 0) return;
    const std::size_t room = probe_output_bytes - output.size();
    output.append(chunk, got < room ? got : room);
  }
}

}  // namespace

probe_run run_version_probe(const char* path, long timeout_ms) {
  probe_run run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    run.why = "no pipe: " + system_error_text(GetLastError());
    return run;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);  // only the writing end goes to the child
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
  HANDLE null_err = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = write_end;
  startup.hStdError = null_err;
  const std::wstring program = system_wide(path);
  std::wstring line = system_wide(windows_command_line(path, {"--version"}).c_str());
  PROCESS_INFORMATION process{};
  const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  const BOOL made = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &process);
  const DWORD made_error = GetLastError();
  CloseHandle(write_end);
  if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
  if (null_err != INVALID_HANDLE_VALUE) CloseHandle(null_err);
  if (!made) {
    CloseHandle(read_end);
    run.why = system_error_text(made_error);
    return run;
  }
  run.started = true;
  CloseHandle(process.hThread);
  bool ended = false;
  for (;;) {
    drain(read_end, run.output);
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (ms_left(deadline) == 0) break;
    WaitForSingleObject(process.hProcess, ms_left(deadline) < 10 ? ms_left(deadline) : 10);
  }
  drain(read_end, run.output);
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    run.timed_out = true;
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exit_code = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  CloseHandle(read_end);
  return run;
}

void remove_probe_file(const char* path) {
  const std::wstring file = system_wide(path);
  // An ended program's image may stay locked for a moment.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (DeleteFileW(file.c_str())) return;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    if (attempt == 39) {
      LOG_WARN_F("update: cannot delete %s: %s", path, system_error_text(error).c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
