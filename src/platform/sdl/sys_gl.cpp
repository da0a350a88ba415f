// OpenGL context over SDL: version probing, GLEW, swap interval and presentation.
#include "platform/sys_gl.h"

#include <SDL.h>
#include "render/gl_api.h"

#include <cstring>

#include "base/log.h"

namespace {

// Builds the OpenGL context for an SDL window in two stages, then sets its swap interval and
// presents its frames. CreateGLContext makes a plain bootstrap context, loads the GL entry points
// through GLEW, and walks this table until a version can be created and made current. The first
// success wins, so the table must stay newest first. The surviving context and its window go into
// gl_state, from which the swap and destroy functions work.
constexpr int probe_versions[][2] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}};

// GLEW over an EGL surface reports "no GLX display" although every GL entry point was loaded.
bool glew_ok(GLenum result) {
  return result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && glCreateShader && glGenVertexArrays);
}

void delete_context(SDL_GLContext c) {
  if (c) SDL_GL_DeleteContext(c);
}

}  // namespace

// SDL keeps these attributes globally and applies them to what is created next, so they have to be
// set before the window exists, as create_main_window does.
void gl_surface_attributes() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

int CreateGLContext(gl_state& gl, native_window window) {
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
    LOG_ERROR_F("Failed to get a device context");
    return 0;
  }
  // The bootstrap context: whatever the driver gives for a plain request.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  // A zero mask asks for no particular profile and leaves the choice to the driver.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GLContext bootstrap = SDL_GL_CreateContext(window);
  if (!bootstrap) {
    LOG_ERROR_F("Failed to create an OpenGL context");
    return 0;
  }
  if (SDL_GL_MakeCurrent(window, bootstrap) != 0) {
    LOG_ERROR_F("Failed to make the bootstrap OpenGL context current");
    delete_context(bootstrap);
    return 0;
  }
  // Makes GLEW load every entry point it can find, even where the driver's extension list does not
  // name it. It needs the current context bound above.
  glewExperimental = GL_TRUE;
  GLenum err = glewInit();
  if (!glew_ok(err)) {
    LOG_ERROR_F("Glew Init Error %s", reinterpret_cast<const char*>(glewGetErrorString(err)));
    // The context is unbound before it is deleted, so no deleted context stays current.
    SDL_GL_MakeCurrent(window, nullptr);
    delete_context(bootstrap);
    return 0;
  }
  LOG_INFO_F("Status: Using GLEW %s", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));

  SDL_GLContext probed = nullptr;
  for (const auto& v : probe_versions) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext c = SDL_GL_CreateContext(window);  // a refused version is skipped silently
    if (!c) {
      // This error means that versioned contexts cannot be requested at all, so trying the older
      // entries would be pointless.
      if (std::strstr(SDL_GetError(), "GLX_ARB_create_context")) {
        LOG_WARN_F("GLX_ARB_create_context unavailable; cannot request a 3.3+ context");
        break;
      }
      continue;
    }
    SDL_GL_MakeCurrent(window, nullptr);
    if (SDL_GL_MakeCurrent(window, c) == 0) {
      LOG_INFO_F("Requested an OpenGL %d.%d compatibility context", v[0], v[1]);
      probed = c;
      break;
    }
    // A context that cannot be made current is dropped, and the bootstrap one is bound again
    // before the next attempt. If even that fails nothing usable is left, and gl has not been
    // touched.
    delete_context(c);
    if (SDL_GL_MakeCurrent(window, bootstrap) != 0) {
      LOG_ERROR_F("Lost the bootstrap OpenGL context while probing versions");
      delete_context(bootstrap);
      return 0;
    }
  }
  // Otherwise the last probed version and profile would carry over to later contexts. The reset
  // also wipes the surface sizes, so they are set again.
  SDL_GL_ResetAttributes();
  gl_surface_attributes();

  if (probed) {
    // The bootstrap context is kept until here because it is the fallback; the probed one is
    // already current.
    delete_context(bootstrap);
    gl.context = probed;
    glewExperimental = GL_TRUE;
    // Entry points loaded under one context need not hold for another, so they are loaded again. A
    // failure here is logged and does not undo the context.
    err = glewInit();
    if (!glew_ok(err))
      LOG_WARN_F("GLEW re-init on the new context reported: %s",
                 reinterpret_cast<const char*>(glewGetErrorString(err)));
  } else {
    gl.context = bootstrap;
    LOG_WARN_F("Falling back to the legacy OpenGL context");
  }
  gl.window = window;

  CheckGLVersionSupport();
  if (gl_major < 2)
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "OpenGL version warning",
                             "This program may not work, your supported OpenGL version is less than 2.0", nullptr);
  return 1;
}

int SetSwapMode(const gl_state& gl, int requested) {
  // Setting the interval in force fails only where the driver has no swap control at all.
  if (!gl.context || SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) != 0) {
    LOG_WARN_F("GLX_EXT_swap_control not supported; swaps stay free-running");
    return 0;
  }
  // Each refused mode drops to the next: with 2 requested, a driver that refuses -1 but accepts 1
  // gives a return of 1. Callers should keep the returned mode, not the requested one.
  if (requested == 2) {
    if (SDL_GL_SetSwapInterval(-1) == 0) {
      LOG_INFO_F("Swap mode: adaptive vsync");
      return 2;
    }
    LOG_WARN_F("Adaptive vsync unavailable; falling back to vsync");
    requested = 1;
  }
  if (requested == 1) {
    if (SDL_GL_SetSwapInterval(1) == 0) {
      LOG_INFO_F("Swap mode: vsync");
      return 1;
    }
    LOG_WARN_F("vsync could not be set; swaps stay free-running");
  }
  // Reached for a request of 0 and after both failures above; the result is 0 even if the driver
  // refuses this call too.
  if (SDL_GL_SetSwapInterval(0) != 0) LOG_WARN_F("Could not set the swap interval at all (error %s)", SDL_GetError());
  LOG_INFO_F("Swap mode: free-running (no vsync)");
  return 0;
}

void SwapGLBuffers(const gl_state& gl) {
  if (gl.context && gl.window) SDL_GL_SwapWindow(gl.window);
}

void DestroyGLContext(gl_state& gl) {
  // The window must still exist here, so this runs before destroy_main_window. Clearing gl
  // afterwards makes a second call do nothing.
  if (gl.window) SDL_GL_MakeCurrent(gl.window, nullptr);
  if (gl.context) SDL_GL_DeleteContext(gl.context);
  gl = gl_state{};
}

bool gl_context_exists(const gl_state& gl) { return gl.context != nullptr; }
