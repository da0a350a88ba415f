/*
 * Draws the strokes of a picture into an RGB byte buffer on the CPU. soft_render maps each stroke
 * from logical coordinates, with the origin in the centre, y upwards and 600 units of height, to
 * pixels, and scales its colour by intensity and brightness. It then walks along the stroke and
 * has stamp lay a filled disc at each step. stamp keeps the larger value per channel, so
 * overlapping discs do not add up and the order of the strokes does not matter.
 */
#include "shell/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace {

void stamp(std::vector<uint8_t>& rgb, int width, int height, float cx, float cy, float radius, const uint8_t c[3]) {
  // Clamping to the image keeps the writes in bounds; a disc wholly outside gives an empty range
  // and draws nothing.
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(cx + radius)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(cy + radius)));
  const float r2 = radius * radius;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Distances are measured from the pixel's centre, hence the 0.5.
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy > r2) continue;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      for (int k = 0; k < 3; ++k) p[k] = std::max(p[k], c[k]);
    }
  }
}

}  // namespace

std::vector<uint8_t> soft_render(const picture_slot* slot, int width, int height, float aspect, float brightness,
                                 float linewidth) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  if (!slot) return rgb;
  const float half_w = 300.0f * aspect;
  // For 960 x 720 at 4:3, half_w is 400 and both scales are 1.2 pixels per unit.
  const float sx = width / (2.0f * half_w);
  const float sy = height / 600.0f;
  // A point is at most about 0.71 pixels from the nearest pixel centre, so a radius of 0.75 keeps
  // thin strokes free of gaps.
  const float radius = std::max(0.75f, linewidth * 0.5f * sx);
  for (int i = 0; i < slot->count; ++i) {
    const picture_line& l = slot->lines[i];
    const float level = std::min(1.0f, l.intensity / 255.0f * brightness);
    // Red is the lowest byte of colour. Adding 0.5 before floor rounds to the nearest value.
    const uint8_t c[3] = {static_cast<uint8_t>(std::floor((l.colour & 0xFF) * level + 0.5f)),
                          static_cast<uint8_t>(std::floor(((l.colour >> 8) & 0xFF) * level + 0.5f)),
                          static_cast<uint8_t>(std::floor(((l.colour >> 16) & 0xFF) * level + 0.5f))};
    if (!c[0] && !c[1] && !c[2]) continue;
    const float ax = (l.x0 + half_w) * sx, ay = (300.0f - l.y0) * sy;
    const float bx = (l.x1 + half_w) * sx, by = (300.0f - l.y1) * sy;
    // Discs lie at most half a radius apart, or half a pixel for small brushes: 100 pixels at
    // radius 1.2 take 167 steps. The minimum of 1 lets a stroke of no length draw a dot without
    // dividing by zero.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::hypot(bx - ax, by - ay) / std::max(0.5f, radius * 0.5f))));
    for (int s = 0; s <= steps; ++s) {
      const float t = static_cast<float>(s) / steps;
      stamp(rgb, width, height, ax + (bx - ax) * t, ay + (by - ay) * t, radius, c);
    }
  }
  return rgb;
}
