/*
 * Checks how strokes in screen coordinates are clipped, mapped and stored in a ring of picture
 * slots. A picture is opened with begin, takes strokes, and becomes the last picture when end
 * closes it; strokes and an end without an open picture have no effect. The fixture gives each
 * test a newly initialised ring and frees it afterwards.
 */
#include "shell/picture_ring.h"

#include <gtest/gtest.h>

namespace {

class Ring : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ring_init(ring)); }
  void TearDown() override { ring_free(ring); }
  picture_ring ring;
};

TEST_F(Ring, ClippingAndMapping) {
  // The point (125, 140) maps to the origin, with 3.2 units per step in x and 600/280 downwards in
  // y. So x = -10 gives -135 * 3.2 = -432, which the wide screen keeps, while 4:3 cuts the line at
  // 0 and 250, giving -400 and 400.
  const struct {
    const char* name;
    bool wide;
    float x0, y0, x1, y1;
    bool stored;
    float lx0, ly0, lx1, ly1;
  } cases[] = {
      {"across 4:3 clipped", false, -10, 140, 260, 140, true, -400, 0, 400, 0},
      {"across wide whole", true, -10, 140, 260, 140, true, -432, 0, 432, 0},
      {"above the screen", false, 10, -5, 100, -1, false, 0, 0, 0, 0},
      {"vertical right of 4:3", false, 300, 10, 300, 200, false, 0, 0, 0, 0},
      {"vertical right of wide", true, 300, 10, 300, 200, false, 0, 0, 0, 0},
      {"zero length inside", false, 125, 140, 125, 140, true, 0, 0, 0, 0},
      {"corner to corner", false, 0, 0, 250, 280, true, -400, 300, 400, -300},
  };
  for (const auto& c : cases) {
    ring.widescreen = c.wide;
    ring_begin_picture(ring);
    // The counter runs on over the cases, so only its growth is compared. A line that is shortened
    // but still stored does not count as clipped.
    const uint32_t clipped = ring.clipped_count;
    ring_draw_line(ring, c.x0, c.y0, c.x1, c.y1, 0xFF0000FF, 255);
    ring_end_picture(ring, 0);
    const picture_slot* s = ring_last_picture(ring);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(ring.clipped_count - clipped, c.stored ? 0u : 1u) << c.name;
    if (c.stored && s->count == 1) {
      EXPECT_NEAR(s->lines[0].x0, c.lx0, 0.01) << c.name;
      EXPECT_NEAR(s->lines[0].y0, c.ly0, 0.01) << c.name;
      EXPECT_NEAR(s->lines[0].x1, c.lx1, 0.01) << c.name;
      EXPECT_NEAR(s->lines[0].y1, c.ly1, 0.01) << c.name;
    }
  }
}

TEST_F(Ring, SlotsCountsAndLimits) {
  EXPECT_EQ(ring_last_picture(ring), nullptr);
  ring_draw_line(ring, 0, 0, 1, 1, 1, 1);  // no picture open: ignored
  EXPECT_EQ(ring.vector_count, 0u);
  EXPECT_FALSE(ring_end_picture(ring, 0));

  ring_begin_picture(ring);
  EXPECT_EQ(ring.writing, 1);  // the first picture goes to slot 1
  // One stroke more than a slot holds: it still raises vector_count but is not stored. The first
  // two strokes show intensity limited to 0..255, with -5 stored as 0 and 300 as 255.
  for (int i = 0; i < max_picture_lines + 1; ++i) ring_draw_line(ring, 10, 10, 20, 20, 1, i == 0 ? -5 : 300);
  EXPECT_TRUE(ring_end_picture(ring, 5.0));
  EXPECT_EQ(ring.vector_count, static_cast<uint32_t>(max_picture_lines + 1));
  EXPECT_EQ(ring.clipped_count, 0u);
  EXPECT_EQ(ring.last_picture_vectors, static_cast<uint32_t>(max_picture_lines));
  EXPECT_FALSE(ring.slots[0].valid);
  EXPECT_EQ(ring.slots[1].lines[0].intensity, 0);
  EXPECT_EQ(ring.slots[1].lines[1].intensity, 255);

  ring_begin_picture(ring);
  ring_draw_line(ring, 10, 10, 20, 20, 1, 1);
  ring_begin_picture(ring);  // a second begin reopens the same slot and discards its strokes
  EXPECT_EQ(ring.writing, 2);
  EXPECT_EQ(ring.slots[2].count, 0);
  ring_end_picture(ring, 6.0);
  // Three begins but two ends: a picture counts when it is closed.
  EXPECT_EQ(ring.picture_count, 2u);
  for (int i = 0; i < 5; ++i) {
    ring_begin_picture(ring);
    ring_end_picture(ring, 7.0 + i);
  }
  EXPECT_EQ(ring.last_closed, 1);  // wrapped through 3, 4, 5, 0, 1
  EXPECT_TRUE(ring.slots[0].valid);
}

}  // namespace
