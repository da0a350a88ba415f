// The CRT look: the oversampled float buffer, the bloom levels and the composite.
#include "render/crt_look.h"

#include "render/gl_api.h"

#include <cmath>

#include "base/log.h"
#include "render/beam_shaders.h"
#include "render/crt_shaders.h"
#include "render/shader_util.h"
#include "render/vector_draw.h"

namespace {

// A float texture with its framebuffer.
struct crt_target {
  GLuint texture = 0, framebuffer = 0;
  int width = 0, height = 0;
};

// The locations start at -1, which glUniform calls ignore and which build_programs treats as not
// found. The strokes member is the part lent to the beam renderer between crt_begin and crt_end.
struct crt_programs {
  beam_stroke_programs strokes;
  GLint dot_gain = -1;
  GLuint resolve = 0, down = 0, blur = 0, composite = 0;
  GLint resolve_factor = -1, blur_step = -1, blur_sigma = -1;
  GLint curvature = -1, overdrive = -1, pixels = -1, tint = -1;
  GLint weight[crt_bloom_levels] = {-1, -1, -1, -1};
};

struct crt_state {
  bool built = false;
  bool failed = false;  // the look cannot run on this context: classic from now on
  crt_programs programs;
  GLuint empty_vao = 0;  // the full-screen triangle needs no vertex data
  crt_target scene;      // oversampled
  crt_target resolved;   // screen size
  // For each level, down holds the shrunken picture, across the same after the horizontal blur,
  // and glow the result after the vertical one. A pass cannot read the texture it draws into,
  // hence three targets for each level.
  crt_target down[crt_bloom_levels], across[crt_bloom_levels], glow[crt_bloom_levels];
  // The size the targets were built for, with the oversampling really used; all 0 while there are
  // none.
  int screen_w = 0, screen_h = 0, oversample = 0;
  bool failed_size_logged = false;
  int failed_w = 0, failed_h = 0, failed_oversample = 0;  // a size the driver refused: not tried again
  // The frame in progress.
  crt_settings settings;
  GLint viewport[4] = {0, 0, 0, 0};
  GLint framebuffer = 0;
};

// The look on the process's one GL context (a process-wide service, like the renderer).
crt_state g_crt;

void free_target(crt_target& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.texture) glDeleteTextures(1, &t.texture);
  t = crt_target{};
}

// Replaces whatever t held. On failure the partly made objects stay in t for the caller to free,
// and either way the new framebuffer is left bound, so callers must bind their own again.
bool make_target(crt_target& t, int width, int height) {
  free_target(t);
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  // The default minifying filter expects mipmaps, and with only level 0 present the texture would
  // be incomplete and unusable for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Blur taps beyond the border repeat the edge texel; with the default wrapping, light from one
  // side of the screen would bleed in at the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  if (!t.texture || !t.framebuffer || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // A level that is not drawn this frame is still sampled (with weight 0): no stale contents.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void free_targets() {
  free_target(g_crt.scene);
  free_target(g_crt.resolved);
  for (int i = 0; i < crt_bloom_levels; ++i) {
    free_target(g_crt.down[i]);
    free_target(g_crt.across[i]);
    free_target(g_crt.glow[i]);
  }
  // A zero size matches no real screen, so the next size_targets cannot mistake the freed targets
  // for usable ones.
  g_crt.screen_w = g_crt.screen_h = g_crt.oversample = 0;
}

// Also copes with a build that stopped halfway, as programs that failed to link are 0 and are
// skipped.
void free_programs() {
  crt_programs& p = g_crt.programs;
  for (GLuint* program : {&p.strokes.line, &p.strokes.join, &p.resolve, &p.down, &p.blur, &p.composite}) {
    if (*program) glDeleteProgram(*program);
    *program = 0;
  }
  if (g_crt.empty_vao) glDeleteVertexArrays(1, &g_crt.empty_vao);
  g_crt.empty_vao = 0;
}

