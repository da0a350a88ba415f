// Context version probing and extension lookup under WGL.
#include "platform/win32/wgl_probe.h"

#include <cstring>

#include "shell/log.h"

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
    if (!calls.make_current(dc, bootstrap)) {
      plat_log(LOG_ERROR, __FILE__, __LINE__, "CreateGLContext",
               "Lost the bootstrap OpenGL context while probing versions");
      calls.remove(bootstrap);
      return wgl_probe_outcome::lost_bootstrap;
    }
  }
  return wgl_probe_outcome::none;
}

bool wgl_has_extension(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[n] == '\0' || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}
