// The CRT look's rules that need no GL context: bloom levels, overdrive widening, dot gain, and
// that the look does not start without a ready renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "render/crt_look.h"
#include "render/vector_draw.h"

namespace {

TEST(CrtBloomLevels, TheWidestLevelsSigmaIsTheRadius) {
  struct row {
    float radius, sigma;
  } rows[] = {{16, 1},    {8, 0.5f},   {64, 4},   {4, 0.25f}, {3.99f, 0.25f},
              {0, 0.25f}, {-3, 0.25f}, {256, 16}, {257, 16},  {std::nanf(""), 0.25f}};
  for (const row& r : rows) EXPECT_FLOAT_EQ(crt_level_sigma(r.radius), r.sigma) << "radius " << r.radius;
  EXPECT_EQ(crt_bloom_levels, 4);
}

TEST(CrtOverdrive, WidensPastFullBrightnessUpToThreeTimes) {
  struct row {
    float energy, overdrive, factor;
  } rows[] = {{0.5f, 1, 1}, {1, 1, 1}, {1.5f, 0.5f, 1.25f}, {1.5f, 0, 1}, {3, 1, 3}, {4, 1, 3}, {2, 0.5f, 1.5f}};
  for (const row& r : rows)
    EXPECT_FLOAT_EQ(crt_overdrive_width(r.energy, r.overdrive), r.factor) << r.energy << " at " << r.overdrive;
  EXPECT_GT(crt_overdrive_width(1.01f, 1), 1.0f);
  EXPECT_FLOAT_EQ(crt_dot_gain(0), 1.0f);
  EXPECT_FLOAT_EQ(crt_dot_gain(0.5f), 2.0f);
  EXPECT_FLOAT_EQ(crt_dot_gain(1), 3.0f);
  EXPECT_FLOAT_EQ(crt_dot_gain(2), 3.0f);
}

TEST(CrtBegin, RefusedWithoutAReadyRenderer) {
  beam_shutdown();
  ASSERT_FALSE(beam_ready());
  EXPECT_FALSE(crt_begin(crt_settings{}));
  crt_shutdown();
}

}  // namespace
