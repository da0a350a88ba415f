// The main window's first client size from the DPI and the monitor's work area.
#include <gtest/gtest.h>

#include "platform/window_system.h"

namespace {

TEST(MainClientSize, ScaledByDpiAndFittedToTheWorkArea) {
  const struct {
    int dpi, work_w, work_h;
    client_size expected;
  } cases[] = {
      {96, 1920, 1040, {1280, 720}},   // fits as it is
      {120, 0, 0, {1600, 900}},        // no work area known: only the scale
      {97, 0, 0, {1293, 728}},         // 727.5 rounds up, as MulDiv does
      {144, 1920, 1040, {1194, 896}},  // too tall: 90 % of the height less 40, at 4:3
      {96, 1280, 680, {762, 572}},     // a 1280 x 720 screen less a task bar
      {96, 1000, 2000, {900, 675}},    // too wide: 90 % of the width at 4:3
      {192, 1200, 1000, {1080, 810}},  // too tall, and then still too wide
      {96, 200, 200, {1280, 720}},     // work areas this small limit nothing
      {0, 0, 0, {1280, 720}},          // no DPI: 96
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, work area " << c.work_w << " x " << c.work_h);
    const client_size got = main_client_size(c.dpi, c.work_w, c.work_h);
    EXPECT_EQ(got.w, c.expected.w);
    EXPECT_EQ(got.h, c.expected.h);
  }
}

}  // namespace
