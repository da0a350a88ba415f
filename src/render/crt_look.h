// The CRT look of the beam renderer: strokes go into an oversampled floating-point buffer, which
// is resolved to the screen's size, spread into a few down-sampled blur levels (the bloom) and
// composited onto the glass with a soft shoulder, beam overdrive, a faint tint and an optional
// barrel curvature. The classic look does not pass through here.
#pragma once

#include <algorithm>

struct crt_settings {
  float bloom = 2.0f;          // weight of the glow added back, 0 (none) to 4
  float bloom_radius = 16.0f;  // the widest glow's reach (Gaussian sigma) in pixels of the 720-row logical screen
  float overdrive = 0.5f;      // 0-1: widening of strokes past full brightness, dot dwell, whitening
  float curvature = 0.0f;      // 0 (flat) to 0.25: barrel bend of the glass
  int oversample = 2;          // samples per screen pixel along each axis, 1-4
};

// How a stroke of brightness energy (intensity x fade x brightness; 1 is full colour) is widened:
// past the knee at 1 the half width grows by overdrive x the excess, up to three times.
inline float crt_overdrive_width(float energy, float overdrive) {
  return 1.0f + std::clamp(overdrive * std::max(0.0f, energy - 1.0f), 0.0f, 2.0f);
}
// How much brighter a dot (a stroke of no length) is than a stroke: the beam dwells there.
inline float crt_dot_gain(float overdrive) { return 1.0f + 2.0f * std::clamp(overdrive, 0.0f, 1.0f); }
// The bloom has four levels, each half the size of the one before (1/2 to 1/16 of the screen).
// All blur with the same sigma in their own texels, so the sigma in screen pixels doubles from
// level to level and the widest reaches radius_px: the glow keeps its shape at any radius.
constexpr int crt_bloom_levels = 4;
// That sigma in texels of a level for a radius of radius_px screen pixels, at least 0.25.
float crt_level_sigma(float radius_px);

// Starts a frame in the look for the framebuffer and viewport now current: binds the
// oversampled buffer (cleared), sets the renderer's stroke programs. False when the look cannot
// run here (logged once); nothing is changed then and the caller draws the classic look.
bool crt_begin(const crt_settings& s);
// Blooms and composites what was drawn since crt_begin into the framebuffer and viewport that
// were current then, and gives the renderer back its own programs.
void crt_end();
// Releases the look's GL objects (with the context still current).
void crt_shutdown();