// Ties a sampler uniform to a texture unit. The value is stored in the program, so once after
// linking is enough. The program is left in use, and a negative result means the uniform was not
// found.
GLint sampler(GLuint program, const char* name, int unit) {
  const GLint at = glGetUniformLocation(program, name);
  glUseProgram(program);
  if (at >= 0) glUniform1i(at, unit);
  return at;
}

bool build_programs() {
  crt_programs& p = g_crt.programs;
  p.strokes.line = LinkShaderProgram(crt_line_vertex_source, crt_line_fragment_source, "crt_line");
  p.strokes.join = LinkShaderProgram(beam_join_vertex_source, crt_join_fragment_source, "crt_join");
  p.resolve = LinkShaderProgram(crt_screen_vertex_source, crt_resolve_fragment_source, "crt_resolve");
  p.down = LinkShaderProgram(crt_screen_vertex_source, crt_down_fragment_source, "crt_down");
  p.blur = LinkShaderProgram(crt_screen_vertex_source, crt_blur_fragment_source, "crt_blur");
  p.composite = LinkShaderProgram(crt_screen_vertex_source, crt_composite_fragment_source, "crt_composite");
  if (!p.strokes.line || !p.strokes.join || !p.resolve || !p.down || !p.blur || !p.composite) return false;
  p.strokes.line_proj = glGetUniformLocation(p.strokes.line, "uProj");
  p.strokes.line_aa = glGetUniformLocation(p.strokes.line, "uAA");
  p.dot_gain = glGetUniformLocation(p.strokes.line, "uDotGain");
  p.strokes.join_proj = glGetUniformLocation(p.strokes.join, "uProj");
  p.strokes.join_aa = glGetUniformLocation(p.strokes.join, "uAA");
  p.strokes.join_strength = glGetUniformLocation(p.strokes.join, "uStrength");
  p.strokes.join_premult = glGetUniformLocation(p.strokes.join, "uPremult");
  p.resolve_factor = glGetUniformLocation(p.resolve, "uFactor");
  p.blur_step = glGetUniformLocation(p.blur, "uStep");
  p.blur_sigma = glGetUniformLocation(p.blur, "uSigma");
  p.curvature = glGetUniformLocation(p.composite, "uCurvature");
  p.overdrive = glGetUniformLocation(p.composite, "uOverdrive");
  p.pixels = glGetUniformLocation(p.composite, "uPixels");
  p.tint = glGetUniformLocation(p.composite, "uTint");
  bool found = p.strokes.line_proj >= 0 && p.strokes.line_aa >= 0 && p.dot_gain >= 0 && p.strokes.join_proj >= 0 &&
               p.strokes.join_aa >= 0 && p.strokes.join_strength >= 0 && p.strokes.join_premult >= 0 &&
               p.resolve_factor >= 0 && p.blur_step >= 0 && p.blur_sigma >= 0 && p.curvature >= 0 && p.overdrive >= 0 &&
               p.pixels >= 0 && p.tint >= 0;
  for (int i = 0; i < crt_bloom_levels; ++i) {
    char name[16] = "uWeight[0]";
    // Index 8 is the digit between the brackets, so this naming works for up to ten levels.
    name[8] = static_cast<char>('0' + i);
    p.weight[i] = glGetUniformLocation(p.composite, name);
    found = found && p.weight[i] >= 0;
  }
  found = found && sampler(p.resolve, "uSource", 0) >= 0 && sampler(p.down, "uSource", 0) >= 0 &&
          sampler(p.blur, "uSource", 0) >= 0 && sampler(p.composite, "uScene", 0) >= 0;
  // Unit 0 belongs to the resolved scene, so bloom levels 0 to 3 take units 1 to 4; crt_end must
  // bind the glow textures in the same order.
  for (int i = 0; i < crt_bloom_levels; ++i) {
    char name[16] = "uLevel0";
    name[6] = static_cast<char>('0' + i);
    found = found && sampler(p.composite, name, i + 1) >= 0;
  }
  glUseProgram(0);
  if (!found) {
    LOG_ERROR_F("the CRT look's shaders are missing a uniform");
    return false;
  }
  glGenVertexArrays(1, &g_crt.empty_vao);
  return g_crt.empty_vao != 0;
}

