// The Corvane demo main program on the interpreter: boot, roles, watchdog, pictures, the IRQ
// range check, the phase dispatch, the launcher's conventions, coins and play, NOVRAM scores,
// the wide-screen words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "demo_board.h"

namespace {

using namespace demo_test;

constexpr uint64_t second = 1512000;

class DemoMain : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = load_demo_images(images);
    ASSERT_EQ(error, "") << "build the corvane_demo_roms target first";
  }
  demo_images images;
};

// Machine y grows downwards from 0 (top, logical +300) to 280 (bottom, logical -300).
double logical_y(float machine_y) { return 300.0 - machine_y * 600.0 / 280.0; }
bool blue_or_cyan(uint32_t colour) { return (colour & 0xFFFFFF) == 0xFF0000 || (colour & 0xFFFFFF) == 0xFFFF00; }

TEST_F(DemoMain, VectorsAndFixedPlaces) {
  const auto& m = images.main_rev2;
  auto word = [&](int a) { return (m[a] << 8) | m[a + 1]; };
  EXPECT_EQ(word(0xFFFE), 0xF261);  // reset
  EXPECT_EQ(word(0xFFF8), 0xEF56);  // IRQ
  EXPECT_EQ(m[0x602F], 0xBD);       // the per-pass point: JSR of the frame's work
  EXPECT_EQ(m[0x6036], 0xD6);       // LDB <$41: the phase byte
  EXPECT_EQ(m[0x6037], 0x41);
  for (int i = 0; i < 61; ++i) {  // every phase entry is a routine of the fixed program area
    const int target = word(0x6044 + 2 * i);
    EXPECT_GE(target, 0x6000) << i;
    EXPECT_LE(target, 0xEF53) << i;
  }
  // Revision bytes: data only, revision 2 and revision 1 values; nothing else differs.
  EXPECT_EQ(m[0x6164], 0xB0);
  EXPECT_EQ(m[0x7A7C], 0x9D);
  EXPECT_EQ(images.main_rev1[0x6164], 0xB1);
  EXPECT_EQ(images.main_rev1[0x7A7C], 0x9C);
  int differing = 0;
  for (int a = 0; a < 0x10000; ++a) differing += m[a] != images.main_rev1[a];
  EXPECT_EQ(differing, 2);
  // RAM and I/O space of the image are unset.
  EXPECT_TRUE(std::all_of(m.begin(), m.begin() + 0x3000, [](uint8_t v) { return v == 0xFF; }));
  EXPECT_TRUE(std::all_of(m.begin() + 0x4000, m.begin() + 0x6000, [](uint8_t v) { return v == 0xFF; }));
  // Sound image: the program in both halves, the roles at their places.
  const auto& s = images.sound;
  EXPECT_TRUE(std::equal(s.begin() + 0x4000, s.begin() + 0x8000, s.begin() + 0xC000));
  EXPECT_EQ((s[0xFFFE] << 8) | s[0xFFFF], 0x7D44);
  EXPECT_EQ((s[0xFFF8] << 8) | s[0xFFF9], 0x7DF3);
}

// The narrow (4:3) values of the wide-screen patch words are in the image.
TEST_F(DemoMain, WideScreenWordsHoldTheNarrowValues) {
  const struct {
    int address, narrow;
  } rows[] = {
      {0x341C, 0x01E0}, {0x34B6, 0x01E0}, {0x35CE, 0x1E20}, {0x3668, 0x1E20},
      {0x33E8, 0x1E68}, {0x33F8, 0x0180}, {0xEB54, 0x013A},
  };
  for (const auto& r : rows)
    EXPECT_EQ((images.main_rev2[r.address] << 8) | images.main_rev2[r.address + 1], r.narrow) << std::hex << r.address;
}

