// The Corvane demo sound program on the interpreter: reset and idle loop, commands through the
// latch and the RIOT interrupt, POKEY writes, the speech phrase, the test routine.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_board.h"

namespace {

using namespace demo_test;

constexpr uint64_t second = 1512000;

class DemoSound : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = load_demo_images(images);
    ASSERT_EQ(error, "") << "build the corvane_demo_roms target first";
  }
  demo_images images;
};

// Writes to an AUDC register with a non-zero volume, from `first` on.
size_t audible_writes(const sound_board& b, size_t first = 0, int chip = -1) {
  size_t n = 0;
  for (size_t i = first; i < b.pokeys.size(); ++i) {
    const pokey_write& w = b.pokeys[i];
    if (w.reg < 8 && (w.reg & 1) && (w.value & 0x0F) && (chip < 0 || w.chip == chip)) ++n;
  }
  return n;
}

TEST_F(DemoSound, ResetsIdlesAndStaysSilentWithoutCommands) {
  auto b = make_sound_board(images, false);
  EXPECT_EQ(b->cpu.pc & 0x7FFF, 0x7D44);
  run_sound(*b, second);
  EXPECT_GT(b->idle_passes, 1000u);
  EXPECT_GT(b->irq_entries, 200u);  // the timer ticks about 241 times a second
  EXPECT_LT(b->irq_entries, 260u);
  // The chips were taken out of init mode and silenced, and nothing sounds.
  for (int chip = 0; chip < 4; ++chip) {
    const bool running = std::any_of(b->pokeys.begin(), b->pokeys.end(), [&](const pokey_write& w) {
      return w.chip == chip && w.reg == 15 && (w.value & 3) != 0;
    });
    EXPECT_TRUE(running) << chip;
  }
  EXPECT_EQ(audible_writes(*b), 0u);
  EXPECT_TRUE(b->speech_bytes.empty());
}

TEST_F(DemoSound, CommandsPlayTheirSounds) {
  const struct {
    uint8_t command;
    int chip;
  } cases[] = {
      {1, 2}, {2, 0}, {3, 2}, {4, 3}, {5, 0}, {7, 0},
  };
  for (const auto& c : cases) {
    auto b = make_sound_board(images, false);
    run_sound(*b, second / 10);
    const size_t before = b->pokeys.size();
    send_command(*b, c.command);
    run_sound(*b, second / 20);
    EXPECT_EQ(b->riot.in_a & 0x80, 0) << "command " << int(c.command) << " not taken";
    EXPECT_EQ(b->sound_to_main, c.command);  // echoed back
    EXPECT_GT(audible_writes(*b, before, c.chip), 0u) << "command " << int(c.command);
  }
}

TEST_F(DemoSound, ThemeLastsSeveralSecondsThenStops) {
  auto b = make_sound_board(images, false);
  run_sound(*b, second / 10);
  send_command(*b, 5);
  run_sound(*b, 5 * second);
  const size_t during = b->pokeys.size();
  uint64_t last_note = 0;
  for (const pokey_write& w : b->pokeys)
    if (w.chip == 0 && w.reg == 0) last_note = w.cycle;
  EXPECT_GT(last_note, 4 * second);  // still playing notes after four seconds
  run_sound(*b, 3 * second);
  // Ended: the melody's last write silences it, nothing more follows.
  const pokey_write last = b->pokeys.back();
  EXPECT_EQ(last.value & 0x0F, 0);
  EXPECT_LT(last.cycle, 7 * second);
  const size_t ended = b->pokeys.size();
  run_sound(*b, second);
  EXPECT_EQ(b->pokeys.size(), ended);
  EXPECT_GT(during, 60u);
}

TEST_F(DemoSound, SpeechPhraseIsStrobedIntoTheChipAndSpoken) {
  auto b = make_sound_board(images, false);
  run_sound(*b, second / 10);
  send_command(*b, 6);
  run_sound(*b, 2 * second);
  ASSERT_GT(b->speech_bytes.size(), 20u);
  EXPECT_EQ(b->speech_bytes[0], 0x60);  // speak external, then the frames
  EXPECT_EQ(b->status_reads, 1u);
  EXPECT_EQ(b->speech_bytes.size(), 1u + 0x7D);
  EXPECT_GT(b->speech_peak, 2000);
  EXPECT_GT(b->speech_samples_loud, 2000u);  // a good part of the 0.7 s phrase
  EXPECT_FALSE(b->speech.speaking);          // ended with its stop frame
  EXPECT_TRUE(b->speech.empty_flag == false || b->speech.fifo_count == 0);
  // A second request while idle speaks again.
  send_command(*b, 6);
  run_sound(*b, second);
  EXPECT_EQ(b->speech_bytes.size(), 2u * (1u + 0x7D));
}

TEST_F(DemoSound, TestSwitchAtResetPlaysEverySoundInTurn) {
  auto b = make_sound_board(images, true);
  run_sound(*b, 14 * second);
  for (int chip : {0, 2, 3}) EXPECT_GT(audible_writes(*b, 0, chip), 0u) << chip;
  EXPECT_EQ(b->speech_bytes.size() % (1u + 0x7D), 0u);
  EXPECT_GE(b->speech_bytes.size(), 1u + 0x7D);
}

}  // namespace