// The buffers for a screen of w x h pixels at the oversampling asked for (less when the driver's
// texture limit is smaller).
bool size_targets(int w, int h, int oversample) {
  GLint max_size = 0;
  // With a limit of 16384, a screen 5120 wide at 4 samples would need 20480 texels, so it drops to
  // 3 (15360). The reduced value is the one compared and stored below, so an unchanged screen
  // keeps its targets from frame to frame.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  while (oversample > 1 && (w * oversample > max_size || h * oversample > max_size)) --oversample;
  if (w == g_crt.screen_w && h == g_crt.screen_h && oversample == g_crt.oversample) return true;
  // Only the latest refused size is remembered; without this, each frame would repeat the failing
  // allocation.
  if (w == g_crt.failed_w && h == g_crt.failed_h && oversample == g_crt.failed_oversample) return false;
  free_targets();
  while (glGetError() != GL_NO_ERROR) {}  // only this allocation's errors count below
  bool ok = make_target(g_crt.scene, w * oversample, h * oversample) && make_target(g_crt.resolved, w, h);
  for (int i = 0; ok && i < crt_bloom_levels; ++i) {
    // A 1920 x 1080 screen gives 960 x 540, 480 x 270, 240 x 135 and 120 x 67. The floor of 1
    // keeps very small windows from asking for an empty texture.
    const int lw = std::max(1, w >> (i + 1)), lh = std::max(1, h >> (i + 1));
    ok = make_target(g_crt.down[i], lw, lh) && make_target(g_crt.across[i], lw, lh) &&
         make_target(g_crt.glow[i], lw, lh);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok || glGetError() != GL_NO_ERROR) {
    if (!g_crt.failed_size_logged)
      LOG_WARN_F("no float buffers of %dx%d for the CRT look; drawing the classic look", w * oversample,
                 h * oversample);
    g_crt.failed_size_logged = true;
    g_crt.failed_w = w;
    g_crt.failed_h = h;
    g_crt.failed_oversample = oversample;
    free_targets();
    return false;
  }
  g_crt.screen_w = w;
  g_crt.screen_h = h;
  g_crt.oversample = oversample;
  return true;
}

// One full-screen pass from source into target.
void pass(const crt_target& target, GLuint program, const crt_target& source) {
  // Relies on crt_end having bound the empty vertex array, which a core profile needs even for a
  // draw without attributes, and having turned blending off, so that the pass replaces the
  // target's old contents.
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

float crt_level_sigma(float radius_px) {
  // The negated test also catches NaN, which std::clamp would let through.
  if (!(radius_px > 0.0f)) return 0.25f;
  // The last level's texel spans 16 screen pixels, so a radius of 24 gives a sigma of 1.5 texels,
  // which is 3, 6, 12 and 24 pixels on the four levels. The upper bound takes effect beyond a
  // radius of 256.
  return std::clamp(radius_px / static_cast<float>(1 << crt_bloom_levels), 0.25f, 16.0f);
}

bool crt_begin(const crt_settings& s) {
  if (g_crt.failed || !beam_ready()) return false;
  if (!g_crt.built) {
    // Set before the attempt, so the programs are built at most once until crt_shutdown resets the
    // state.
    g_crt.built = true;
    if (!build_programs()) {
      LOG_ERROR_F("the CRT look could not be built; drawing the classic look");
      free_programs();
      g_crt.failed = true;
      return false;
    }
  }
  // Both must be read before size_targets, which rebinds the framebuffer while it allocates;
  // crt_end draws the composite back into them.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  if (viewport[2] < 1 || viewport[3] < 1 || !size_targets(viewport[2], viewport[3], std::clamp(s.oversample, 1, 4))) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    return false;
  }
  // A copy, so that crt_end finishes the frame with the values it was started with.
  g_crt.settings = s;
  for (int i = 0; i < 4; ++i) g_crt.viewport[i] = viewport[i];
  g_crt.framebuffer = framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, g_crt.scene.framebuffer);
  glViewport(0, 0, g_crt.scene.width, g_crt.scene.height);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(g_crt.programs.strokes.line);
  glUniform1f(g_crt.programs.dot_gain, crt_dot_gain(s.overdrive));
  glUseProgram(0);
  beam_use_stroke_programs(&g_crt.programs.strokes);
  return true;
}