TEST_F(DemoMain, BootsRunsPassesAndKeepsTheWatchdogQuiet) {
  auto b = make_main_board(images, images.main_rev2);
  EXPECT_EQ(b->cpu.pc, 0xF261);
  run_main(*b, 3 * second);
  EXPECT_EQ(b->bites, 0u);
  EXPECT_EQ(b->swis, 0u);
  EXPECT_LE(b->max_kick_gap, watchdog_limit);
  EXPECT_GT(b->kicks, 100u);
  EXPECT_GT(b->hook_passes, 150u);              // about 61 passes a second
  EXPECT_GE(b->go_writes, b->hook_passes - 2);  // one picture a pass
  EXPECT_GT(b->pictures, 150u);
  EXPECT_GT(b->irq_entries, 600u);
  EXPECT_GT(b->mathbox_runs, 100u);   // the attract model turns through the mathbox
  EXPECT_GT(b->bank1_selects, 100u);  // and is clamped and culled in the second bank
  EXPECT_GT(b->last_picture.size(), 100u);
  EXPECT_TRUE(b->sound_commands.empty());  // attract is silent
  // Every picture was finished (the generator halted) before the next one started.
  EXPECT_EQ(b->go_while_drawing, 0u);
}

TEST_F(DemoMain, IrqRoutineChecksThePushedReturnAddress) {
  const struct {
    uint16_t pc;
    bool traps;
  } cases[] = {
      {0x6100, false}, {0x6000, false}, {0xEF53, false}, {0x8123, false},
      {0x5FFF, true},  {0xEF54, true},  {0xF261, true},  {0x0000, true},
  };
  for (const auto& c : cases) {
    auto b = make_main_board(images, images.main_rev2);
    // An interrupt frame as the machine pushes it: CC (E set), A, B, DP, X, Y, U, PC.
    // clang-format off
    const uint8_t frame[12] = {0x80, 0x11, 0x22, 0x48, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                               static_cast<uint8_t>(c.pc >> 8), static_cast<uint8_t>(c.pc)};
    // clang-format on
    std::copy(frame, frame + 12, b->mem + 0x4F00);
    b->cpu.s = 0x4F00;
    b->cpu.pc = 0xEF56;
    b->cpu.cc = 0xD0;
    b->cpu.dp = 0;
    for (int i = 0; i < 50 && b->cpu.pc != c.pc && !b->swis; ++i) step_main(*b);
    if (c.traps) {
      EXPECT_EQ(b->swis, 1u) << std::hex << c.pc;
    } else {
      EXPECT_EQ(b->swis, 0u) << std::hex << c.pc;
      EXPECT_EQ(b->cpu.pc, c.pc);
      EXPECT_EQ(b->cpu.s, 0x4F0C);
      EXPECT_EQ(b->cpu.x, 0x3344);
      EXPECT_EQ(b->cpu.dp, 0x48);
      EXPECT_EQ(b->mem[0x4800], 1);  // the interrupt was counted
    }
  }
}

TEST_F(DemoMain, PhaseOutOfRangeEndsInSwiAndTheWatchdogBringsTheGameBack) {
  auto b = make_main_board(images, images.main_rev2);
  run_passes(*b, 10);
  b->mem[0x4841] = 60;  // the last entry of the table: back to attract, no trap
  run_passes(*b, 5);
  EXPECT_EQ(b->swis, 0u);
  EXPECT_EQ(b->mem[0x4841], 1);
  b->mem[0x4841] = 61;
  const uint32_t passes = b->hook_passes;
  run_main(*b, second / 2);
  EXPECT_EQ(b->swis, 1u);
  EXPECT_EQ(b->bites, 1u);
  EXPECT_GT(b->hook_passes, passes + 5);  // running again after the reset
  EXPECT_EQ(b->mem[0x4841], 1);
  const uint32_t pictures = b->pictures;
  run_main(*b, second / 2);
  EXPECT_GT(b->pictures, pictures + 20);
  EXPECT_EQ(b->bites, 1u);
}

