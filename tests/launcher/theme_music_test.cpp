#include "launcher/theme/theme_music.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "child_fixture.h"

using namespace child_test;

namespace {

// Lengths here are in samples: one second of mono sound at 44,100 Hz.
constexpr size_t second = 44100;
constexpr size_t silence = 110250;  // 2.5 s of silence after the theme

// A recording: quiet (value q) everywhere, loud samples at the given positions.
std::vector<int16_t> recording(size_t m, std::initializer_list<std::pair<size_t, int16_t>> loud, int16_t q = 0) {
  // Positions are not checked, so each must be below m. A loud entry replaces the quiet value at
  // its place.
  std::vector<int16_t> s(m, q);
  for (const auto& [at, v] : loud) s[at] = v;
  return s;
}

// The closing line of a theme written, with its length in seconds.
std::regex theme_line(const std::string& seconds) { return std::regex(": Corvane theme: " + seconds + " s\n"); }

}  // namespace

// A sample is loud when its magnitude is above 300. The kept range runs from the first loud sample
// to the last one plus 22,050 samples (0.5 s), cut at the recording's end, and the loud part must
// span at least one second. In the "+-301" row the last loud sample is 88,300, so the range is 100
// to 110,351: 110,251 samples, and 220,501 with the silence.
TEST(TrimTheme, KeepsTheLoudPartWithItsTailAndAddsThePause) {
  struct row {
    const char* name;
    std::vector<int16_t> samples;
    bool found;
    // Half-open: end is one past the last kept sample.
    size_t first, end;  // the kept range of the recording
  };
  // 220,500 samples. Loud until 0.2 s before the end means a last loud sample at 211,679; its tail
  // would reach 233,730, so the range stops at m.
  const size_t m = 5 * second;
  const row rows[] = {
      {"silent", recording(m, {}, 300), false, 0, 0},
      {"silent negative", recording(m, {}, -300), false, 0, 0},
      {"no samples", {}, false, 0, 0},
      {"+-300 is quiet", recording(m, {{100, 300}, {100 + 2 * second, -300}}), false, 0, 0},
      {"+-301 is loud", recording(m, {{100, 301}, {100 + 2 * second, -301}}), true, 100, 100 + 2 * second + 1 + 22050},
      {"301 after quiet 300s", recording(m, {{50, 300}, {100, -301}, {100 + second, 301}, {100 + second + 5, 300}}),
       true, 100, 100 + second + 1 + 22050},
      {"exactly one second", recording(m, {{1000, 500}, {1000 + second - 1, 500}}), true, 1000, 1000 + second + 22050},
      {"one sample short", recording(m, {{1000, 500}, {1000 + second - 2, 500}}), false, 0, 0},
      {"loud until 0.2 s before the end", recording(m, {{10, 2000}, {m - second / 5 - 1, -2000}}), true, 10, m},
      {"loud to the last sample", recording(m, {{0, -32768}, {m - 1, 32767}}), true, 0, m},
  };
  for (const row& r : rows) {
    // Old content on purpose: if it were kept, the size checked below would be three too large.
    std::vector<int16_t> theme = {1, 2, 3};
    const bool found = trim_theme(r.samples.data(), r.samples.size(), theme);
    ASSERT_EQ(found, r.found) << r.name;
    if (!found) continue;
    ASSERT_EQ(theme.size(), r.end - r.first + silence) << r.name;
    EXPECT_TRUE(std::equal(theme.begin(), theme.begin() + (r.end - r.first), r.samples.begin() + r.first)) << r.name;
    EXPECT_TRUE(std::all_of(theme.end() - silence, theme.end(), [](int16_t s) { return s == 0; })) << r.name;
  }
}

TEST(ThemeWav, HeaderAndSamplesAreLittleEndianPcm) {
  const fs::path p = fs::path(std::getenv("CORVANE_TEST_TMP") ? std::getenv("CORVANE_TEST_TMP") : "/tmp") /
                     "selector_theme_header.wav";
  // Values that show byte order and sign: 0x1234 must be stored as 34 12, -2 as FE FF and -32768
  // as 00 80.
  const std::vector<int16_t> samples = {1, -2, 0x1234, -32768};
  ASSERT_TRUE(write_theme_wav(p.c_str(), samples));
  // The length is given because the literal contains NULs: 44 header bytes and 8 of samples. The
  // RIFF size 0x2C is 44, the 52 bytes less the first 8; 0xAC44 is 44,100 Hz and 0x15888 is 88,200
  // bytes per second.
  const std::string expected = std::string(
      "RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\x08\0\0\0"
      "\x01\0\xFE\xFF\x34\x12\0\x80",
      52);
  EXPECT_EQ(read_file(p), expected);
  std::vector<int16_t> back;
  ASSERT_TRUE(read_theme_wav(p.c_str(), back));
  EXPECT_EQ(back, samples);
  EXPECT_FALSE(write_theme_wav("/no such folder/theme.wav", samples));
  fs::remove(p);
}

using PrepareMusic = ChildRun;

