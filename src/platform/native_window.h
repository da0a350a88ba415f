// The window handle the platform's pieces attach to: an SDL window on Linux, a Win32 window on
// Windows. Declared without the system headers so the shared headers stay light.
#pragma once

#ifdef _WIN32
struct HWND__;
using native_window = HWND__*;
#else
struct SDL_Window;
using native_window = SDL_Window*;
#endif