TEST_F(DemoMain, Picture580ShowsTheLogoInBlueAndCyanBelowTheTopLine) {
  auto b = make_main_board(images, images.main_rev2);
  b->keep_picture = 580;
  run_main(*b, 15 * second);
  ASSERT_GE(b->pictures, 580u);
  int logo = 0;
  float min_x = 1e9f, max_x = -1e9f;
  for (const stroke& s : b->kept_picture) {
    if (!blue_or_cyan(s.colour)) continue;
    ++logo;
    EXPECT_LE(logical_y(s.y0), 200.0);
    EXPECT_LE(logical_y(s.y1), 200.0);
    EXPECT_GE(logical_y(s.y0), 0.0);
    min_x = std::min({min_x, s.x0, s.x1});
    max_x = std::max({max_x, s.x0, s.x1});
  }
  EXPECT_GT(logo, 30);
  EXPECT_GT(max_x - min_x, 150.0f);  // the frame spans most of the screen
  EXPECT_NEAR((max_x + min_x) / 2, 125.0f, 2.0f);
}

TEST_F(DemoMain, ThemeIsRequestedOnlyThroughTheRamByte) {
  auto b = make_main_board(images, images.main_rev2);
  run_passes(*b, 20);
  EXPECT_TRUE(b->sound_commands.empty());
  b->mem[0x4B34] = 0x55;
  run_passes(*b, 5);
  ASSERT_EQ(b->sound_commands.size(), 1u);
  EXPECT_EQ(b->sound_commands[0], 5);
  run_passes(*b, 100);
  EXPECT_EQ(b->sound_commands.size(), 1u);  // once
}

// Coins count, a trigger starts a game, the yoke flies, the triggers shoot the pylons.
TEST_F(DemoMain, CoinStartPlayAndScore) {
  auto b = make_main_board(images, images.main_rev2);
  run_passes(*b, 10);
  for (uint8_t coin : {0x02, 0x01, 0x04}) {
    b->in0 = static_cast<uint8_t>(0xDF & ~coin);
    run_passes(*b, 3);
    b->in0 = 0xDF;
    run_passes(*b, 3);
  }
  EXPECT_EQ(b->mem[0x4804], 3);  // credits
  b->in0 = 0xDF & ~0x80;         // left trigger
  run_passes(*b, 2);
  b->in0 = 0xDF;
  run_passes(*b, 5);
  EXPECT_EQ(b->mem[0x4841], 3);  // playing
  EXPECT_EQ(b->mem[0x4804], 2);
  const std::vector<uint8_t> expected_start = {1, 1, 1, 2, 6};
  EXPECT_EQ(b->sound_commands, expected_start);
  // Fly straight at the first pylon and fire at it now and then.
  const uint32_t runs = b->mathbox_runs;
  int red = 0;
  for (int i = 0; i < 40; ++i) {
    b->in0 = (i % 4 == 0) ? (0xDF & ~0x40) : 0xDF;
    run_passes(*b, 2);
  }
  for (const stroke& s : b->last_picture) red += (s.colour & 0xFFFFFF) == 0x0000FF;
  EXPECT_GT(red, 8);  // pylons (and shots) on the screen
  EXPECT_GT(b->mathbox_runs, runs + 100);
  EXPECT_GT(b->divides, 100u);
  EXPECT_NE(std::find(b->sound_commands.begin(), b->sound_commands.end(), 3), b->sound_commands.end());
  // A pylon straight ahead is hit: 100 points and an explosion.
  const uint16_t camx = static_cast<uint16_t>((b->mem[0x4822] << 8) | b->mem[0x4823]);
  const uint16_t camz = static_cast<uint16_t>((b->mem[0x4826] << 8) | b->mem[0x4827]);
  b->mem[0x4880] = static_cast<uint8_t>(camx >> 8);
  b->mem[0x4881] = static_cast<uint8_t>(camx);
  b->mem[0x4882] = static_cast<uint8_t>((camz + 900) >> 8);
  b->mem[0x4883] = static_cast<uint8_t>(camz + 900);
  const uint32_t score = (b->mem[0x4818] << 16) | (b->mem[0x4819] << 8) | b->mem[0x481A];
  b->in0 = 0xDF;
  run_passes(*b, 6);  // queued sounds go out one a pass
  b->sound_commands.clear();
  b->in0 = 0xDF & ~0x80;
  run_passes(*b, 2);
  b->in0 = 0xDF;
  run_passes(*b, 4);
  EXPECT_EQ((b->mem[0x4818] << 16) | (b->mem[0x4819] << 8) | b->mem[0x481A], score + 0x100);
  const std::vector<uint8_t> shot_and_hit = {3, 4};
  EXPECT_EQ(b->sound_commands, shot_and_hit);
  // The pylon went to the far side of the field.
  const uint16_t pz = static_cast<uint16_t>((b->mem[0x4882] << 8) | b->mem[0x4883]);
  EXPECT_EQ(static_cast<uint16_t>(pz - camz) & 0xFFF, (900 + 2048) & 0xFFF);
  // Turning with the yoke changes the heading; pitch changes the height.
  const uint8_t heading = b->mem[0x4820];
  b->yaw = 0xF0;
  b->pitch = 0x10;
  run_passes(*b, 30);
  EXPECT_NE(b->mem[0x4820], heading);
  EXPECT_EQ((b->mem[0x4824] << 8) | b->mem[0x4825], 40);
  EXPECT_EQ(b->bites, 0u);
  EXPECT_LE(b->max_kick_gap, watchdog_limit);
}

