// The sequel demo programs on the test board: a run without input (attract, the logo of picture
// 590, banks and both program sets at work, the watchdog quiet), a game from the coin to the
// score in the NOVRAM, the screen-mode places in use, and the sound board's test mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "drv_board.h"

namespace {

using namespace drv_test;

constexpr uint16_t phase_byte = 0x4841, altrun = 0x4B2B, score = 0x4B18, table = 0x4B20, newrank = 0x4B29,
                   curx = 0x4B2C;

double logical_y(float machine_y) { return 300.0 - machine_y * 600.0 / 280.0; }
bool blue_or_cyan(uint32_t colour) { return (colour & 0xFFFFFF) == 0xFF0000 || (colour & 0xFFFFFF) == 0xFFFF00; }
int word(const drv_board& b, uint16_t a) { return static_cast<int16_t>((b.main[a] << 8) | b.main[a + 1]); }
uint32_t bcd3(const drv_board& b, uint16_t a) { return (b.main[a] << 16) | (b.main[a + 1] << 8) | b.main[a + 2]; }

class DrvProgram : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(load_demo_set(images), "") << "build the drv_demo_roms target first";
    if (GetParam()) widen(images);
  }
  // One picture at a time; `input` sets the board's inputs before each.
  void run(drv_board& b, uint32_t pictures, const std::function<void(drv_board&, uint32_t)>& input) {
    for (uint32_t i = 0; i < pictures; ++i) {
      input(b, b.pictures);
      const uint32_t before = b.pictures;
      run_pictures(b, 1);
      if (b.pictures == before) return;  // the program stopped drawing: the checks will say so
    }
  }
  drv_images images;
};

std::function<void(drv_board&, uint32_t)> no_input = [](drv_board&, uint32_t) {};

TEST_P(DrvProgram, RunsWithoutInputAndShowsTheLogo) {
  auto b = make_board(images);
  b->keep_picture = 590;
  const uint8_t altrun_start = b->main[altrun];
  run(*b, 600, no_input);
  EXPECT_EQ(b->pictures, 600u);
  EXPECT_LT(b->cycles, 600u * 6 * 6144) << "a picture every four or five IRQ periods";
  EXPECT_EQ(b->bites, 0u);
  EXPECT_EQ(b->irqs_lost, 0u);
  EXPECT_EQ(b->main[phase_byte], 1);
  // The logo (bank 0) and the ground lines (bank 3) each take a selection a pass; the model runs
  // in the alternate set.
  EXPECT_GE(b->bank_selections, 2u * 590);
  EXPECT_EQ(b->unselected_window_reads, 0u);
  EXPECT_GT(b->alt_steps, 0u);
  EXPECT_NE(b->main[altrun], altrun_start);
  // The jingle and nothing else was asked of the sound board, and it is heard.
  EXPECT_EQ(b->commands, std::vector<uint8_t>{5});
  EXPECT_GT(b->pokey_loud, 44100u / 2);
  EXPECT_EQ(b->speech_loud, 0u);

  // Picture 590: the logo is every blue or cyan stroke, all at or below logical y 200, within the
  // logo's box (15 to 53 screen units above the centre, 120 to either side).
  ASSERT_FALSE(b->kept.empty());
  int logo = 0, other = 0;
  for (const stroke& s : b->kept) {
    if (!blue_or_cyan(s.colour)) {
      ++other;
      continue;
    }
    ++logo;
    for (float y : {s.y0, s.y1}) {
      EXPECT_LE(logical_y(y), 200.0);
      EXPECT_GE(140.0f - y, 14.0f);
      EXPECT_LE(140.0f - y, 54.0f);
    }
    for (float x : {s.x0, s.x1}) EXPECT_LE(std::abs(x - 125.0f), 121.0f);
  }
  EXPECT_GE(logo, 35);  // eight letters, frame, wings, underline
  EXPECT_GT(other, 40);
}

