// Choosing the context of a window under WGL (the newest compatibility profile from 4.6 down
// to 3.3, asked for while a bootstrap context is current) and its swap mode. The driver calls
// are parameters so the order and the fall-backs can be checked against a stand-in driver.
#pragma once

#include <windows.h>

// Context versions asked for, newest first (major, minor).
inline constexpr int wgl_probe_versions[][2] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}};

struct wgl_calls {
  // A compatibility-profile context of the version, no shared context; null when refused.
  HGLRC (*create)(HDC dc, int major, int minor);
  BOOL (*make_current)(HDC dc, HGLRC context);
  BOOL (*remove)(HGLRC context);
};

enum class wgl_probe_outcome {
  obtained,       // a probed context is current (probed); the bootstrap context still exists
  none,           // every version refused; the bootstrap context is current
  lost_bootstrap  // a probed context failed to become current and the bootstrap one too; it is deleted
};

// Asks for each version in turn until one is granted and made current. Logs the version
// obtained, or the loss of the bootstrap context.
wgl_probe_outcome wgl_probe_context(const wgl_calls& calls, HDC dc, HGLRC bootstrap, HGLRC& probed);

// The swap mode obtained for a request (2 adaptive vsync, 1 vsync, 0 free-running) from the
// WGL extension list and the driver's wglSwapIntervalEXT (null when absent): each mode the
// driver refuses falls back to the next, with its reason logged.
using wgl_swap_interval = BOOL(WINAPI*)(int interval);
int wgl_swap_mode(const char* extensions, wgl_swap_interval swap_interval, int requested);

// True when the space-separated extension list holds the name as a whole word.
bool wgl_has_extension(const char* list, const char* name);
