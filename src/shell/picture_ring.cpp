// Picture ring: clipping, mapping and the six-slot store.
#include "shell/picture_ring.h"

#include <algorithm>
#include <new>

bool ring_init(picture_ring& ring) {
  for (picture_slot& s : ring.slots) {
    // Only empty slots are allocated, so calling this again keeps the arrays already there. After
    // a failure the earlier slots still own theirs until ring_free, which may also meet null slots
    // because delete[] accepts null.
    if (!s.lines) s.lines = new (std::nothrow) picture_line[max_picture_lines];
    if (!s.lines) return false;
  }
  return true;
}

void ring_free(picture_ring& ring) {
  for (picture_slot& s : ring.slots) {
    delete[] s.lines;
    s.lines = nullptr;
  }
}

float ring_half_width(const picture_ring& ring) { return ring.widescreen ? 166.66667f : 125.0f; }

void map_machine_point(const picture_ring& ring, float x, float y, float& lx, float& ly) {
  const float aspect = ring.widescreen ? 16.0f / 9.0f : 4.0f / 3.0f;
  // x = 125 maps to 0, and one half width to its right maps to 300 times the aspect, about 533.3
  // in wide screen. In the next line y = 0 gives 300 and y = 280 gives -300, which turns the axis
  // to point up.
  lx = (x - 125.0f) / ring_half_width(ring) * (aspect * 300.0f);
  ly = (1.0f - y / 280.0f * 2.0f) * 300.0f;
}

void ring_begin_picture(picture_ring& ring) {
  // Takes the slot after the last closed one, 5 wrapping to 0, so the last closed picture stays
  // readable while this one is drawn. last_closed moves only in ring_end_picture, so a second
  // begin without an end restarts the same slot.
  const int slot = (ring.last_closed + 1) % ring_slots;
  ring.slots[slot].count = 0;
  ring.slots[slot].valid = true;
  ring.writing = slot;
}

void ring_draw_line(picture_ring& ring, float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
  if (ring.writing < 0) return;
  ++ring.vector_count;

  // Liang-Barsky against x in 125 +- hw, y in 0..280.
  const float hw = ring_half_width(ring);
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  // For each edge, p is the speed towards it and q the distance left inside it. Negative p means
  // entering, which raises t0; positive p means leaving, which lowers t1. In 4:3, a level stroke
  // from x = -50 to 50 has p = -100 and q = -50 at the left edge, so t0 = 0.5 and the stored
  // stroke starts at x = 0.
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x0 - (125.0f - hw), (125.0f + hw) - x0, y0, 280.0f - y0};
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the division is skipped and only the side matters. A stroke of zero
    // length takes this path for all four edges, so a dot inside the window is kept.
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) {
        ++ring.clipped_count;
        return;
      }
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0.0f) {
      if (r > t1) {
        ++ring.clipped_count;
        return;
      }
      t0 = std::max(t0, r);
    } else {
      if (r < t0) {
        ++ring.clipped_count;
        return;
      }
      t1 = std::min(t1, r);
    }
  }

  picture_slot& slot = ring.slots[ring.writing];
  // A full slot drops further strokes; they still count in vector_count but not in clipped_count.
  if (slot.count >= max_picture_lines) return;
  // An end that was not clipped is taken as given, without the rounding of x0 + dx * t.
  const float ex = t1 < 1.0f ? x0 + dx * t1 : x1;
  const float ey = t1 < 1.0f ? y0 + dy * t1 : y1;
  const float sx = t0 > 0.0f ? x0 + dx * t0 : x0;
  const float sy = t0 > 0.0f ? y0 + dy * t0 : y0;
  picture_line& line = slot.lines[slot.count++];
  map_machine_point(ring, sx, sy, line.x0, line.y0);
  map_machine_point(ring, ex, ey, line.x1, line.y1);
  line.colour = colour;
  line.intensity = std::clamp(intensity, 0, 255);
}

bool ring_end_picture(picture_ring& ring, double now_ms) {
  if (ring.writing < 0) return false;
  picture_slot& slot = ring.slots[ring.writing];
  ++ring.picture_count;
  ring.last_closed = ring.writing;
  ring.writing = -1;
  slot.close_time = now_ms;
  ring.last_picture_vectors = static_cast<uint32_t>(slot.count);
  return true;
}

const picture_slot* ring_last_picture(const picture_ring& ring) {
  const picture_slot& s = ring.slots[ring.last_closed];
  // last_closed starts at 0 before anything was closed, so the index alone does not prove that
  // there is a picture.
  return s.valid && ring.picture_count > 0 ? &s : nullptr;
}