// A game's score goes into the NOVRAM table, which a later power-on reads back.
TEST_F(DemoMain, HighScoreKeptInTheNovram) {
  auto b = make_main_board(images, images.main_rev2);
  run_passes(*b, 10);
  // A blank chip was replaced by the default table.
  EXPECT_EQ(b->mem[0x4844 + 1], 0x50);
  b->in0 = 0xDF & ~0x02;
  run_passes(*b, 2);
  b->in0 = 0xDF & ~0x80;
  run_passes(*b, 2);
  b->in0 = 0xDF;
  run_passes(*b, 4);
  ASSERT_EQ(b->mem[0x4841], 3);
  b->mem[0x4818] = 0x01;  // score 12300
  b->mem[0x4819] = 0x23;
  b->mem[0x481A] = 0x00;
  b->mem[0x480F] = 1;  // one second left
  run_passes(*b, 300);
  EXPECT_EQ(b->mem[0x4841], 1);  // back in attract
  EXPECT_EQ(b->mem[0x4844], 0x01);
  EXPECT_EQ(b->mem[0x4845], 0x23);
  EXPECT_EQ(b->mem[0x4847 + 1], 0x50);  // the old first entry moved down
  novram_state kept = b->novram;

  auto again = make_main_board(images, images.main_rev2);
  std::copy(kept.shadow, kept.shadow + 256, again->novram.shadow);
  run_passes(*again, 10);
  EXPECT_EQ(again->mem[0x4844], 0x01);
  EXPECT_EQ(again->mem[0x4845], 0x23);
  EXPECT_EQ(again->mem[0x484A + 1], 0x30);
}

// The corner marks follow the screen-width words: at the 4:3 edge with the narrow values and
// at the wide-screen edge with the wide ones (the machine rewrites these words).
TEST_F(DemoMain, CornerMarksFollowTheScreenWidth) {
  // clang-format off
  const struct { int address, narrow, wide; } rows[] = {
    {0x341C, 0x01E0, 0x028A}, {0x34B6, 0x01E0, 0x028A}, {0x35CE, 0x1E20, 0x1D76},
    {0x3668, 0x1E20, 0x1D76}, {0x33E8, 0x1E68, 0x1DBE}, {0x33F8, 0x0180, 0x022A},
    {0xEB54, 0x013A, 0x01E4},
  };
  // clang-format on
  for (bool wide : {false, true}) {
    std::vector<uint8_t> image = images.main_rev2;
    for (const auto& r : rows) {
      const int v = wide ? r.wide : r.narrow;
      image[r.address] = static_cast<uint8_t>(v >> 8);
      image[r.address + 1] = static_cast<uint8_t>(v);
    }
    auto b = make_main_board(images, image);
    run_passes(*b, 30);
    float min_x = 1e9f, max_x = -1e9f;
    for (const stroke& s : b->last_picture)
      if ((s.colour & 0xFFFFFF) == 0xFFFFFF) {
        min_x = std::min({min_x, s.x0, s.x1});
        max_x = std::max({max_x, s.x0, s.x1});
      }
    const float half = wide ? 166.67f : 125.0f;  // the visible half width
    EXPECT_LT(max_x, 125.0f + half) << wide;
    EXPECT_GT(max_x, 125.0f + half - 12.0f) << wide;
    EXPECT_GT(min_x, 125.0f - half) << wide;
    EXPECT_LT(min_x, 125.0f - half + 12.0f) << wide;
  }
}

