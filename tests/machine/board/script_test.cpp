/*
 * Runs small text scripts through load_script and apply_script and checks what reaches a fake
 * board made of three latch bytes, two counters and a memory array. A case writes its text to a
 * temporary file, loads it into the fixture's script_state and calls apply_script with rising pass
 * numbers, so each call starts from what the one before left. The name table points straight at
 * the bytes of g_latch, so SetUp refills that global in place to keep the pointers valid.
 */
#include "machine/board/script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Idle levels. A press clears the mask bits and a release sets them: 0xDF with mask 0x80 pressed
// becomes 0x5F.
struct latches {
  uint8_t in0 = 0xDF, in1 = 0x34, sndtest = 0x10;
};
latches g_latch;
int g_resets = 0, g_ends = 0;
uint8_t g_ram[0x10000];

// Writes outside 0x4800 to 0x5FFF are dropped, so a poke to 0x6000, one past the window, must
// leave g_ram at 0.
void poke(uint32_t address, uint8_t value) {
  if (address >= 0x4800 && address <= 0x5FFF) g_ram[address] = value;
}
const script_actions actions{[] { ++g_resets; }, [] { ++g_ends; }, poke};

const script_name names[] = {
    {"in0", event_set, &g_latch.in0, 0},
    {"coinl", event_press, &g_latch.in0, 0x02},
    {"firel", event_press, &g_latch.in0, 0x80},
    {"thumbl", event_press, &g_latch.in1, 0x20},
    {"sndtest", event_press, &g_latch.sndtest, 0x10},
    {"reset", event_reset, nullptr, 0},
    {"end", event_end, nullptr, 0},
};

std::string write_script(const std::string& text) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const auto dir = std::filesystem::path(base ? base : "/tmp") / "script";
  std::filesystem::create_directories(dir);
  // Naming the file by a hash of its text gives the different scripts of one test separate files.
  const auto path = dir / (std::to_string(std::hash<std::string>{}(text)) + ".txt");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the path
  // is returned.
  std::ofstream(path) << text;
  return path.string();
}

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    g_latch = latches{};
    g_resets = g_ends = 0;
    std::fill(std::begin(g_ram), std::end(g_ram), 0);
  }
  int load(const std::string& text) {
    return load_script(write_script(text).c_str(), names, std::size(names), script, error, sizeof error);
  }
  script_state script;
  char error[300] = {};
};

TEST_F(Script, EventsApplyInFileOrderAtTheirPass) {
  ASSERT_EQ(load("# start\n\n10 firel 1\n10 coinl\n200 end\n100 coinl 1   # waits for the end\n"
                 "300 poke 0x4800 0x1FF\n300 poke 0x6000 1\n300 in0 0x1234\n"),
            0);
  ASSERT_EQ(script.events.size(), 7u);
  apply_script(script, 9, actions);
  EXPECT_EQ(g_latch.in0, 0xDF);
  apply_script(script, 10, actions);
  EXPECT_EQ(g_latch.in0, 0x5F);  // firel pressed; coinl with no value is a release
  // Pass 100 has gone by, but the coin event stands behind the end event of pass 200 in the file
  // and must not overtake it.
  apply_script(script, 150, actions);
  EXPECT_EQ(g_ends, 0);
  EXPECT_EQ(g_latch.in0, 0x5F);
  apply_script(script, 200, actions);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(g_latch.in0, 0x5D);  // the coin event came with the end
  apply_script(script, 1000, actions);
  EXPECT_EQ(g_ram[0x4800], 0xFF);
  EXPECT_EQ(g_ram[0x6000], 0);
  EXPECT_EQ(g_latch.in0, 0x34);  // a whole byte, truncated to its low 8 bits
}

TEST_F(Script, ResetAndPressRelease) {
  ASSERT_EQ(load("0 reset\n5 thumbl 1\n6 thumbl 0\n7 sndtest 1\n"), 0);
  apply_script(script, 0, actions);
  EXPECT_EQ(g_resets, 1);
  apply_script(script, 5, actions);
  // 0x34 with mask 0x20 cleared is 0x14; the release at pass 6 sets the bit again.
  EXPECT_EQ(g_latch.in1, 0x14);
  apply_script(script, 6, actions);
  EXPECT_EQ(g_latch.in1, 0x34);
  apply_script(script, 7, actions);
  EXPECT_EQ(g_latch.sndtest, 0x00);
}

TEST_F(Script, Failures) {
  EXPECT_EQ(load("10 coinl 1\n20 jump 1\n"), 1);
  EXPECT_STREQ(error, "bad script line: 20 jump 1\n");
  EXPECT_EQ(load("20 poke 0x4800\n"), 1);  // a poke needs two numbers
  EXPECT_EQ(load_script("/nonexistent/s.txt", names, std::size(names), script, error, sizeof error), 1);
  EXPECT_STREQ(error, "cannot open script /nonexistent/s.txt");
  EXPECT_EQ(load("# only a comment\n\n"), 0);
  // The same script_state went through failed loads above, so an empty list also shows that none
  // of their events remain.
  EXPECT_TRUE(script.events.empty());
}

TEST_F(Script, LongLinesAreReadInPieces) {
  std::string text = "1 coinl 1" + std::string(300, ' ') + "\n";
  EXPECT_EQ(load(text), 0);
  EXPECT_EQ(script.events.size(), 1u);
  // The 2 stands 260 characters into the line; the load must fail, so text that far along is still
  // parsed and not dropped.
  EXPECT_EQ(load("1 coinl 1 " + std::string(250, ' ') + "2 jump\n"), 1);
}

}  // namespace
