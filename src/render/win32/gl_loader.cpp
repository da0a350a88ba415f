// The OpenGL entry points beyond 1.1 on Windows, loaded from the current context.
#include "render/gl_api.h"

#include "base/log.h"

#define CORVANE_GL_DEFINE(name, type) type corvane_##name = nullptr;
CORVANE_GL_ENTRY_POINTS(CORVANE_GL_DEFINE)
#undef CORVANE_GL_DEFINE

// wglGetProcAddress reports failure as null and, on some drivers, as 1, 2, 3 or -1.
void* gl_proc_address(const char* name) {
  PROC p = wglGetProcAddress(name);
  const auto v = reinterpret_cast<intptr_t>(p);
  if (v == 0 || v == 1 || v == 2 || v == 3 || v == -1) return nullptr;
  return reinterpret_cast<void*>(p);
}

int gl_load_entry_points() {
  int missing = 0;
#define CORVANE_GL_LOAD(name, type)                                \
  corvane_##name = reinterpret_cast<type>(gl_proc_address(#name)); \
  if (!corvane_##name) {                                           \
    LOG_ERROR_F("OpenGL entry point %s is missing", #name);        \
    ++missing;                                                     \
  }
  CORVANE_GL_ENTRY_POINTS(CORVANE_GL_LOAD)
#undef CORVANE_GL_LOAD
  return missing;
}
