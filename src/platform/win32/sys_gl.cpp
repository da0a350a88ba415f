// OpenGL context of a window under WGL: pixel format, bootstrap context, version probing,
// entry points, swap interval and presentation.
#include "platform/sys_gl.h"

#include "render/gl_api.h"

#include <GL/wglext.h>

#include "base/log.h"
#include "platform/win32/wgl_probe.h"

namespace {

template <class F>
F wgl_entry(const char* name) {
  return reinterpret_cast<F>(gl_proc_address(name));
}

// The WGL extensions of the device context; needs a current context. Null when the driver
// offers neither query.
const char* wgl_extensions(HDC dc) {
  if (auto arb = wgl_entry<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB")) return arb(dc);
  if (auto ext = wgl_entry<PFNWGLGETEXTENSIONSSTRINGEXTPROC>("wglGetExtensionsStringEXT")) return ext();
  return nullptr;
}

PFNWGLCREATECONTEXTATTRIBSARBPROC create_attribs = nullptr;

HGLRC create_compatibility(HDC dc, int major, int minor) {
  const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                            major,
                            WGL_CONTEXT_MINOR_VERSION_ARB,
                            minor,
                            WGL_CONTEXT_PROFILE_MASK_ARB,
                            WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                            0};
  return create_attribs(dc, nullptr, attributes);
}

constexpr wgl_calls driver_calls = {create_compatibility, wglMakeCurrent, wglDeleteContext};

// 32-bit RGBA, 24 depth, 8 stencil, double-buffered, on a window, main plane.
bool set_pixel_format(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &pfd);
  return format != 0 && SetPixelFormat(dc, format, &pfd);
}

}  // namespace

// The pixel format belongs to the device context and is set when the context is created.
void gl_surface_attributes() {}

int CreateGLContext(gl_state& gl, native_window window) {
  HDC dc = window && IsWindow(window) ? GetDC(window) : nullptr;
  if (!dc) {
    LOG_ERROR_F("Failed to get a device context");
    return 0;
  }
  if (!set_pixel_format(dc)) {
    LOG_ERROR_F("Failed to set a pixel format");
    ReleaseDC(window, dc);
    return 0;
  }
  HGLRC bootstrap = wglCreateContext(dc);
  if (!bootstrap) {
    LOG_ERROR_F("Failed to create an OpenGL context");
    ReleaseDC(window, dc);
    return 0;
  }
  if (!wglMakeCurrent(dc, bootstrap)) {
    LOG_ERROR_F("Failed to make the bootstrap OpenGL context current");
    wglDeleteContext(bootstrap);
    ReleaseDC(window, dc);
    return 0;
  }
  // A context without a version string is unusable; missing entry points are named by the
  // loader and left to the renderer's check.
  if (!glGetString(GL_VERSION)) {
    LOG_ERROR_F("OpenGL entry point loading failed: the context reports no version");
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(bootstrap);
    ReleaseDC(window, dc);
    return 0;
  }
  const int missing = gl_load_entry_points();
  LOG_INFO_F("Status: Using the built-in OpenGL loader (%d of %d entry points)", gl_entry_point_total - missing,
             gl_entry_point_total);

  HGLRC probed = nullptr;
  create_attribs = wgl_entry<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
  if (wgl_has_extension(wgl_extensions(dc), "WGL_ARB_create_context") && create_attribs) {
    if (wgl_probe_context(driver_calls, dc, bootstrap, probed) == wgl_probe_outcome::lost_bootstrap) {
      ReleaseDC(window, dc);
      return 0;
    }
  } else {
    LOG_WARN_F("WGL_ARB_create_context unavailable; cannot request a 3.3+ context");
  }

  if (probed) {
    wglDeleteContext(bootstrap);
    gl.context = probed;
    // Entry points of one context are not promised to work on another.
    if (const int reload_missing = gl_load_entry_points())
      LOG_WARN_F("OpenGL entry point reload on the new context: %d of %d missing", reload_missing,
                 gl_entry_point_total);
  } else {
    gl.context = bootstrap;
    LOG_WARN_F("Falling back to the legacy OpenGL context");
  }
  gl.window = window;
  gl.dc = dc;

  CheckGLVersionSupport();
  if (gl_major < 2)
    MessageBoxA(nullptr, "This program may not work, your supported OpenGL version is less than 2.0",
                "OpenGL version warning", MB_OK | MB_ICONERROR);
  return 1;
}

int SetSwapMode(const gl_state& gl, int requested) {
  if (!gl.context) return wgl_swap_mode(nullptr, nullptr, requested);
  return wgl_swap_mode(wgl_extensions(gl.dc), wgl_entry<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT"), requested);
}

void SwapGLBuffers(const gl_state& gl) {
  if (gl.dc) SwapBuffers(gl.dc);
}

void DestroyGLContext(gl_state& gl) {
  if (gl.context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl.context);
  }
  if (gl.dc) ReleaseDC(gl.window, gl.dc);
  gl = gl_state{};
}

bool gl_context_exists(const gl_state& gl) { return gl.context != nullptr; }