// Call only after a crt_begin that returned true: it uses the targets, settings, viewport and
// framebuffer recorded there.
void crt_end() {
  beam_use_stroke_programs(nullptr);
  const crt_programs& p = g_crt.programs;
  const crt_settings& s = g_crt.settings;
  glDisable(GL_BLEND);
  glBindVertexArray(g_crt.empty_vao);

  glUseProgram(p.resolve);
  glUniform1i(p.resolve_factor, g_crt.oversample);
  pass(g_crt.resolved, p.resolve, g_crt.scene);

  // The radius is given for 720 rows, so 16 becomes 24 on a screen 1080 rows high and the glow
  // covers the same share of the picture.
  const float radius_px = std::max(0.0f, s.bloom_radius) * static_cast<float>(g_crt.screen_h) / 720.0f;
  const int levels = crt_bloom_levels;
  const float sigma = crt_level_sigma(radius_px);
  const bool glowing = s.bloom > 0.0f && radius_px > 0.0f;
  for (int i = 0; glowing && i < levels; ++i) {
    // Each level shrinks the unblurred level before it, so blurs do not pile up from one level to
    // the next.
    pass(g_crt.down[i], p.down, i == 0 ? g_crt.resolved : g_crt.down[i - 1]);
    glUseProgram(p.blur);
    glUniform1f(p.blur_sigma, sigma);
    // The two-dimensional blur is split into a horizontal and a vertical pass, each stepping one
    // texel along its axis. The sigma set above serves both, as they share a program.
    glUniform2f(p.blur_step, 1.0f / static_cast<float>(g_crt.down[i].width), 0.0f);
    pass(g_crt.across[i], p.blur, g_crt.down[i]);
    glUniform2f(p.blur_step, 0.0f, 1.0f / static_cast<float>(g_crt.down[i].height));
    pass(g_crt.glow[i], p.blur, g_crt.across[i]);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(g_crt.framebuffer));
  glViewport(g_crt.viewport[0], g_crt.viewport[1], g_crt.viewport[2], g_crt.viewport[3]);
  glUseProgram(p.composite);
  // The levels share the bloom equally, so a setting of 2 gives each of the four 0.5. Without a
  // glow the weights are 0, which hides whatever an earlier frame left in the glow textures.
  for (int i = 0; i < crt_bloom_levels; ++i)
    glUniform1f(p.weight[i],
                glowing && i < levels ? std::clamp(s.bloom, 0.0f, 4.0f) / static_cast<float>(levels) : 0.0f);
  glUniform1f(p.curvature, std::clamp(s.curvature, 0.0f, 0.25f));
  glUniform1f(p.overdrive, std::clamp(s.overdrive, 0.0f, 1.0f));
  glUniform2f(p.pixels, static_cast<float>(g_crt.screen_w), static_cast<float>(g_crt.screen_h));
  glUniform3f(p.tint, 0.010f, 0.013f, 0.016f);
  for (int i = 0; i < crt_bloom_levels; ++i) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE1 + i));
    glBindTexture(GL_TEXTURE_2D, g_crt.glow[i].texture);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g_crt.resolved.texture);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  // Counting down leaves unit 0 active at the end.
  for (int i = crt_bloom_levels; i >= 0; --i) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  // The blend state the renderer leaves behind.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The renderer lets go of the stroke programs before they are deleted, and the GL names are freed
// before the reset forgets them. The reset also clears built and failed, so a later crt_begin
// starts afresh.
void crt_shutdown() {
  beam_use_stroke_programs(nullptr);
  free_targets();
  free_programs();
  g_crt = crt_state{};
}
