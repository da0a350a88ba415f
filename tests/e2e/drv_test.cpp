// The sequel end to end on its demo ROM set (drv.zip), through the headless executable.
#include "e2e/game_run.h"

namespace {

using namespace e2e;

// Coin, start with a trigger, steer, shoot, fly faster.
const char* const play_script =
    "10 coinl 1\n14 coinl 0\n"
    "30 firel 1\n34 firel 0\n"
    "60 yaw 0x40\n120 yaw 0x80\n130 pitch 0x60\n170 pitch 0x80\n"
    "80 firer 1\n84 firer 0\n110 firel 1\n114 firel 0\n150 firer 1\n154 firer 0\n200 thumbl 1\n260 thumbl 0\n";

TEST_F(Game, SequelScriptedPlay) {
  write("play.txt", play_script);
  ASSERT_EQ(run("--game drv --turbo --script play.txt --passes 600 --stats stats.txt"), 0)
      << read_file(dir / "out.txt");
  const auto s = stats();
  EXPECT_EQ(s.at("machine"), "DRV ROMs on 6809 cores");
  EXPECT_EQ(num(s, "passes"), 600u);
  EXPECT_EQ(num(s, "pictures"), 600u);  // a pass is a picture on this board
  EXPECT_GT(num(s, "vectors"), 20u);
  EXPECT_EQ(num(s, "irqs"), num(s, "cycles") / 6144);
  EXPECT_EQ(num(s, "irqs_lost"), 0u);
  EXPECT_EQ(num(s, "watchdog_bites"), 0u);
  EXPECT_EQ(num(s, "phase"), 3u);          // the coin and the trigger started a game of 30 seconds
  EXPECT_GT(num(s, "swi"), 600u);          // bank selections: several every pass
  EXPECT_GT(num(s, "audio_peak"), 1000u);  // tunes, shots, speech
  const std::string text = log("drv.log");
  EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;
  EXPECT_NE(text.find("machine: DRV ROMs on 6809 cores"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "corvane.log"));
  // The sequel's own settings file, with its own DIP switch default.
  const std::string ini = read_file(dir / "drv.ini");
  EXPECT_NE(ini.find("dsw0=243"), std::string::npos) << ini;
}

// The launcher records the logo as the vector dump of picture 590: blue and cyan strokes, none
// above logical y 200; the PNG of the same picture shows cyan letters in its upper half.
TEST_F(Game, SequelLogoPicture) {
  ASSERT_EQ(run("--game drv --turbo --hidden --no-nvram --shot p590 logo.vec --shot p590 logo.png --shot-size 320x240"),
            0)
      << read_file(dir / "out.txt");
  const logo_count logo = count_logo_strokes(read_file(dir / "logo.vec"));
  EXPECT_EQ(logo.bad_lines, 0);
  EXPECT_EQ(logo.above_200, 0);
  EXPECT_GT(logo.strokes, 30);

  const rgb_image png = read_png(dir / "logo.png");
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 240u);
  int cyan_top = 0, cyan_bottom = 0;
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      if (png.cyan(x, y)) ++(y < 120 ? cyan_top : cyan_bottom);
  EXPECT_GT(cyan_top, 100);
  EXPECT_EQ(cyan_bottom, 0);
}

TEST_F(Game, SequelWavHoldsMusicAndSpeech) {
  write("play.txt", play_script);
  expect_music_and_speech("--game drv --turbo --script play.txt --passes 400", "drv.ini");
}

// A game's score goes into the table in the NOVRAM, the file keeps it, and the next run shows it.
TEST_F(Game, SequelHighScoresSurviveInTheNvramFile) {
  ASSERT_EQ(run("--game drv --turbo --passes 60 --nvram hi.nv --shot 50 fresh.vec"), 0);
  const std::string fresh = read_file(dir / "hi.nv");
  ASSERT_EQ(fresh.size(), 256u);

  write("play.txt", play_script);
  // 30 seconds of play end the game near pass 1600; the table is stored when it ends.
  ASSERT_EQ(run("--game drv --turbo --script play.txt --passes 2400 --nvram hi.nv --stats played.txt"), 0);
  const std::string played = read_file(dir / "hi.nv");
  ASSERT_EQ(played.size(), 256u);
  EXPECT_NE(played, fresh) << "the game's score did not reach the table";

  ASSERT_EQ(run("--game drv --turbo --passes 60 --nvram hi.nv --shot 50 after.vec"), 0);
  EXPECT_EQ(read_file(dir / "hi.nv"), played);
  EXPECT_NE(read_file(dir / "after.vec"), read_file(dir / "fresh.vec"));  // other digits in the table

  // A run that is not a test run keeps drv.nv beside the executable.
  ASSERT_EQ(run("--game drv --quit-after-ms 300"), 0);
  EXPECT_EQ(fs::file_size(dir / "drv.nv"), 256u);
}

// A program stuck in a loop that never clears the watchdog is reset by it and plays on.
TEST_F(Game, SequelWatchdogRecovers) {
  write("hang.txt", "100 poke 0x4E00 0x20\n100 poke 0x4E01 0xFE\n");  // BRA * over the RAM trampoline
  ASSERT_EQ(run("--game drv --turbo --script hang.txt --passes 300 --stats stats.txt"), 0);
  const auto s = stats();
  EXPECT_EQ(num(s, "watchdog_bites"), 1u);
  EXPECT_EQ(num(s, "resets"), 1u);
  EXPECT_EQ(num(s, "passes"), 300u);
  EXPECT_EQ(num(s, "phase"), 1u);  // back in the attract screen
}

TEST_F(Game, SequelBadRomSets) {
  struct bad_case {
    const char* name;
    const char* romdir;
    std::string message;
  };
  const fs::path zip = fs::path(CORVANE_BINARY_DIR) / "bin" / "roms" / "drv.zip";
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "junk");
  std::ofstream(dir / "junk" / "drv.zip") << "not an archive";
  fs::create_directories(dir / "cut");
  {
    std::string bytes = read_file(zip);
    bytes.resize(bytes.size() / 2);  // no central directory
    std::ofstream(dir / "cut" / "drv.zip", std::ios::binary) << bytes;
  }
  fs::create_directories(dir / "renamed");
  fs::copy_file(zip, dir / "renamed" / "drv.zip");
  const bad_case cases[] = {
      {"empty folder", "empty", "cannot open empty/drv.zip\n\nPut your MAME 'drv' ROM set (drv.zip) in that folder."},
      {"not a ZIP", "junk", "cannot open junk/drv.zip"},
      {"damaged archive", "cut", "cannot open cut/drv.zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(std::string("--game drv --turbo --romdir ") + c.romdir), 1) << c.name;
    EXPECT_NE(log("drv.log").find(c.message), std::string::npos) << c.name << "\n" << log("drv.log");
  }
  // The same archive in another folder loads: members are found by CRC and size.
  EXPECT_EQ(run("--game drv --turbo --passes 5 --romdir renamed"), 0) << log("drv.log");
}

}  // namespace
