// What every platform's joystick module shares: the radial dead zone and the GUID text.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/joystick.h"

namespace {

// Checks two helpers that need no device: one scales a stick position, the other prints a GUID.
TEST(JoystickDeadZone, RadialAndStretched) {
  struct row {
    int dz, x, y, ex, ey;
  } rows[] = {
      {19, 10, 10, 0, 0},     {19, 127, 0, 127, 0}, {19, 73, 0, 64, 0},        {19, -73, 0, -64, 0},
      {19, 0, -128, 0, -127}, {0, 5, -7, 5, -7},    {0, 300, -300, 127, -128}, {19, 19, 0, 0, 0},
  };
  // For (73, 0) with dead zone 19: (73 - 19) / (127 - 19) x 127 = 63.5, rounded to 64. (10, 10)
  // has length 14.1 and falls inside.
  for (const row& r : rows) {
    int x = r.x, y = r.y;
    apply_deadzone(x, y, r.dz);
    EXPECT_EQ(x, r.ex) << "dz " << r.dz << " (" << r.x << ", " << r.y << ")";
    EXPECT_EQ(y, r.ey) << "dz " << r.dz << " (" << r.x << ", " << r.y << ")";
  }
}

TEST(JoystickGuid, TextForm) {
  // The first three fields are stored low byte first, the last eight bytes in reading order.
  const uint8_t b[16] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x01, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8};
  char text[40];
  format_guid(b, text);
  EXPECT_STREQ(text, "{12345678-ABCD-EF01-0102-030405060708}");
}

}  // namespace
