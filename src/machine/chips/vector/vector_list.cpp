// Picture hand-over through a struct of callbacks.
#include "machine/chips/vector/vector_list.h"

#include "machine/chips/vector/avg.h"

namespace {

// Adapts a picture_sink to the member calls the drawing templates make, skipping null callbacks;
// it holds only a reference, so the picture_sink must outlive it.
struct callback_sink {
  const picture_sink& s;
  void begin_picture() const {
    if (s.begin_picture) s.begin_picture(s.context);
  }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) const {
    if (s.draw_line) s.draw_line(s.context, x0, y0, x1, y1, colour, intensity);
  }
  void end_picture() const {
    if (s.end_picture) s.end_picture(s.context);
  }
};

}  // namespace

int vector_list_draw(const vector_list& list, const picture_sink& sink) {
  // The wrapper type selects the template overload; passing sink itself would call this function
  // again without end.
  return vector_list_draw(list, callback_sink{sink});
}

int avg_hand_over_picture(avg_state& s, const picture_sink& sink) {
  // When this returns -1, no callback has run.
  return avg_hand_over_picture(s, callback_sink{sink});
}
