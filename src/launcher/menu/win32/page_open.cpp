// Opening the project page on Windows: the shell's "open" verb on the address.
#include <windows.h>
// windows.h first: shellapi.h and objbase.h use its types.
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

#include "base/log.h"
#include "base/win32/win32_text.h"
#include "launcher/menu/page_open.h"

int open_page(const char* url) {
  if (!page_url_acceptable(url)) {
    LOG_ERROR_F("the project page address is not an https:// address without blanks: \"%s\"", url ? url : "");
    return 1;
  }
  // The shell may hand the verb to extensions that need COM on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring address = system_wide(url);
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const DWORD error = GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  // Values up to 32 are error codes.
  if (reinterpret_cast<std::intptr_t>(result) <= 32) {
    LOG_ERROR_F("cannot open the project page %s (error %lu)", url, static_cast<unsigned long>(error));
    return 1;
  }
  LOG_INFO_F("opening the project page %s (shell open)", url);
  return 0;
}
