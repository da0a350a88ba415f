// Screenshots rendered off-screen, .vec dumps of the last picture, and the NVRAM file.
#include "render/gl_api.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/log.h"
#include "platform/plat_init.h"
#include "platform/plat_state.h"
#include "render/vector_draw.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shot_files.h"
#include "shell/shot_shape.h"

namespace {

// The --shot-size default, taken when a requested size cannot be rendered.
constexpr int default_shot_width = 960, default_shot_height = 720;

struct shot_target {
  GLuint fbo = 0, rbo = 0;
};

// The largest shot the context can render into: its renderbuffer and viewport limits.
void shot_limits(int& max_width, int& max_height) {
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  max_width = std::min<int>(renderbuffer, viewport[0]);
  max_height = std::min<int>(renderbuffer, viewport[1]);
}

// A framebuffer with one 8-bit RGBA renderbuffer of width x height, bound; false when the
// driver cannot make it (it stays bound for the clean-up).
bool make_target(shot_target& t, int width, int height) {
  while (glGetError() != GL_NO_ERROR) {}
  glGenFramebuffers(1, &t.fbo);
  glGenRenderbuffers(1, &t.rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, t.rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  const bool stored = glGetError() == GL_NO_ERROR;  // out of memory leaves no storage
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.rbo);
  return stored && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void free_target(shot_target& t) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (t.rbo) glDeleteRenderbuffers(1, &t.rbo);
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  t = shot_target{};
}

// Renders the picture into the bound target and writes it as a PNG. 0 on success.
int render_and_write(const char* path, int width, int height) {
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(static_cast<size_t>(width) * height * 3);
  } catch (const std::bad_alloc&) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "save_shot", "shot: out of memory for %dx%d pixels", width, height);
    return 1;
  }
  glViewport(0, 0, width, height);
  update_line_metrics(width);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_screen(plat_clock_ms(), false);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads the bottom row first; PNG rows go top first. Flipped in place: no second buffer.
  const size_t row = static_cast<size_t>(width) * 3;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.data() + top * row, pixels.data() + (top + 1) * row, pixels.data() + bottom * row);
  return write_png_rgb(path, pixels.data(), width, height);
}

int save_png_shot(const char* path, int width, int height) {
  if (!gl_context_exists(g_plat.gl)) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "save_shot", "shot: no OpenGL context");
    return 1;
  }
  // The size is checked against the driver's limits before anything big is allocated.
  int max_width = 0, max_height = 0;
  shot_limits(max_width, max_height);
  if (width < 1 || height < 1 || width > max_width || height > max_height) {
    plat_log(LOG_WARN, __FILE__, __LINE__, "save_shot", "shot: %dx%d is beyond the OpenGL limit of %dx%d; taking %dx%d",
             width, height, max_width, max_height, default_shot_width, default_shot_height);
    width = default_shot_width;
    height = default_shot_height;
  }
  shot_target target;
  bool made = make_target(target, width, height);
  if (!made && (width != default_shot_width || height != default_shot_height)) {
    plat_log(LOG_WARN, __FILE__, __LINE__, "save_shot", "shot: no %dx%d framebuffer; taking %dx%d", width, height,
             default_shot_width, default_shot_height);
    free_target(target);
    width = default_shot_width;
    height = default_shot_height;
    made = make_target(target, width, height);
  }
  int result = 1;
  if (!made) plat_log(LOG_ERROR, __FILE__, __LINE__, "save_shot", "shot: framebuffer incomplete");
  else result = render_and_write(path, width, height);
  free_target(target);
  SetGLViewport(g_plat.gl, g_plat.win.client_w, g_plat.win.client_h, g_plat.screen.logical_width, 720);
  update_line_metrics();
  return result;
}

}  // namespace

int save_shot(const char* path) {
  if (!path) return 1;
  if (is_vec_name(path)) return write_vec_dump(path, g_plat.screen.ring);
  const shot_size size = shot_dimensions(g_options, g_settings.widescreen);
  return save_png_shot(path, size.width, size.height);
}

int plat_save_shot(const char* path) { return save_shot(path); }
