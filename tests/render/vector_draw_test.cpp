// Beam renderer batches without a GL context: colour gain, join keys and groups, growth, ortho.
#include <gtest/gtest.h>

#include <string>

#include "render/vector_draw.h"

namespace {

// Sets the renderer up without a context: the settings are taken, nothing is built.
void use_settings(const beam_settings& settings) { EXPECT_EQ(beam_init(settings), 0); }

// The renderer keeps its settings and batches outside the test objects, so each test starts from
// default settings and empty batches and shuts the renderer down afterwards.
struct BeamBatches : ::testing::Test {
  void SetUp() override {
    use_settings(beam_settings{});
    beam_reset();
  }
  void TearDown() override { beam_shutdown(); }
};

TEST(BeamSettings, TakenFromTheCallerWithTheRenderersOwnDefaults) {
  use_settings(beam_settings{});
  EXPECT_FLOAT_EQ(beam_line_width(), 2.0f);
  EXPECT_FLOAT_EQ(beam_smoothing(), 1.5f);
  EXPECT_EQ(beam_gain(), 0);
  EXPECT_FLOAT_EQ(beam_corner_strength(), 1.0f);
  // A second init without a shutdown in between must replace all the settings.
  use_settings(beam_settings{3.0f, 0.5f, -7, 2.0f, 4.0f});
  EXPECT_FLOAT_EQ(beam_line_width(), 3.0f);
  EXPECT_FLOAT_EQ(beam_smoothing(), 0.5f);
  EXPECT_EQ(beam_gain(), -7);
  EXPECT_FLOAT_EQ(beam_corner_strength(), 2.0f);
  beam_reset();
  // Red is the low byte of the colour: 0xFF - 7 = 0xF8. Green and blue are already 0 and stay
  // there, and alpha is not gained.
  beam_add_line_default(0, 0, 1, 0, 255, 0xFF0000FFu);
  ASSERT_EQ(beam_state().lines.count, 1);
  EXPECT_FLOAT_EQ(beam_state().lines.items[0].half, 1.5f);
  EXPECT_EQ(beam_state().lines.items[0].colour, 0xFF0000F8u);  // 255 - 7 red
  beam_shutdown();
}

// Opaque black is dropped just like transparent black, and a dropped line must leave no end point
// key that would later become a join.
TEST_F(BeamBatches, BlackAndTransparentColoursAddNothing) {
  beam_add_line(0, 0, 10, 0, 255, 0x00000000u, 1);
  beam_add_line(0, 0, 10, 0, 255, 0xFF000000u, 1);
  EXPECT_EQ(beam_state().lines.count, 0);
  EXPECT_EQ(beam_state().keys.count, 0);
}

// The gain is added to red, green and blue, each held within 0 to 255, and the test for black
// comes after it. With gain -20 the colour 0xFF0A0A0A is not black on input, but 10 - 20 clamps to
// 0 in every channel, so no line is stored.
TEST(BeamGain, ChannelsAreGainedAndClamped) {
  struct row {
    int gain;
    uint32_t in, out;  // 0 = nothing added
  } rows[] = {
      {-20, 0xFF0AFF0Au, 0xFF00EB00u},  // 10 -> 0, 255 -> 235
      {50, 0xFF0000E6u, 0xFF3232FFu},   // 230 -> 255, 0 -> 50
      {-20, 0xFF0A0A0Au, 0u},           // every channel reaches 0
      {0, 0xFF123456u, 0xFF123456u},
  };
  for (const row& r : rows) {
    use_settings(beam_settings{.gain = r.gain});
    ASSERT_EQ(beam_gain(), r.gain);
    beam_reset();
    beam_add_line(0, 0, 1, 1, 255, r.in, 1);
    if (r.out == 0) {
      EXPECT_EQ(beam_state().lines.count, 0) << "gain " << r.gain;
    } else {
      ASSERT_EQ(beam_state().lines.count, 1) << "gain " << r.gain;
      EXPECT_EQ(beam_state().lines.items[0].colour, r.out) << std::hex << r.in << " gain " << std::dec << r.gain;
    }
    beam_shutdown();
  }
}

// Both ends are the same point, so one key is stored instead of two, and the join built from it is
// what makes a dot visible as a disc.
TEST_F(BeamBatches, ZeroLengthStrokeIsOneLineOneKeyAndADisc) {
  beam_add_line(5, 5, 5, 5, 255, 0xFF0000FFu, 1.5f);
  EXPECT_EQ(beam_state().lines.count, 1);
  EXPECT_EQ(beam_state().keys.count, 1);
  beam_build_joins();
  ASSERT_EQ(beam_state().joins.count, 1);
  EXPECT_FLOAT_EQ(beam_state().joins.items[0].half, 1.5f);
}

// Two lines with one common end give three distinct points, hence three joins. The corner takes
// the whole colour of the brighter line, 0xC0 green against 0x40 red, without mixing them.
TEST(BeamJoins, SharedCornerGetsStrengthAndBrightestColour) {
  use_settings(beam_settings{.corner_strength = 1.5f});
  beam_reset();
  beam_add_line(0, 0, 10, 0, 255, 0xFF000040u, 1.0f);    // dim red
  beam_add_line(10, 0, 10, 10, 255, 0xFF00C000u, 2.0f);  // brighter green, wider
  beam_build_joins();
  const auto& j = beam_state().joins;
  ASSERT_EQ(j.count, 3);
  int corner = -1;
  for (int i = 0; i < j.count; ++i)
    if (j.items[i].cx == 10 && j.items[i].cy == 0) corner = i;
  ASSERT_GE(corner, 0);
  EXPECT_FLOAT_EQ(j.items[corner].half, 2.0f * 1.5f);
  EXPECT_EQ(j.items[corner].colour, 0xFF00C000u);
  // The free ends keep the half width of their own line; the corner strength of 1.5 is not applied
  // to them.
  for (int i = 0; i < j.count; ++i)
    if (i != corner) {
      EXPECT_FLOAT_EQ(j.items[i].half, j.items[i].cx == 0 ? 1.0f : 2.0f);
    }
  beam_shutdown();
}

// Grouping goes by rounded cell, not by distance: 1.04 and 1.06 are closer together than 1.01 and
// 1.04, yet they fall into different cells and give a fourth join.
TEST_F(BeamBatches, EndPointsGroupByTenths) {
  beam_add_line(0, 0, 1.01f, 0, 255, 0xFF0000FFu, 1);
  beam_add_line(1.04f, 0, 3, 0, 255, 0xFF0000FFu, 1);  // 1.01 and 1.04 both round to 1.0
  beam_build_joins();
  EXPECT_EQ(beam_state().joins.count, 3);
  beam_reset();
  beam_add_line(0, 0, 1.04f, 0, 255, 0xFF0000FFu, 1);
  beam_add_line(1.06f, 0, 3, 0, 255, 0xFF0000FFu, 1);  // 10.9 -> 10 against 11.1 -> 11
  beam_build_joins();
  EXPECT_EQ(beam_state().joins.count, 4);
}

TEST_F(BeamBatches, FlushWithoutContextLeavesBatchesAndJoinsAreRebuiltNotDuplicated) {
  beam_add_line(0, 0, 10, 0, 255, 0xFF0000FFu, 1);
  beam_build_joins();
  // The second build must start from an empty join list; appending would give 4 instead of 2.
  beam_build_joins();
  EXPECT_EQ(beam_state().joins.count, 2);
  beam_flush(nullptr);
  EXPECT_EQ(beam_state().lines.count, 1);
}

TEST_F(BeamBatches, BatchesGrowTo256ThenDouble) {
  beam_add_line(0, 0, 1, 0, 255, 0xFF0000FFu, 1);
  EXPECT_EQ(beam_state().lines.capacity, 256);
  EXPECT_EQ(beam_state().keys.capacity, 256);
  // Identical lines are not merged, so each takes an entry. The first 256 fill the initial
  // capacity and the 257th, at i = 256, forces the doubling.
  for (int i = 1; i < 257; ++i) beam_add_line(0, 0, 1, 0, 255, 0xFF0000FFu, 1);
  EXPECT_EQ(beam_state().lines.count, 257);
  EXPECT_EQ(beam_state().lines.capacity, 512);
}

// The scales are 2 / 800 = 0.0025, 2 / 600 = 1 / 300 and -2 / 2 = -1. The translation in m[12] to
// m[14] is 0 because each range is symmetric about 0.
TEST(BeamOrtho, MatrixAndDegenerateRanges) {
  float m[16];
  beam_ortho(m, -400, 400, -300, 300, -1, 1);
  EXPECT_FLOAT_EQ(m[0], 0.0025f);
  EXPECT_FLOAT_EQ(m[5], 1.0f / 300.0f);
  EXPECT_FLOAT_EQ(m[10], -1.0f);
  EXPECT_FLOAT_EQ(m[12], 0.0f);
  EXPECT_FLOAT_EQ(m[13], 0.0f);
  EXPECT_FLOAT_EQ(m[14], 0.0f);
  EXPECT_FLOAT_EQ(m[15], 1.0f);
  EXPECT_FLOAT_EQ(m[1], 0.0f);
  // Left equals right, which would divide by zero, so the whole matrix must be the identity; i % 5
  // == 0 picks the diagonal entries 0, 5, 10 and 15.
  beam_ortho(m, 5, 5, -300, 300, -1, 1);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

}  // namespace
