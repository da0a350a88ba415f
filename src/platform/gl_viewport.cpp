// The letter-boxed viewport of a logical screen in a window, the same on every platform.
#include <cmath>

#include "platform/sys_gl.h"
#include "render/gl_api.h"

gl_viewport letterbox_viewport(int cw, int ch, int lw, int lh) {
  cw = cw < 1 ? 1 : cw;
  ch = ch < 1 ? 1 : ch;
  lw = lw < 1 ? 1 : lw;
  lh = lh < 1 ? 1 : lh;
  const double aspect = static_cast<double>(lw) / lh;
  int vw = cw;
  int vh = static_cast<int>(std::floor(cw / aspect + 0.5));
  if (vh > ch) {
    vw = static_cast<int>(std::floor(aspect * ch + 0.5));
    vh = ch;
  }
  vw = vw < 1 ? 1 : vw;
  vh = vh < 1 ? 1 : vh;
  return {(cw - vw) / 2, (ch - vh) / 2, vw, vh};
}

void SetGLViewport(const gl_state& gl, int cw, int ch, int lw, int lh) {
  const gl_viewport v = letterbox_viewport(cw, ch, lw, lh);
  if (gl.context) glViewport(v.x, v.y, v.w, v.h);
}
