// The WGL context of a plain Win32 window: version probing, entry points, swap control,
// teardown, and the beam renderer drawing on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "log_capture.h"
#include "platform/sys_gl.h"
#include "render/crt_look.h"
#include "render/gl_api.h"
#include "render/vector_draw.h"

#include <GL/wglext.h>

#include "platform/win32/wgl_probe.h"

namespace {

// Runs the real WGL code on a window that is created but never shown, so the results depend on the
// installed driver. For each test the fixture opens a new log and a window, the test body makes
// the context through create(), and teardown releases everything in reverse. Checks come from
// three sources: GL and WGL queries, pixels read back from an off-screen framebuffer, and log
// text. Tests that look for one step's messages take a mark first, so that earlier lines can't
// satisfy the search.
HWND make_window() {
  // A static initialiser registers the class once per process; registering the same name again
  // would fail and give 0.
  static const ATOM window_class = [] {
    WNDCLASSA wc{};
    // CS_OWNDC gives each window one device context for its whole life, which suits a GL context
    // that stays bound to it.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "corvane_wgl_test";
    return RegisterClassA(&wc);
  }();
  if (!window_class) return nullptr;
  return CreateWindowExA(0, "corvane_wgl_test", "wgl test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

template <class F>
F wgl_entry(const char* name) {
  // The cast is unchecked, so F must match the entry point's real signature and calling
  // convention.
  return reinterpret_cast<F>(gl_proc_address(name));
}

const char* extensions_of(HDC dc) {
  auto get = wgl_entry<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB");
  // Null stands for "no list"; wgl_has_extension() answers false for it, so callers can pass the
  // result straight on.
  return get ? get(dc) : nullptr;
}

struct WglContext : ::testing::Test {
  log_capture log;
  HWND window = nullptr;
  gl_state gl;

  void SetUp() override {
    log.open();
    window = make_window();
    // The streamed GetLastError() is evaluated only when the assertion fails.
    ASSERT_NE(window, nullptr) << GetLastError();
  }
  void TearDown() override {
    // The renderer goes first because GL objects can be deleted only while a context is current.
    // The context goes before the window that owns its device context, and the log closes last so
    // that messages from these steps still reach it.
    beam_shutdown();
    DestroyGLContext(gl);
    // GoogleTest runs TearDown() even after a fatal failure in SetUp(), so the window may be null
    // here.
    if (window) DestroyWindow(window);
    log_close();
  }
  void create() { ASSERT_EQ(CreateGLContext(gl, window), 1) << log.text(); }
};

TEST_F(WglContext, NewestGrantedCompatibilityContextIsCurrentAndLogged) {
  create();
  EXPECT_EQ(gl.window, window);
  EXPECT_TRUE(gl_context_exists(gl));
  EXPECT_EQ(wglGetCurrentContext(), gl.context);
  EXPECT_EQ(wglGetCurrentDC(), gl.dc);

  const std::string text = log.text();
  std::smatch m;
  // The version that was granted is known only from the log, so it is captured there: a line with
  // "OpenGL 4.6" gives major 4 and minor 6.
  ASSERT_TRUE(std::regex_search(text, m,
                                std::regex(R"(CreateGLContext: Requested an OpenGL (\d)\.(\d) compatibility context)")))
      << text;
  const int major = std::stoi(m[1]), minor = std::stoi(m[2]);
  // Versions are compared as major * 10 + minor, so 4.6 becomes 46 and the lowest accepted, 3.3,
  // becomes 33.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_EQ(text.find("Falling back"), std::string::npos) << text;
  EXPECT_EQ(text.find("unavailable"), std::string::npos) << text;
  // The context is at least what was asked for, and a compatibility profile.
  EXPECT_GE(gl_major * 10 + gl_minor, major * 10 + minor);
  EXPECT_TRUE(IsModernGLPath());
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // The query returns a bit mask, hence the test of one bit instead of equality.
  EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << profile;
  char version_line[64];
  // The two spaces before the bracket are part of the logged text and must match exactly.
  std::snprintf(version_line, sizeof version_line, "CheckGLVersionSupport: OpenGL %d.%d  (", gl_major, gl_minor);
  EXPECT_NE(text.find(version_line), std::string::npos) << text;
  EXPECT_NE(text.find("the modern shader draw path is supported"), std::string::npos) << text;
  // The number before " of " must equal the full total, so a single entry point that failed to
  // load would break the match.
  EXPECT_NE(text.find("CreateGLContext: Status: Using the built-in OpenGL loader (" +
                      std::to_string(gl_entry_point_total) + " of "),
            std::string::npos)
      << text;

  // Every newer version of the list is one the driver refuses: the probe stopped at the first grant.
  auto create_attribs = wgl_entry<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
  ASSERT_NE(create_attribs, nullptr);
  // The list runs from newest to oldest. If 4.4 was granted, the loop asks for 4.6 and 4.5,
  // expects null for both and stops at 4.4.
  for (const auto& v : wgl_probe_versions) {
    if (v[0] == major && v[1] == minor) break;
    // Attributes are name and value pairs, and the closing 0 ends the list.
    const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                              v[0],
                              WGL_CONTEXT_MINOR_VERSION_ARB,
                              v[1],
                              WGL_CONTEXT_PROFILE_MASK_ARB,
                              WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                              0};
    HGLRC newer = create_attribs(gl.dc, nullptr, attributes);
    EXPECT_EQ(newer, nullptr) << v[0] << "." << v[1] << " is granted but was not taken";
    // A context granted here is already a failure; deleting it keeps it from outliving the test.
    if (newer) wglDeleteContext(newer);
  }

  // The pixel format of the window: RGBA, double-buffered, 24 depth and 8 stencil bits.
  PIXELFORMATDESCRIPTOR pfd{};
  // DescribePixelFormat() returns 0 on failure, which would leave the zeroed descriptor to be
  // judged below.
  ASSERT_NE(DescribePixelFormat(gl.dc, GetPixelFormat(gl.dc), sizeof pfd, &pfd), 0);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
  EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_TRUE(pfd.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_TRUE(pfd.dwFlags & PFD_DRAW_TO_WINDOW);
  EXPECT_GE(pfd.cDepthBits, 24);
  EXPECT_EQ(pfd.cStencilBits, 8);
  // The sum lets deeper formats pass as well: 8+8+8 gives 24 and 10+10+10 gives 30.
  EXPECT_GE(pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits, 24);
}

TEST_F(WglContext, EntryPointsMissingFromTheContextAreCountedAndNamed) {
  create();
  // The return value is the number of entry points missing, so 0 means all were found.
  EXPECT_EQ(gl_load_entry_points(), 0) << log.text();
  EXPECT_NE(glCreateShader, nullptr);
  // Without a current context the driver has no entry points to give.
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  // The mark separates the messages of the failing load from those of the successful loads before
  // it.
  const size_t mark = log.mark();
  EXPECT_EQ(gl_load_entry_points(), gl_entry_point_total);
  // A failed load must overwrite the earlier pointers with null, not leave the ones from the first
  // load in place.
  EXPECT_EQ(glCreateShader, nullptr);
  EXPECT_EQ(glVertexAttribDivisor, nullptr);
  const std::string text = log.since(mark);
  EXPECT_NE(text.find("OpenGL entry point glCreateShader is missing"), std::string::npos) << text;
  EXPECT_NE(text.find("OpenGL entry point glVertexAttribPointer is missing"), std::string::npos) << text;
  // The context is bound again before reloading; otherwise the global pointers would stay null for
  // teardown.
  ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
  EXPECT_EQ(gl_load_entry_points(), 0);
  EXPECT_NE(glVertexAttribDivisor, nullptr);
}

// Strokes drawn into an off-screen target with a pixel projection light the pixels they cover
// in their colours and leave the rest black.
TEST_F(WglContext, RendererDrawsBeamsWhereTheStrokesAre) {
  create();
  // The renderer needs a current context, so this has to follow create().
  ASSERT_EQ(beam_init(beam_settings{}), 1) << log.text();
  constexpr int w = 320, h = 240;
  // Pixels are read from a framebuffer object because the contents of a hidden window's own buffer
  // are not guaranteed by GL.
  GLuint fbo = 0, rbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  float projection[16];
  beam_ortho(projection, 0, w, 0, h, -1, 1);  // one unit per pixel, y up as GL's rows
  beam_reset();
  // Colours hold red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red and
  // 0xFFFF0000 opaque blue.
  beam_add_line(40, 60, 280, 60, 255, 0xFF0000FFu, 2.0f);     // red, across the lower part
  beam_add_line(200, 100, 200, 220, 255, 0xFF00FF00u, 2.0f);  // green, upright on the right
  beam_add_line(60, 180, 100, 180, 255, 0xFFFF0000u, 2.0f);   // blue, short, upper left
  beam_flush(projection);
  std::vector<uint8_t> px(w * h * 4);
  // With alignment 1 rows are packed without padding, as the index arithmetic in hue_at() assumes
  // for any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &rbo);
  glDeleteFramebuffers(1, &fbo);

  enum hue { black, red, green, blue, other };
  auto hue_at = [&](int x, int y) {
    // Row 0 is the bottom row, as glReadPixels() delivers it. Point (160, 60) is at byte (60 * 320
    // + 160) * 4 = 77440.
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    // A hue needs one strong channel and two weak ones, while black needs exactly zero in all
    // three. A dim or mixed pixel becomes "other", which no probe expects, so faint spill beside a
    // stroke fails too.
    if (p[0] > 150 && p[1] < 60 && p[2] < 60) return red;
    if (p[1] > 150 && p[0] < 60 && p[2] < 60) return green;
    if (p[2] > 150 && p[0] < 60 && p[1] < 60) return blue;
    if (p[0] + p[1] + p[2] == 0) return black;
    return other;
  };
  // The black probes near strokes lie at least 10 pixels away from them. Of the mirrored points,
  // (80, 180) on blue maps to (80, 60), which must stay red, and (160, 60) on red maps to (160,
  // 180), past the blue stroke's end at x = 100.
  struct probe {
    int x, y;
    hue expected;
  } probes[] = {
      // on each stroke, both ends and the middle
      {50, 60, red},
      {160, 60, red},
      {270, 60, red},
      {200, 110, green},
      {200, 160, green},
      {200, 210, green},
      {65, 180, blue},
      {80, 180, blue},
      {95, 180, blue},
      // beside them and beyond their ends
      {160, 70, black},
      {160, 50, black},
      {20, 60, black},
      {300, 60, black},
      {190, 160, black},
      {210, 160, black},
      {200, 90, black},
      {200, 230, black},
      {80, 170, black},
      {50, 180, black},
      {110, 180, black},
      // corners, and the mirror images of two stroke points (a picture upside down lights these)
      {10, 10, black},
      {310, 230, black},
      {80, 240 - 180, red},
      {160, 240 - 60, black},
  };
  for (const probe& p : probes) EXPECT_EQ(hue_at(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;

  // The same strokes on the window's own back buffer, presented.
  SetGLViewport(gl, w, h, w, h);
  glClear(GL_COLOR_BUFFER_BIT);
  beam_flush(projection);
  SwapGLBuffers(gl);
  // For the window only the absence of GL errors is checked; its pixels are not read.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The CRT look's float buffers and passes on WGL: the stroke is lit, its glow reaches beside
// it, the glass far away has only its faint tint, and nothing raises a GL error.
TEST_F(WglContext, CrtLookBloomsAroundAStroke) {
  create();
  ASSERT_EQ(beam_init(beam_settings{}), 1) << log.text();
  constexpr int w = 320, h = 240;
  GLuint fbo = 0, rbo = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &rbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rbo);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  float projection[16];
  beam_ortho(projection, 0, w, 0, h, -1, 1);
  crt_settings crt;
  // The point 6 pixels off the stroke is therefore within the radius, and the one 20 pixels off is
  // well beyond it.
  crt.bloom_radius = 24;  // 8 pixels of this 240-row picture
  // crt_begin() refuses to start unless the renderer is ready, so beam_init() comes first. The
  // strokes are flushed between crt_begin() and crt_end(), and the picture is read only after
  // crt_end().
  ASSERT_TRUE(crt_begin(crt)) << log.text();
  beam_reset();
  beam_add_line(40, 120, 280, 120, 255, 0xFF0000FFu, 1.5f);
  beam_flush(projection);
  crt_end();
  std::vector<uint8_t> px(w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &rbo);
  glDeleteFramebuffers(1, &fbo);
  auto red = [&](int x, int y) { return static_cast<int>(px[(static_cast<size_t>(y) * w + x) * 4]); };
  EXPECT_GT(red(160, 120), 200);
  EXPECT_GT(red(160, 126), 10);  // the glow, 6 pixels off the stroke
  EXPECT_LT(red(160, 126), red(160, 120));
  // Brightness has to fall with distance: row 126 is 6 pixels from the stroke, row 140 is 20.
  EXPECT_GT(red(160, 126), red(160, 140));
  EXPECT_LE(red(10, 10), 6);  // the tint only
  // The look is shut down here, while the context still exists; TearDown() doesn't do it.
  crt_shutdown();
}

TEST_F(WglContext, SwapModeIsWhatTheDriverGrantsAndIsInForce) {
  create();
  const char* extensions = extensions_of(gl.dc);
  // What the driver offers decides the expected rows, so the test holds with either extension
  // present or absent.
  const bool control = wgl_has_extension(extensions, "WGL_EXT_swap_control");
  const bool tear = wgl_has_extension(extensions, "WGL_EXT_swap_control_tear");
  auto get_interval = wgl_entry<PFNWGLGETSWAPINTERVALEXTPROC>("wglGetSwapIntervalEXT");
  std::printf("WGL swap control %d, tear %d\n", control, tear);
  // Requesting 2 with swap control but no tear extension should obtain 1. Values outside 0 to 2
  // act as 0, and the 0 after adaptive mode shows that vsync can be turned off again.
  struct row {
    int requested, obtained;
    const char* logged;
  } rows[] = {
      {0, 0, "Swap mode: free-running (no vsync)"},
      {1, control ? 1 : 0, control ? "Swap mode: vsync" : "WGL_EXT_swap_control not supported"},
      {2, control ? (tear ? 2 : 1) : 0,
       control ? (tear ? "Swap mode: adaptive vsync" : "Adaptive vsync unavailable; falling back to vsync")
               : "WGL_EXT_swap_control not supported"},
      {0, 0, "Swap mode: free-running (no vsync)"},
      {7, 0, "Swap mode: free-running (no vsync)"},
      {-1, 0, "Swap mode: free-running (no vsync)"},
  };
  for (const row& r : rows) {
    const size_t mark = log.mark();
    const int obtained = SetSwapMode(gl, r.requested);
    EXPECT_EQ(obtained, r.obtained) << "requested " << r.requested;
    const std::string text = log.since(mark);
    EXPECT_NE(text.find(r.logged), std::string::npos) << "requested " << r.requested << ": " << text;
    if (control && get_interval) {
      // Adaptive vsync is mode 2 here but interval -1 in WGL, so the two are mapped before
      // comparing.
      EXPECT_EQ(get_interval(), obtained == 2 ? -1 : obtained) << "requested " << r.requested;
    }
  }
  if (control && !tear) {
    // Falling back from adaptive ends on vsync.
    const size_t mark = log.mark();
    // This fallback logs two messages; the table looks for the first and this block for the
    // second.
    SetSwapMode(gl, 2);
    EXPECT_NE(log.since(mark).find("Swap mode: vsync"), std::string::npos);
  }
}

TEST_F(WglContext, DestroyLeavesNoContextAndIsSafeToRepeat) {
  create();
  DestroyGLContext(gl);
  EXPECT_FALSE(gl_context_exists(gl));
  EXPECT_EQ(gl.dc, nullptr);
  EXPECT_EQ(gl.window, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // With the state cleared, the swap and the second destroy must simply return.
  SwapGLBuffers(gl);  // nothing to present to
  DestroyGLContext(gl);
  const size_t mark = log.mark();
  // Without a context the request is answered as if swap control were missing: mode 0 and one
  // message.
  EXPECT_EQ(SetSwapMode(gl, 1), 0);
  EXPECT_NE(log.since(mark).find("WGL_EXT_swap_control not supported; swaps stay free-running"), std::string::npos);
  // A context can be made again for the same window.
  create();
  // Windows lets a window's pixel format be set only once, so the second creation has to work with
  // the format left by the first.
  EXPECT_EQ(wglGetCurrentContext(), gl.context);
}

TEST_F(WglContext, NoWindowOrAWindowWithAnotherPixelFormatFails) {
  const size_t mark = log.mark();
  // GetDC() on null returns the screen's device context, so a null window has to be refused
  // explicitly.
  EXPECT_EQ(CreateGLContext(gl, nullptr), 0);
  HWND gone = make_window();
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(CreateGLContext(gl, gone), 0);
  std::string text = log.since(mark);
  EXPECT_NE(text.find("[ERROR] sys_gl.cpp"), std::string::npos) << text;
  size_t first = text.find("CreateGLContext: Failed to get a device context");
  ASSERT_NE(first, std::string::npos) << text;
  // Searching from first + 1 requires a second message, one for each of the two failed calls.
  EXPECT_NE(text.find("CreateGLContext: Failed to get a device context", first + 1), std::string::npos) << text;
  EXPECT_FALSE(gl_context_exists(gl));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);

  // A window whose pixel format is already one without double buffering keeps it.
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd{};
  const int formats = DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
  // Pixel format indices start at 1, so 0 can mean that none was found.
  int single = 0;
  for (int i = 1; i <= formats && !single; ++i) {
    DescribePixelFormat(dc, i, sizeof pfd, &pfd);
    if ((pfd.dwFlags & PFD_SUPPORT_OPENGL) && (pfd.dwFlags & PFD_DRAW_TO_WINDOW) && !(pfd.dwFlags & PFD_DOUBLEBUFFER))
      single = i;
  }
  if (!single) GTEST_SKIP() << "the driver has no single-buffered format";
  // The loop stops at the match, so pfd still describes that format. Setting it uses up the
  // window's one chance, and CreateGLContext() can't replace it with a double-buffered one.
  ASSERT_TRUE(SetPixelFormat(dc, single, &pfd));
  ReleaseDC(window, dc);
  const size_t mark2 = log.mark();
  EXPECT_EQ(CreateGLContext(gl, window), 0);
  EXPECT_NE(log.since(mark2).find("CreateGLContext: Failed to set a pixel format"), std::string::npos)
      << log.since(mark2);
  EXPECT_FALSE(gl_context_exists(gl));
}

}  // namespace
