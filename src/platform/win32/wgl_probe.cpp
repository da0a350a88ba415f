// Context version probing and extension lookup under WGL.
#include "platform/win32/wgl_probe.h"

#include <cstring>

#include "base/log.h"

// Expects the bootstrap context to be current on entry. A granted context counts only once it has
// also been made current; one that fails this is deleted before the next version is tried.
wgl_probe_outcome wgl_probe_context(const wgl_calls& calls, HDC dc, HGLRC bootstrap, HGLRC& probed) {
  probed = nullptr;
  for (const auto& v : wgl_probe_versions) {
    HGLRC c = calls.create(dc, v[0], v[1]);
    if (!c) continue;  // a version the driver refuses is skipped silently
    calls.make_current(nullptr, nullptr);
    if (calls.make_current(dc, c)) {
      plat_log(LOG_INFO, __FILE__, __LINE__, "CreateGLContext", "Requested an OpenGL %d.%d compatibility context", v[0],
               v[1]);
      probed = c;
      return wgl_probe_outcome::obtained;
    }
    calls.remove(c);
    // The next request needs a current context again, so the bootstrap one is restored before the
    // loop goes on.
    if (!calls.make_current(dc, bootstrap)) {
      plat_log(LOG_ERROR, __FILE__, __LINE__, "CreateGLContext",
               "Lost the bootstrap OpenGL context while probing versions");
      // Deleted here, so the caller has only the device context left to release.
      calls.remove(bootstrap);
      return wgl_probe_outcome::lost_bootstrap;
    }
  }
  return wgl_probe_outcome::none;
}

int wgl_swap_mode(const char* extensions, wgl_swap_interval swap_interval, int requested) {
#define SWAP_LOG(level, ...) plat_log((level), __FILE__, __LINE__, "SetSwapMode", __VA_ARGS__)
  // Without a context SetSwapMode passes null for both, which ends here with 0.
  if (!wgl_has_extension(extensions, "WGL_EXT_swap_control") || !swap_interval) {
    SWAP_LOG(LOG_WARN, "WGL_EXT_swap_control not supported; swaps stay free-running");
    return 0;
  }
  if (requested == 2) {
    // Without the tear extension an interval of -1 is not adaptive, whatever the driver answers.
    if (wgl_has_extension(extensions, "WGL_EXT_swap_control_tear") && swap_interval(-1)) {
      SWAP_LOG(LOG_INFO, "Swap mode: adaptive vsync");
      return 2;
    }
    SWAP_LOG(LOG_WARN, "Adaptive vsync unavailable; falling back to vsync");
    // Lowering the request lets the vsync block below handle it.
    requested = 1;
  }
  if (requested == 1) {
    if (swap_interval(1)) {
      SWAP_LOG(LOG_INFO, "Swap mode: vsync");
      return 1;
    }
    SWAP_LOG(LOG_WARN, "vsync could not be set; swaps stay free-running");
  }
  // Also reached by requests other than 1 or 2; the result is 0 even if this call fails.
  if (!swap_interval(0)) SWAP_LOG(LOG_WARN, "Could not set the swap interval at all (error %lu)", GetLastError());
  SWAP_LOG(LOG_INFO, "Swap mode: free-running (no vsync)");
  return 0;
#undef SWAP_LOG
}

bool wgl_has_extension(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  const size_t n = std::strlen(name);
  // Searching "WGL_EXT_swap_control_tear WGL_EXT_swap_control" for the shorter name, the hit at 0
  // is followed by '_' and rejected; the search resumes at 20 and matches at 26.
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    // Testing for the list's start first keeps p[-1] from reading before it.
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[n] == '\0' || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}
