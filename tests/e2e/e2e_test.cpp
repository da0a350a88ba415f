// The 1983 game end to end on the demo ROM set: the headless program run as a user would run it.
#include "e2e/game_run.h"

namespace {

using namespace e2e;

// Entries read as when, which input, its value. Buttons pressed here are released four steps
// later, and yaw and pitch go back to 0x80 so the turn ends. The closing newline matters:
// WavHoldsMusicAndSpeech appends another entry straight after it.
const char* const play_script =
    "# coin, start, fly and shoot\n"
    "10 coinl 1\n14 coinl 0\n"
    "40 firel 1\n44 firel 0\n"
    "60 yaw 0x60\n120 yaw 0x80\n130 pitch 0x70\n160 pitch 0x80\n"
    "70 firer 1\n74 firer 0\n100 firer 1\n104 firer 0\n200 thumbl 1\n204 thumbl 0\n";

TEST_F(Game, ScriptedPlayRunsCleanly) {
  write("play.txt", play_script);
  ASSERT_EQ(run("--turbo --script play.txt --passes 600 --stats stats.txt"), 0) << read_file(dir / "out.txt");
  const auto s = stats();
  EXPECT_EQ(num(s, "passes"), 600u);
  EXPECT_GE(num(s, "pictures"), 590u);
  EXPECT_GT(num(s, "vectors"), 10000u);
  // Integer division drops the unfinished period: 12388 cycles hold two full periods of 6144, so
  // two interrupts are due.
  EXPECT_EQ(num(s, "irqs"), num(s, "cycles") / 6144);
  EXPECT_EQ(num(s, "watchdog_bites"), 0u);
  EXPECT_EQ(num(s, "swi"), 0u);
  EXPECT_EQ(num(s, "phase"), 3u);          // still in play
  EXPECT_GT(num(s, "audio_peak"), 1000u);  // start tune, speech, shots
  EXPECT_EQ(log().find("[ERROR]"), std::string::npos) << log();
}

TEST_F(Game, LogoPictureAndShots) {
  // Both shots name the same picture, so the strokes counted in the dump and the pixels read from
  // the PNG describe one frame.
  ASSERT_EQ(run("--shot p580 logo.vec --shot p580 logo.png --shot-size 320x240"), 0) << read_file(dir / "out.txt");
  const logo_count logo = count_logo_strokes(read_file(dir / "logo.vec"));
  EXPECT_EQ(logo.bad_lines, 0);
  EXPECT_EQ(logo.above_200, 0);
  EXPECT_GT(logo.strokes, 30);

  // The PNG shows the logo: cyan pixels in the upper middle of the picture.
  const rgb_image png = read_png(dir / "logo.png");
  // The sizes are asserted first because the loop below reads pixels at fixed coordinates, up to x
  // 259 and y 119.
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 240u);
  int cyan = 0;
  for (uint32_t y = 40; y < 120; ++y)
    for (uint32_t x = 60; x < 260; ++x) cyan += png.cyan(x, y);
  EXPECT_GT(cyan, 100);
  EXPECT_NE(log().find("shot: pass"), std::string::npos);
}

TEST_F(Game, WavHoldsMusicAndSpeech) {
  write("play.txt", std::string(play_script) + "20 poke 0x4B34 0x55\n");
  expect_music_and_speech("--turbo --script play.txt --passes 400", "corvane.ini");
}

