// Screenshots rendered off-screen, .vec dumps of the last picture, and the NVRAM file.
#include <GL/glew.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/plat_init.h"
#include "platform/plat_win.h"
#include "platform/sys_gl.h"
#include "render/vector_draw.h"
#include "shell/log.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shot_files.h"

namespace {

int save_png_shot(const char* path, int width, int height) {
  if (!gl_context_exists() || width <= 0 || height <= 0) return 1;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(static_cast<size_t>(width) * height * 3);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  int result = 1;
  GLuint fbo = 0, rbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "save_shot", "shot: framebuffer incomplete");
  } else {
    glViewport(0, 0, width, height);
    update_line_metrics(width);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_persistence(plat_clock_ms());
    beam_flush(g_win.projection);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads the bottom row first; PNG rows go top first.
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
      std::copy_n(pixels.data() + static_cast<size_t>(height - 1 - y) * row, row, flipped.data() + y * row);
    result = write_png_rgb(path, flipped.data(), width, height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &rbo);
  glDeleteFramebuffers(1, &fbo);
  SetGLViewport(g_win.client_w, g_win.client_h, g_win.logical_width, 720);
  update_line_metrics();
  return result;
}

}  // namespace

int save_shot(const char* path) {
  if (!path) return 1;
  if (is_vec_name(path)) return write_vec_dump(path, g_win.ring);
  return save_png_shot(path, g_options.shot_width, g_options.shot_height);
}

int plat_save_shot(const char* path) { return save_shot(path); }

