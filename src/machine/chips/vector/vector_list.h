// Vector list: the beam positions of one picture of the vector generator, and the hand-over of a
// finished picture to the display as line segments.
#pragma once

#include <cstdint>
#include <type_traits>

constexpr uint32_t vector_list_capacity = 16384;

// Screen centre (125.0, 140.0) in 16.16 fixed point; every picture's polyline starts here.
constexpr int32_t beam_centre_x = 0x7D0000;
constexpr int32_t beam_centre_y = 0x8C0000;

struct vector_point {
  int32_t x;          // beam X after this step, 16.16
  int32_t y;          // beam Y after this step, 16.16 (grows downwards)
  uint8_t colour;     // bit 0 blue, bit 1 green, bit 2 red
  uint8_t intensity;  // 0 = beam off (a move), 1-255 = brightness of the stroke ending here
};

struct vector_list {
  uint32_t count;                             // points in the list, at most 16384
  vector_point points[vector_list_capacity];  // points in beam order
};

// The display's three picture calls. Coordinates are machine screen units (centre 125, 140);
// colour is a colour_word (red bits 0-7, green 8-15, blue 16-23, alpha 24-31).
struct picture_sink {
  void (*begin_picture)(void* context);
  void (*draw_line)(void* context, float x0, float y0, float x1, float y1, uint32_t colour, int intensity);
  void (*end_picture)(void* context);
  void* context;
};

// colour_word of a 3-bit beam colour: opaque, each set bit a full channel.
constexpr uint32_t beam_colour_word(uint8_t colour) {
  return 0xFF000000u | ((colour & 1) ? 0x00FF0000u : 0) | ((colour & 2) ? 0x0000FF00u : 0) |
         ((colour & 4) ? 0x000000FFu : 0);
}

// Draws the list as strokes between consecutive points, starting from the centre: begin, one
// draw_line per point with non-zero intensity, end. Returns the number of strokes drawn.
// Sink needs begin_picture(), draw_line(x0, y0, x1, y1, colour, intensity) and end_picture().
template <class Sink>
concept picture_drawer = requires(Sink& s, float f, uint32_t c, int i) {
  s.begin_picture();
  s.draw_line(f, f, f, f, c, i);
  s.end_picture();
};

template <class Sink>
requires picture_drawer<std::remove_reference_t<Sink>>
int vector_list_draw(const vector_list& list, Sink&& sink) {
  sink.begin_picture();
  float px = beam_centre_x / 65536.0f;
  float py = beam_centre_y / 65536.0f;
  int lines = 0;
  const uint32_t n = list.count < vector_list_capacity ? list.count : vector_list_capacity;
  for (uint32_t i = 0; i < n; ++i) {
    const vector_point& p = list.points[i];
    const float x = static_cast<float>(p.x / 65536.0);
    const float y = static_cast<float>(p.y / 65536.0);
    if (p.intensity != 0) {
      sink.draw_line(px, py, x, y, beam_colour_word(p.colour), static_cast<int>(p.intensity));
      ++lines;
    }
    px = x;
    py = y;
  }
  sink.end_picture();
  return lines;
}

// The same through a struct of callbacks (any callback may be null).
int vector_list_draw(const vector_list& list, const picture_sink& sink);
