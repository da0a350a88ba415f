// The last six pictures the machine handed over, clipped to the visible window and mapped into
// logical coordinates (y up, centre 0,0, height -300..300, width +-300 x aspect).
#pragma once

#include <cstdint>

constexpr int ring_slots = 6;
constexpr int max_picture_lines = 16384;

// One stored stroke; also the record of .vec dumps (24 bytes).
struct picture_line {
  float x0, y0, x1, y1;  // logical coordinates
  uint32_t colour;       // colour_word as handed in
  int32_t intensity;     // 0-255
};
static_assert(sizeof(picture_line) == 24);

struct picture_slot {
  picture_line* lines = nullptr;  // room for max_picture_lines, allocated once
  int count = 0;
  double close_time = 0;  // milliseconds
  bool valid = false;     // set when first used, never cleared
};

struct picture_ring {
  picture_slot slots[ring_slots];
  int writing = -1;  // slot being written, -1 when none is open
  int last_closed = 0;
  bool widescreen = true;
  uint32_t picture_count = 0;
  uint32_t vector_count = 0;
  uint32_t clipped_count = 0;
  uint32_t last_picture_vectors = 0;
};

// Allocates the six slots; false when memory is short.
bool ring_init(picture_ring& ring);
void ring_free(picture_ring& ring);

// Half the visible width in machine units: 125 in 4:3, 166.66667 in wide screen.
float ring_half_width(const picture_ring& ring);
// Machine coordinates to logical coordinates for the ring's aspect.
void map_machine_point(const picture_ring& ring, float x, float y, float& lx, float& ly);

void ring_begin_picture(picture_ring& ring);
void ring_draw_line(picture_ring& ring, float x0, float y0, float x1, float y1, uint32_t colour, int intensity);
// Closes the open picture at time now_ms; false when none was open.
bool ring_end_picture(picture_ring& ring, double now_ms);

// The last closed picture, or null when no picture was closed yet.
const picture_slot* ring_last_picture(const picture_ring& ring);
