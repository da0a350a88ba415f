// Code page conversion and error messages.
#include <windows.h>

#include <cstring>

#include "base/win32/win32_text.h"

std::wstring system_wide(const char* text) {
  if (!text || !*text) return {};
  const int length = static_cast<int>(std::strlen(text));
  // Without a buffer the call only counts the UTF-16 units. The length is given without the
  // terminator, so the count has none either.
  const int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), n);
  return wide;
}

std::wstring utf8_wide(const char* text) {
  if (!text || !*text) return {};
  const int length = static_cast<int>(std::strlen(text));
  // The flag makes malformed UTF-8 fail with 0 instead of putting in replacement characters, so
  // the result is empty.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, wide.data(), n);
  return wide;
}

std::string system_error_text(unsigned long error) {
  char message[256] = {};
  // WinHTTP's codes (12000 on) have their texts in its own module.
  const HMODULE winhttp = error >= 12000 && error < 12200 ? GetModuleHandleA("winhttp.dll") : nullptr;
  // The module is found only when already loaded, and no reference is taken, so there is nothing
  // to release. Otherwise the system's own table is asked.
  const DWORD source = winhttp ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD n = FormatMessageA(source | FORMAT_MESSAGE_IGNORE_INSERTS, winhttp, error, 0, message, sizeof message, nullptr);
  while (n > 0 && (message[n - 1] == '\r' || message[n - 1] == '\n' || message[n - 1] == ' ')) message[--n] = '\0';
  // Without a message only the code remains, as in "(error 5)".
  std::string text = n > 0 ? std::string(message, n) + " " : std::string();
  return text + "(error " + std::to_string(error) + ")";
}
