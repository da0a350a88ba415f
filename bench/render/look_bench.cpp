// The cost of one 1920x1080 frame in each look, GPU work included (glFinish), on whatever GL
// the display offers (under xvfb-run: Mesa's software rasteriser). The 4:3 screen letter-boxed
// into 1440x1080 as the window would show it; range(0) strokes per frame. CrtOneSample is the
// CRT look without oversampling, to show what the oversampled buffer costs.
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "render/crt_look.h"
#include "render/gl_version.h"
#include "render/vector_draw.h"

namespace {

constexpr int frame_w = 1920, frame_h = 1080;

struct bench_gl {
  bool ok = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint fbo = 0, rbo = 0;
  float projection[16] = {};
};

bench_gl start_gl() {
  bench_gl g;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return g;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  g.window = SDL_CreateWindow("look_bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!g.window) return g;
  g.context = SDL_GL_CreateContext(g.window);
  if (!g.context) return g;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return g;
  while (glGetError() != GL_NO_ERROR) {}
  CheckGLVersionSupport();
  if (!beam_init(beam_settings{})) return g;
  glGenFramebuffers(1, &g.fbo);
  glGenRenderbuffers(1, &g.rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, g.rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, frame_w, frame_h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.rbo);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return g;
  beam_ortho(g.projection, -400, 400, -300, 300, -1, 1);
  // The line metrics the window sets for a 1440-pixel-wide letter box (linewidth 2, smoothing 1).
  beam_set_smoothing(800.0f / 1440.0f);
  beam_set_line_width(800.0f / 960.0f + 800.0f / 1440.0f);
  g.ok = true;
  return g;
}

bench_gl& gl() {
  static bench_gl g = start_gl();
  return g;
}

// A picture of connected strokes over the screen, in a few colours, some past full brightness.
void add_picture(int strokes) {
  beam_reset();
  const uint32_t colours[4] = {0xFF20C0FFu, 0xFF00FF00u, 0xFFFFFF40u, 0xFF4040FFu};
  float x = -380, y = -280;
  for (int i = 0; i < strokes; ++i) {
    const float nx = -380 + static_cast<float>((i * 37) % 760);
    const float ny = -280 + static_cast<float>((i * 53) % 560);
    const float half = i % 5 == 0 ? 1.2f : 0.7f;
    beam_add_line(x, y, i % 9 == 0 ? x : nx, i % 9 == 0 ? y : ny, 255, colours[i % 4], half);
    x = nx;
    y = ny;
  }
}

void frame(benchmark::State& state, int look) {
  bench_gl& g = gl();
  if (!g.ok) {
    state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
    return;
  }
  crt_settings crt;
  crt.curvature = look == 2 ? 0.06f : 0.0f;
  if (look == 3) crt.oversample = 1;  // what the oversampling costs
  const int strokes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, frame_w, frame_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(240, 0, 1440, 1080);
    add_picture(strokes);
    const bool crt_on = look != 0 && crt_begin(crt);
    beam_flush(g.projection);
    if (crt_on) crt_end();
    glFinish();
    if (look != 0 && !crt_on) {
      state.SkipWithError("the CRT look could not start");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * strokes);
}

void BM_FrameClassic(benchmark::State& state) { frame(state, 0); }
void BM_FrameCrt(benchmark::State& state) { frame(state, 1); }
void BM_FrameCrtCurved(benchmark::State& state) { frame(state, 2); }
void BM_FrameCrtOneSample(benchmark::State& state) { frame(state, 3); }
BENCHMARK(BM_FrameClassic)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrt)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrtCurved)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrtOneSample)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
