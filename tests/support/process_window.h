// Windows only: the first visible top-level window of a process with a given window class (the
// game's "CorvaneWin", a message box's "#32770"); null when it shows none.
#pragma once

#include <windows.h>

#include <cstring>

namespace support {

inline HWND visible_process_window(DWORD process, const char* class_name) {
  struct search {
    DWORD process;
    const char* class_name;
    HWND found;
  } s{process, class_name, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* wanted = reinterpret_cast<search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        if (owner != wanted->process || std::strcmp(name, wanted->class_name) != 0 || !IsWindowVisible(window))
          return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

}  // namespace support
