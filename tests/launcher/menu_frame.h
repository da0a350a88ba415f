// The launcher's last drawn frame read back from the back buffer, and the pixels of a colour
// counted in a box of menu units (x -533.33..533.33, y -300..300, letter-boxed in the window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/program_window.h"
#include "platform/sys_gl.h"
#include "render/gl_api.h"

struct menu_frame {
  int w = 0, h = 0;
  gl_viewport v{};
  std::vector<uint8_t> pixels;  // RGBA, bottom row first

  // Pixels within half units of (x, y) for which match(r, g, b) holds.
  template <class Match>
  int count(float x, float y, float half, Match match) const {
    int n = 0;
    const int px0 = v.x + static_cast<int>((x - half + 533.3333f) / 1066.6666f * v.w);
    const int px1 = v.x + static_cast<int>((x + half + 533.3333f) / 1066.6666f * v.w);
    const int py0 = v.y + static_cast<int>((y - half + 300) / 600 * v.h);
    const int py1 = v.y + static_cast<int>((y + half + 300) / 600 * v.h);
    for (int py = py0; py < py1; ++py)
      for (int px = px0; px < px1; ++px) {
        const uint8_t* p = &pixels[(static_cast<std::size_t>(py) * w + px) * 4];
        if (match(p[0], p[1], p[2])) ++n;
      }
    return n;
  }
};

// Reads the back buffer of the launcher's window (the frame is drawn, not yet swapped).
inline menu_frame read_menu_frame() {
  menu_frame f;
  f.w = program_window_width();
  f.h = program_window_height();
  glFinish();
  f.pixels.resize(static_cast<std::size_t>(f.w) * f.h * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, f.w, f.h, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
  f.v = letterbox_viewport(f.w, f.h, 1280, 720);
  return f;
}

// The logo colours on the screen.
inline bool logo_blue(int r, int g, int b) { return b > 150 && r < 80 && g < 80; }
inline bool logo_cyan(int r, int g, int b) { return b > 120 && g > 120 && r < 80; }
