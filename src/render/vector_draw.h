// Beam renderer: strokes as soft glowing bars that add light where they cross, with round
// joins at stroke ends and corners. Callers give strokes in their own logical units and a
// projection; a frame is beam_reset, any number of beam_add_line calls, one beam_flush.
#pragma once

#include <cstdint>

// GPU instance records (packed, little-endian). Colours are colour_words: red in bits 0-7,
// green 8-15, blue 16-23, alpha 24-31.
struct line_instance {
  float x0, y0, x1, y1;
  float half;  // half the stroke width
  uint32_t colour;
};
struct join_instance {  // also the shot sprite record
  float cx, cy;
  float half;  // disc radius (joins) or sprite half-size (shots)
  uint32_t colour;
};
// An end point quantised to 0.1 units, for finding where strokes meet (CPU only).
struct join_key_record {
  uint64_t key;
  float x, y, half;
  uint32_t colour;
};
static_assert(sizeof(line_instance) == 24 && sizeof(join_instance) == 16 && sizeof(join_key_record) == 24);

template <class T>
struct beam_batch {
  T* items = nullptr;
  int count = 0;
  int capacity = 0;
};

struct beam_batches {
  beam_batch<line_instance> lines;
  beam_batch<join_key_record> keys;
  beam_batch<join_instance> joins;
  beam_batch<join_instance> shots;
};

// What the renderer is set up with. Its caller reads them from its settings file; the member
// defaults are the renderer's own.
struct beam_settings {
  float line_width = 2.0f;        // default stroke width, logical units
  float smoothing = 1.5f;         // width of the anti-aliasing ramp, logical units
  int gain = 0;                   // added to every colour channel (0-255 scale)
  float corner_strength = 1.0f;   // radius factor of joins where strokes meet
  float fire_point_size = 10.0f;  // size of shot sprites; nothing draws shots
};

// Takes the settings, then builds the programs and buffers. 1 when ready; called again while
// ready it only takes the settings and returns 1. Needs a current 3.3 context.
int beam_init(const beam_settings& settings);
// Adds a stroke (its colour gained and masked) and its two end-point keys. Every caller passes
// mask 255; half is half the stroke width in logical units.
void beam_add_line(float x0, float y0, float x1, float y1, uint8_t mask, uint32_t colour, float half);
// beam_add_line with half = the default stroke width / 2.
void beam_add_line_default(float x0, float y0, float x1, float y1, uint8_t mask, uint32_t colour);
void beam_reset();
// Builds the joins and draws every batch with the column-major projection. Does not empty the
// batches; draws nothing before beam_init succeeded or without a matrix.
void beam_flush(const float* projection);
void beam_set_additive(bool on);
void beam_set_line_width(float width);
void beam_set_smoothing(float width);
// Programs that draw the line and join batches in place of the renderer's own, with the same
// attribute layout and uniforms (the CRT look's); null goes back to the renderer's own.
struct beam_stroke_programs {
  unsigned line = 0, join = 0;
  int line_proj = -1, line_aa = -1;
  int join_proj = -1, join_aa = -1, join_strength = -1, join_premult = -1;
};
void beam_use_stroke_programs(const beam_stroke_programs* programs);
// Releases the GL objects and the batch memory.
void beam_shutdown();
// Orthographic projection, column-major; the identity when a range is empty.
void beam_ortho(float* m, float left, float right, float bottom, float top, float near_plane, float far_plane);

// Inspection, for tests and diagnostics.
const beam_batches& beam_state();
bool beam_ready();
float beam_line_width();
float beam_smoothing();
int beam_gain();
float beam_corner_strength();
// Joins from the key records (the first step of beam_flush); exposed so it can be checked
// without a GL context.
void beam_build_joins();