TEST_F(PrepareMusic, RecordsTrimsAndKeepsTheTheme) {
  const fs::path logos = dir / "game folder" / "logos";
  const std::string theme = prepare_music(exe.c_str());
  EXPECT_EQ(theme, (logos / "theme.wav").string());
  const child_report r = report();
  ASSERT_TRUE(r.exists);
  // The whole list is compared, so an added, missing or reordered argument fails too.
  EXPECT_EQ(r.args, (std::vector<std::string>{exe.string(), "--game", "corvane", "--turbo", "--hidden", "--no-nvram",
                                              "--script", (logos / "theme.txt").string(), "--wav",
                                              (logos / "attract.wav").string(), "--passes", "700"}));
  EXPECT_FALSE(fs::exists(logos / "theme.txt"));
  EXPECT_FALSE(fs::exists(logos / "attract.wav"));
  // The stand-in's recording: 0.5 s quiet, a 2 s square wave of +-2000, 1 s quiet.
  std::vector<int16_t> samples;
  ASSERT_TRUE(read_theme_wav(theme.c_str(), samples));
  // 88,200 samples of the wave, 22,050 of tail and 110,250 of silence: 220,500, the "5.0" s in the
  // log. The quiet start is gone and half of the quiet second at the end remains.
  ASSERT_EQ(samples.size(), 2 * second + second / 2 + silence);
  EXPECT_EQ(samples[0], 2000);
  EXPECT_EQ(samples[2 * second - 1], -2000);
  // First sample of the tail, right after the last loud one.
  EXPECT_EQ(samples[2 * second], 0);
  const std::string log = log_text();
  EXPECT_NE(log.find("recording the Corvane theme: " + exe.string() +
                     " --game corvane --turbo --hidden --no-nvram "
                     "--script \"" +
                     (logos / "theme.txt").string() + "\""),
            std::string::npos)
      << log;
  EXPECT_TRUE(std::regex_search(log, theme_line("5.0"))) << log;

  // A theme present is kept: nothing is started again.
  fs::remove(report_path);
  // The old report was removed, so a report found after this call could come from a second run
  // only.
  EXPECT_EQ(prepare_music(exe.c_str()), theme);
  EXPECT_FALSE(report().exists);
}

TEST_F(PrepareMusic, FailuresLeaveNoThemeAndSayWhy) {
  struct row {
    const char* name;
    fs::path exe;
    const char* recording;  // what the stand-in records
    // Pieces of text that must each appear in the log; an empty list asks for none.
    std::vector<const char*> lines;
  };
  const fs::path logos = dir / "game folder" / "logos";
  const row rows[] = {
      {"cannot start", dir / "game folder" / "missing", "theme", {"cannot start", "no recording "}},
      {"no recording", exe, "none", {"no recording "}},
      {"header only", exe, "header", {"the theme was not in the recording"}},
      {"silence", exe, "silent", {"the theme was not in the recording"}},
      {"hours of recording", exe, "huge", {}},  // treated as memory running out: no message
  };
  for (const row& r : rows) {
    log_open(log_path.c_str());  // a fresh log per case
    // The child inherits this and picks its recording by it. It is unset right after the run so
    // that no later run sees it.
    setenv("CHILD_RECORD", r.recording, 1);
    const std::string theme = prepare_music(r.exe.c_str());
    unsetenv("CHILD_RECORD");
    // The path comes back in spite of the failure, so a caller has to look whether the file
    // exists.
    EXPECT_EQ(theme, (logos / "theme.wav").string()) << r.name;
    EXPECT_FALSE(fs::exists(theme)) << r.name;
    EXPECT_FALSE(fs::exists(logos / "theme.txt")) << r.name;
    EXPECT_FALSE(fs::exists(logos / "attract.wav")) << r.name;
    const std::string log = log_text();
    for (const char* line : r.lines) EXPECT_NE(log.find(line), std::string::npos) << r.name << "\n" << log;
    // The pattern accepts a theme of whatever length, so no closing line may be there at all.
    EXPECT_FALSE(std::regex_search(log, theme_line("[0-9.]+"))) << r.name;
  }
}

TEST_F(PrepareMusic, NoScriptNoRun) {
  // Without the folder the script has no place to be written, and the child must not be started
  // without it.
  fs::remove_all(dir / "game folder" / "logos");
  EXPECT_EQ(prepare_music(exe.c_str()), (dir / "game folder" / "logos" / "theme.wav").string());
  EXPECT_FALSE(report().exists);
}

// The real game's attract mode plays the theme within its first 700 passes.
TEST_F(PrepareMusic, TheGameGivesItsTheme) {
  const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
  const fs::path game = dir / "game folder" / "corvane-headless";
  fs::copy_file(bin / "corvane-headless", game);
  // Linked, not copied, and placed beside the copied game, whose folder also holds logos.
  fs::create_directory_symlink(bin / "roms", dir / "game folder" / "roms");
  const std::string theme = prepare_music(game.c_str());
  std::vector<int16_t> samples;
  ASSERT_TRUE(read_theme_wav(theme.c_str(), samples)) << log_text();
  // The shortest theme that trimming accepts: one second of sound and the added silence.
  EXPECT_GE(samples.size(), second + silence);
  // The theme begins at the first loud sample, so its magnitude must be above the limit of 300.
  EXPECT_GT(std::abs(samples[0]), 300);
  EXPECT_TRUE(std::all_of(samples.end() - silence, samples.end(), [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::regex_search(log_text(), theme_line("[0-9]+\\.[0-9]"))) << log_text();
}
