// The 1983 game on its two engines: the recompiled code and the interpreted cores.
#include <algorithm>

#include "e2e/game_run.h"

namespace {

using namespace e2e;

const char* const play_script =
    "10 coinl 1\n14 coinl 0\n40 firel 1\n44 firel 0\n"
    "60 yaw 0x60\n120 yaw 0x80\n130 pitch 0x70\n160 pitch 0x80\n"
    "70 firer 1\n74 firer 0\n100 firer 1\n104 firer 0\n200 thumbl 1\n204 thumbl 0\n";

// Copies the demo set into dir/name with one filler byte of the main program changed: a set the
// recompiled code was not made from, which still plays the same.
void other_set(const fs::path& dir, const char* name) {
  const fs::path roms = fs::path(CORVANE_BINARY_DIR) / "bin" / "roms";
  fs::create_directories(dir / name);
  for (const char* f : {"corvane_main_rev2.bin", "corvane_bank1.bin", "corvane_sound.bin", "corvane_mathbox.bin",
                        "corvane_avgprom.bin"})
    fs::copy_file(roms / f, dir / name / f);
  std::string main = read_file(dir / name / "corvane_main_rev2.bin");
  ASSERT_EQ(main.size(), 0x10000u);
  // The last byte of the longest run of 0xFF filler below the vectors.
  size_t best_end = 0, best_len = 0, len = 0;
  for (size_t a = 0x8000; a < 0xFFF0; ++a) {
    len = static_cast<unsigned char>(main[a]) == 0xFF ? len + 1 : 0;
    if (len > best_len) best_len = len, best_end = a;
  }
  ASSERT_GT(best_len, 16u);
  main[best_end] = '\x5A';
  std::ofstream(dir / name / "corvane_main_rev2.bin", std::ios::binary) << main;
}

TEST_F(Game, AnotherSetPlaysOnTheInterpretedCores) {
  other_set(dir, "other");
  write("play.txt", play_script);
  ASSERT_EQ(run("--turbo --romdir other --script play.txt --passes 300 --stats stats.txt"), 0)
      << read_file(dir / "out.txt");
  const auto s = stats();
  EXPECT_EQ(s.at("machine"), "Corvane ROMs on 6809 cores");
  EXPECT_EQ(num(s, "passes"), 300u);
  EXPECT_EQ(num(s, "phase"), 3u);  // the coin and the trigger started a game
  EXPECT_EQ(num(s, "watchdog_bites"), 0u);
  const std::string text = log();
  EXPECT_NE(text.find("running the 1983 ROM set on the interpreted 6809 cores: The ROM set in other is not the one"),
            std::string::npos)
      << text;

  // The set the code was made from keeps the recompiled engine.
  ASSERT_EQ(run("--turbo --passes 10 --stats own.txt"), 0);
  EXPECT_EQ(stats("own.txt").at("machine"), "recompiled 6809");
  ASSERT_EQ(run("--turbo --passes 10 --engine interpreted --stats forced.txt"), 0);
  EXPECT_EQ(stats("forced.txt").at("machine"), "Corvane ROMs on 6809 cores");
}

// The same script on both engines gives the same game: pictures, sound and counters, in both
// screen modes (the interpreted cores take the wide screen's variants from the set's program
// description, as the generated code has them). Only how far the last run call went may differ
// (cycles, IRQ periods, the WAV's length).
TEST_F(Game, BothEnginesPlayTheSameGame) {
  write("play.txt", play_script);
  const char* passes[] = {"100", "250", "500"};
  for (const char* wide : {"0", "1"}) {
    write("corvane.ini", std::string("[main]\nwidescreen=") + wide + "\n");
    const auto args = [&](const char* engine) {
      const std::string tag = std::string(engine) + wide;
      std::string a = "--script play.txt --passes 500 --engine ";
      a.append(engine).append(" --stats ").append(tag).append(".txt --wav ").append(tag).append(".wav");
      for (const char* n : passes) a.append(" --shot ").append(n).append(" ").append(tag).append(n).append(".vec");
      return a;
    };
    ASSERT_EQ(run(args("recompiled")), 0);
    ASSERT_EQ(run(args("interpreted")), 0);
    const std::string rtag = std::string("recompiled") + wide, itag = std::string("interpreted") + wide;
    const auto r = stats((rtag + ".txt").c_str()), i = stats((itag + ".txt").c_str());
    EXPECT_EQ(r.at("machine"), "recompiled 6809");
    EXPECT_EQ(i.at("machine"), "Corvane ROMs on 6809 cores");
    for (const char* key : {"phase", "passes", "pictures", "irqs_lost", "resets", "watchdog_bites", "sound_resets",
                            "swi", "vectors", "vectors_clipped"})
      EXPECT_EQ(num(r, key), num(i, key)) << key << ", widescreen=" << wide;
    EXPECT_LE(std::max(num(r, "irqs"), num(i, "irqs")) - std::min(num(r, "irqs"), num(i, "irqs")), 1u);
    for (const char* n : passes) {
      const std::string rec = read_file(dir / (rtag + n + ".vec"));
      const std::string interp = read_file(dir / (itag + n + ".vec"));
      EXPECT_FALSE(rec.empty()) << n;
      EXPECT_EQ(rec, interp) << "picture at pass " << n << ", widescreen=" << wide;
    }
    const std::vector<int16_t> rw = wav_samples(read_file(dir / (rtag + ".wav")));
    const std::vector<int16_t> iw = wav_samples(read_file(dir / (itag + ".wav")));
    const size_t common = std::min(rw.size(), iw.size());
    EXPECT_GT(common, 44100u * 8) << "widescreen=" << wide;
    EXPECT_LT(std::max(rw.size(), iw.size()) - common, 400u) << "widescreen=" << wide;
    EXPECT_TRUE(std::equal(rw.begin(), rw.begin() + static_cast<long>(common), iw.begin()))
        << "sound, widescreen=" << wide;
  }
}

}  // namespace