TEST_F(Game, HighScoresSurviveInTheNvramFile) {
  // First run: a blank chip gets the default table, stored at exit.
  ASSERT_EQ(run("--turbo --passes 60 --nvram hi.nv --shot 50 a.vec"), 0);
  const std::string first = read_file(dir / "hi.nv");
  ASSERT_EQ(first.size(), 256u);
  // Default table 005000 003000 001000, one digit per cell, high digit first.
  EXPECT_EQ(first.substr(0, 18),
            std::string("\x00\x00\x05\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x01\x00\x00\x00", 18));

  // A table with a better first score and its check byte: read back, shown, kept.
  std::string better = first;
  // Three scores of three bytes, two decimal digits to a byte, high byte first: 012345, 005000 and
  // 003000.
  const uint8_t table[9] = {0x01, 0x23, 0x45, 0x00, 0x50, 0x00, 0x00, 0x30, 0x00};
  uint8_t check = 0;
  for (int i = 0; i < 9; ++i) {
    // Byte i fills cells 2i and 2i+1, high digit first: 0x23 at i = 1 puts 2 in cell 2 and 3 in
    // cell 3.
    better[2 * i] = static_cast<char>(table[i] >> 4);
    better[2 * i + 1] = static_cast<char>(table[i] & 0x0F);
    check = static_cast<uint8_t>(check + table[i]);
  }
  // The bytes add up to 0xE9 modulo 256; XOR with 0x5A gives 0xB3, stored as 0x0B in cell 18 and
  // 0x03 in cell 19.
  check ^= 0x5A;
  better[18] = static_cast<char>(check >> 4);
  better[19] = static_cast<char>(check & 0x0F);
  write("hi.nv", better);
  ASSERT_EQ(run("--turbo --passes 60 --nvram hi.nv --shot 50 b.vec"), 0);
  // Only the 18 digit cells and the two check cells are compared; the rest of the chip may change.
  EXPECT_EQ(read_file(dir / "hi.nv").substr(0, 20), better.substr(0, 20));
  EXPECT_NE(read_file(dir / "a.vec"), read_file(dir / "b.vec"));  // other digits on the attract screen
  EXPECT_NE(log().find("NOVRAM: read "), std::string::npos);
}

TEST_F(Game, PhaseOutOfRangeEndsInOneSwiAndTheGameSurvives) {
  write("poke.txt", "100 poke 0x4841 61\n");
  ASSERT_EQ(run("--turbo --script poke.txt --passes 300 --stats stats.txt"), 0);
  const auto s = stats();
  EXPECT_EQ(num(s, "swi"), 1u);
  EXPECT_EQ(num(s, "watchdog_bites"), 1u);
  EXPECT_EQ(num(s, "resets"), 1u);
  EXPECT_EQ(num(s, "passes"), 300u);
  // num reads the phase as hexadecimal, while 61 here is decimal, so a report of 3d would fail. A
  // missing entry reads as ~0ul and fails too.
  EXPECT_LT(num(s, "phase"), 61u);
}

TEST_F(Game, BadRomSetsAndScripts) {
  struct bad_case {
    const char* name;
    std::string args;
    std::string message;
  };
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "short");
  fs::create_directories(dir / "other");
  const fs::path roms = fs::path(CORVANE_BINARY_DIR) / "bin" / "roms";
  for (const char* f : {"corvane_main_rev2.bin", "corvane_bank1.bin", "corvane_sound.bin", "corvane_mathbox.bin",
                        "corvane_avgprom.bin"}) {
    fs::copy_file(roms / f, dir / "short" / f);
    fs::copy_file(roms / f, dir / "other" / f);
  }
  // Matches the byte count in the message expected below.
  fs::resize_file(dir / "short" / "corvane_sound.bin", 1000);
  {
    // Opening for both reading and writing keeps the contents; writing alone would truncate the
    // image, and the case would then test its size instead of its program.
    std::fstream main(dir / "other" / "corvane_main_rev2.bin", std::ios::in | std::ios::out | std::ios::binary);
    main.seekp(0x9000);
    main.put('\x5A');  // a different program
  }
  // With no loose images beside it, the unreadable archive leaves nothing to fall back on.
  std::ofstream(dir / "empty" / "corvane.zip") << "not an archive";
  write("bad.txt", "10 coinl 1\n20 warp 9\n");
  // The altered set needs the engine forced: left to choose, the program would play it on the
  // interpreted cores.
  const bad_case cases[] = {
      {"no ROMs", "--romdir empty", "No ROMs found in empty"},
      {"short image", "--romdir short", "corvane_sound.bin is 1000 bytes, expected 65536"},
      {"another set, recompiled only", "--engine recompiled --romdir other",
       "is not the one this program was built from"},
      {"missing script", "--script nowhere.txt", "cannot open script nowhere.txt"},
      {"bad script line", "--script bad.txt", "bad script line: 20 warp 9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("--turbo " + c.args), 1) << c.name;
    EXPECT_NE(log().find(c.message), std::string::npos) << c.name << "\n" << log();
  }
  // An option without its value is a usage error with exit code 2, unlike the failed loads above,
  // which end with 1.
  EXPECT_EQ(run("--turbo --passes"), 2);
}

}  // namespace
