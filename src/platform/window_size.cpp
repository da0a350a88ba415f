// The main window's first client size, the same on every window system.
#include <cstdint>

#include "platform/window_system.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (positive arguments).
int mul_div(int a, int b, int c) { return static_cast<int>((static_cast<int64_t>(a) * b + c / 2) / c); }

}  // namespace

client_size main_client_size(int dpi, int work_w, int work_h) {
  if (dpi <= 0) dpi = 96;
  int w = mul_div(1280, dpi, 96);
  int h = mul_div(720, dpi, 96);
  const int hh = work_h * 9 / 10 - 40;
  const int ww = work_w * 9 / 10;
  if (hh > 200 && h > hh) {
    h = hh;
    w = hh * 4 / 3;
  }
  if (ww > 200 && w > ww) {
    w = ww;
    h = ww * 3 / 4;
  }
  return {w, h};
}