// Coins, start, play and the end of the game: the score enters the table and the NOVRAM, and a
// board that starts with that NOVRAM shows it.
TEST_P(DrvProgram, CoinStartPlayAndTheHighScore) {
  auto b = make_board(images);
  run(*b, 2600, [&](drv_board& board, uint32_t picture) {
    board.in0 = 0xDF;
    if (picture >= 30 && picture < 33) board.in0 &= ~0x02;       // left coin
    if (picture >= 60 && picture < 63) board.in0 &= ~0x80;       // left trigger: start
    if (picture >= 100 && picture % 24 < 2) board.in0 &= ~0x40;  // right trigger: shots
    board.yaw = static_cast<uint8_t>(picture / 90 % 2 ? 0x70 : 0x90);
  });
  EXPECT_EQ(b->bites, 0u);
  EXPECT_EQ(b->irqs_lost, 0u);
  EXPECT_EQ(b->phases, (std::vector<uint8_t>{0, 1, 2, 3, 4, 1})) << "boot, attract, start, play, game over, attract";
  // Thirty seconds flown give 300 points; every hit 100 more.
  const uint32_t points = bcd3(*b, score);
  EXPECT_GE(points, 0x300u);
  EXPECT_EQ(points & 0xF, 0u);
  const int rank = b->main[newrank];
  ASSERT_GE(rank, 1);
  ASSERT_LE(rank, 3);
  EXPECT_EQ(bcd3(*b, table + 3 * (rank - 1)), points);
  for (uint8_t command : {1, 2, 3, 6, 7})
    EXPECT_NE(std::find(b->commands.begin(), b->commands.end(), command), b->commands.end()) << int(command);
  EXPECT_GT(b->speech_loud, 1000u) << "\"ready pilot\" is heard";

  // The stored NOVRAM: the table in two cells a byte, high nibble first.
  for (int i = 0; i < 9; ++i) {
    const int stored = ((b->novram.shadow[2 * i] & 0xF) << 4) | (b->novram.shadow[2 * i + 1] & 0xF);
    EXPECT_EQ(stored, b->main[table + i]) << i;
  }
  auto next = make_board(images);
  std::copy(std::begin(b->novram.shadow), std::end(b->novram.shadow), next->novram.shadow);
  run(*next, 5, no_input);
  EXPECT_EQ(bcd3(*next, table + 3 * (rank - 1)), points);
}

// The cursor's limits: 528 play units to either side on the 4:3 screen, 704 on the wide one.
TEST_P(DrvProgram, CursorReachesTheScreensEdge) {
  auto b = make_board(images);
  const int limit = GetParam() ? 704 : 528;
  run(*b, 120, [](drv_board& board, uint32_t picture) {
    board.in0 = 0xDF;
    if (picture >= 10 && picture < 12) board.in0 &= ~0x01;  // right coin
    if (picture >= 20 && picture < 22) board.in0 &= ~0x80;
    board.yaw = 0x00;  // full left: 16 units a pass
  });
  ASSERT_EQ(b->main[phase_byte], 3);
  EXPECT_EQ(word(*b, curx), -limit);
  run(*b, 100, [](drv_board& board, uint32_t) { board.yaw = 0xFF; });
  EXPECT_EQ(word(*b, curx), limit);
}

INSTANTIATE_TEST_SUITE_P(ScreenModes, DrvProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) { return mode.param ? "Wide" : "Narrow"; });

// With the sound board's test switch on at reset, its program plays every sound in turn: the
// tunes, the effects and the phrase are all heard without a command from the main board.
TEST(DrvSound, TestSwitchPlaysEverySound) {
  drv_images images;
  ASSERT_EQ(load_demo_set(images), "");
  auto b = make_board(images);
  b->sndtest = 0;
  run_cycles(*b, 20 * 1512000);
  EXPECT_GT(b->speech_loud, 1000u);
  EXPECT_GT(b->pokey_loud, 44100u * 4);
}

}  // namespace
