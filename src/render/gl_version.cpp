// OpenGL version of the current context.
#include "render/gl_version.h"

#include <cstdio>

#include "render/gl_api.h"

#include "base/log.h"

// The version of the process's one current GL context.
int gl_major = 0;
int gl_minor = 0;

namespace {

const char* gl_text(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : nullptr;
}

}  // namespace

void CheckGLVersionSupport() {
  // Errors left from earlier calls are drained first, so the check below sees just those raised by
  // the queries here.
  while (glGetError() != GL_NO_ERROR) {}
  gl_major = 0;
  gl_minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &gl_major);
  glGetIntegerv(GL_MINOR_VERSION, &gl_minor);
  const char* version = gl_text(GL_VERSION);
  // A context older than 3.0 rejects GL_MAJOR_VERSION with an error and leaves the zero in place,
  // so the numbers come from the text instead: "2.1 ..." gives 2 and 1.
  if (glGetError() != GL_NO_ERROR || gl_major == 0) {
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2) {
      gl_major = major;
      gl_minor = minor;
    } else {
      gl_major = 1;
      gl_minor = 0;
    }
  }
  const char* vendor = gl_text(GL_VENDOR);
  const char* renderer = gl_text(GL_RENDERER);
  const char* glsl = gl_text(GL_SHADING_LANGUAGE_VERSION);
  LOG_INFO_F("OpenGL %d.%d  (%s)", gl_major, gl_minor, version ? version : "?");
  LOG_INFO_F("  Vendor:   %s", vendor ? vendor : "?");
  LOG_INFO_F("  Renderer: %s", renderer ? renderer : "?");
  LOG_INFO_F("  GLSL:     %s", glsl ? glsl : "?");
  if (IsModernGLPath()) LOG_INFO_F("OpenGL 3.3+ available, the modern shader draw path is supported");
  else LOG_WARN_F("OpenGL %d.%d is below 3.3; falling back to fixed-function drawing", gl_major, gl_minor);
}

// Before CheckGLVersionSupport has run both numbers are 0 and the answer is false. The minor
// number counts at major 3 alone: 4.0 passes, 3.2 does not.
bool IsModernGLPath() { return gl_major > 3 || (gl_major == 3 && gl_minor >= 3); }