// What the generated program does in wide-screen mode, done to the image for the interpreter:
// the patch words, and the immediates of the variant routines replaced inside their code.
void make_wide(std::vector<uint8_t>& image, std::vector<uint8_t>& bank1) {
  const struct {
    int address, wide;
  } words[] = {
      {0x341C, 0x028A}, {0x34B6, 0x028A}, {0x35CE, 0x1D76}, {0x3668, 0x1D76},
      {0x33E8, 0x1DBE}, {0x33F8, 0x022A}, {0xEB54, 0x01E4},
  };
  for (const auto& w : words) {
    image[w.address] = static_cast<uint8_t>(w.wide >> 8);
    image[w.address + 1] = static_cast<uint8_t>(w.wide);
  }
  // clang-format off
  const struct { bool bank1; int first, last; int from, to; } imms[] = {
    {false, 0xAEBD, 0xAEF1, -390, -640}, {false, 0xAEBD, 0xAEF1, 390, 640},
    {false, 0xAEBD, 0xAEF1, -395, -645}, {false, 0xAEBD, 0xAEF1, 395, 645},
    {false, 0x761D, 0x7670, 0x1E20, 0x1D76}, {false, 0x761D, 0x7670, 0x1E50, 0x1DA6},
    {false, 0x761D, 0x7670, 0x0138, 0x01E2}, {false, 0x76D3, 0x7700, 0x0168, 0x0212},
    {true, 0x6978, 0x69B8, 534, 704}, {true, 0x6978, 0x69B8, -534, -704},
    {true, 0x6A0C, 0x6A4C, 1022, 1192}, {true, 0x6A0C, 0x6A4C, -1022, -1192},
  };
  // clang-format on
  for (const auto& v : imms) {
    uint8_t* base = v.bank1 ? bank1.data() - 0x6000 : image.data();
    int found = 0;
    for (int a = v.first; a < v.last; ++a) {
      const uint8_t op = base[a - 1];
      // 16-bit immediates: LDD, ADDD, SUBD (and CMPD after its prefix)
      if ((op == 0xCC || op == 0xC3 || op == 0x83) && base[a] == ((v.from >> 8) & 0xFF) &&
          base[a + 1] == (v.from & 0xFF)) {
        base[a] = static_cast<uint8_t>(v.to >> 8);
        base[a + 1] = static_cast<uint8_t>(v.to);
        ++found;
      }
    }
    EXPECT_GT(found, 0) << std::hex << v.first << " " << v.from;
  }
}

// In wide screen the status line moves out to the wider edges and stays on the screen.
TEST_F(DemoMain, WideScreenStatusLineReachesTheWiderEdges) {
  for (bool wide : {false, true}) {
    std::vector<uint8_t> image = images.main_rev2;
    demo_images set = images;
    if (wide) make_wide(image, set.bank1);
    auto b = make_main_board(set, image);
    run_passes(*b, 10);
    b->in0 = 0xDF & ~0x02;
    run_passes(*b, 2);
    b->in0 = 0xDF & ~0x80;
    run_passes(*b, 2);
    b->in0 = 0xDF;
    run_passes(*b, 20);
    ASSERT_EQ(b->mem[0x4841], 3);
    float min_x = 1e9f, max_x = -1e9f;
    for (const stroke& s : b->last_picture)
      if ((s.colour & 0xFFFFFF) == 0x00FFFF && s.y0 < 60) {  // the yellow status line
        min_x = std::min({min_x, s.x0, s.x1});
        max_x = std::max({max_x, s.x0, s.x1});
      }
    const float half = wide ? 166.67f : 125.0f;
    EXPECT_GT(min_x, 125.0f - half) << wide;
    EXPECT_LT(min_x, 125.0f - half + 15.0f) << wide;
    EXPECT_LT(max_x, 125.0f + half) << wide;
    EXPECT_GT(max_x, 125.0f + half - 20.0f) << wide;
  }
}

}  // namespace
