// The whole entry path on the headless platform with a small machine of the test's own.
#include "shell/shell_main.h"

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "support/test_util.h"

namespace {

// Each run call is one pass: a picture with one stroke per pass so far (up to 3), and 735
// audio samples of a rising ramp. A script-style end arrives at pass end_at_pass.
struct fake_machine {
  machine_stats live{};
  bool fail_start = false;
  // Zero means the machine does not end the run by itself; any other value makes fake_run raise
  // the quit flag from that pass on.
  uint32_t end_at_pass = 0;
  int runs = 0;
  bool stopped = false;
  machine_config config{};
  // Its own copy of the text, so a test can compare it after shell_main has returned without
  // relying on the storage behind config.
  std::string romdir;
};
// Global because machine_api holds plain functions with no context argument; SetUp and the tests
// that run several cases put it back to its starting state.
fake_machine g_fake;

const char* fake_name() { return "fake"; }
// Records the configuration before it reports success or failure. A nonzero result is the failure
// that makes shell_main ask fake_error for the text to show.
int fake_start(const machine_config& c) {
  g_fake.config = c;
  g_fake.romdir = c.romdir;
  return g_fake.fail_start ? 1 : 0;
}
const char* fake_error() { return "ROM set not found in /nowhere"; }
void fake_stats(machine_stats& out) { out = g_fake.live; }
void fake_run(double) {
  ++g_fake.runs;
  machine_stats& s = g_fake.live;
  // The fixed step makes the totals predictable: 25 passes give 25 * 6144 = 153600 cycles, the
  // figure the report test expects.
  s.cycles += 6144;
  ++s.passes;
  ++s.irqs;
  // The low byte of the pass count, so a log line proves which pass it belongs to: pass 4 shows as
  // PHASE $04, and pass 25 as 19 in the report, which is hexadecimal.
  s.phase = s.passes & 0xFF;
  plat_begin_picture();
  // The stroke count tells early passes apart: one stroke in pass 1, two in pass 2, three from
  // then on. Neighbouring strokes lie one unit apart in y, so a vector file shows them as separate
  // lines.
  for (uint32_t i = 0; i < std::min<uint32_t>(s.passes, 3); ++i)
    plat_draw_line(-10, 140.0f + i, 260, 140.0f + i, 0xFF0000FF, 255);
  plat_end_picture();
  ++s.pictures;
  // Read after plat_end_picture, because the count wanted is that of the picture just finished. It
  // is a count for one picture, not the running total that the report prints.
  s.vectors = plat_display_counts().last_picture_vectors;
  int16_t audio[735];
  // The ramp tops out at 734 * 40 = 29360, which fits in 16 bits, so the reported peak is exact
  // and nothing is clipped. The second sample is 40, which the WAV test looks for.
  for (int i = 0; i < 735; ++i) audio[i] = static_cast<int16_t>(i * 40);
  plat_audio_push(audio, 735);
  // Reported in one pass with a single nonzero ring, so the 0/3/0/0 in the log shows both the
  // value and its position. A run of fewer than two passes reports none.
  if (s.passes == 2) {
    const uint64_t overruns[4] = {0, 3, 0, 0};
    plat_audio_overruns(overruns, 4);
  }
  if (g_fake.end_at_pass && s.passes >= g_fake.end_at_pass) s.quit = 1;
}
void fake_stop() { g_fake.stopped = true; }

// The entries are positional and must keep the order of machine_api's members. The last five are
// left null.
const machine_api fake_api{fake_name, fake_start, fake_error, fake_stats, fake_run, fake_stop, nullptr, nullptr, nullptr, nullptr, nullptr};
// Ignores which game was asked for, so differences between the two games in these tests, such as
// file names and message titles, come from the shell and not from the machine.
const machine_api* choose_fake(bool) { return &fake_api; }
// SetUp does not reset this count. ExitCodes expects exactly one call, so another test that
// reaches the launcher in the same process would change what it sees.
int g_launcher_calls = 0;
int fake_launcher(int, char**) {
  ++g_launcher_calls;
  // Differs from 0, 1 and 2, the codes the other ways out give here, so a 5 can be traced to the
  // launcher.
  return 5;
}

// Gives each test an empty folder of its own and fresh copies of the globals that shell_main works
// on. Those globals keep their values between two calls of run, so a test that calls it more than
// once has to reset by hand whatever the next call must not inherit.
class ShellMain : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fresh_dir(test_name());
    // The log, the settings file and the relative ROM folder are all looked up from this folder,
    // so it has to be set before run is called.
    set_exe_dir(dir.generic_string().c_str());
    g_options = run_options{};
    g_settings = platform_settings{};
    headless() = headless_state{};
    g_fake = fake_machine{};
  }
  int run(std::vector<std::string> args, const char* program = program_name) {
    // Must come before the pointers are collected: inserting moves the strings, and pointers taken
    // earlier would no longer be valid. The vector is a by-value parameter, so the text stays
    // alive and writable until shell_main returns.
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return shell_main(static_cast<int>(argv.size()), argv.data(), shell_hooks{choose_fake, fake_launcher, program});
  }
  std::string path(const char* name) { return (dir / name).generic_string(); }
  // Fits runs of the first game; with --game drv the log is drv.log, and the test reads that file
  // itself.
  std::string log() { return read_file(dir / "corvane.log"); }
  std::filesystem::path dir;
};

TEST_F(ShellMain, TurboRunWithPassesLimitWritesTheReport) {
  // Expected totals for 25 passes: 25 * 735 = 18375 audio frames, and 1 + 2 + 23 * 3 = 72 vectors,
  // since the first two pictures have fewer strokes than the rest.
  ASSERT_EQ(run({"--turbo", "--passes", "25", "--stats", path("stats.txt"), "--rev", "1"}), 0);
  EXPECT_EQ(g_fake.runs, 25);
  EXPECT_TRUE(g_fake.stopped);
  EXPECT_EQ(g_fake.config.rev, 1);
  EXPECT_EQ(g_fake.config.turbo, 1);
  EXPECT_EQ(g_fake.config.script, nullptr);
  // The default rom_dir is the relative name "roms", which the shell has joined to the program's
  // folder before the machine sees it.
  EXPECT_EQ(g_fake.romdir, dir.generic_string() + "/roms");
  const std::string stats = read_file(dir / "stats.txt");
  // The wall time is the one value that differs from run to run, so it is matched by shape; the
  // rest must be exact. As regex_match takes the whole text, a line added to the report has to be
  // added here too.
  const std::regex report(
      "machine fake\npasses 25\ncycles 153600\nseconds 0\\.102\nwall \\d+\\.\\d{3}\npictures 25\nirqs 25\n"
      "irqs_lost 0\nresets 0\nwatchdog_bites 0\nsound_resets 0\nswi 0\nphase 19\nvectors 72\nvectors_clipped 0\n"
      "audio_frames 18375\naudio_peak 29360\naudio_clipped 0\n");
  EXPECT_TRUE(std::regex_match(stats, report)) << stats;
  const std::string text = log();
  EXPECT_NE(text.find("plat_init: starting (turbo: no pacing, no audio, hidden)\n"), std::string::npos);
  EXPECT_NE(text.find("machine: fake, ROM revision 1, images in " + dir.generic_string() + "/roms\n"),
            std::string::npos);
  EXPECT_NE(text.find("exit:\nmachine fake\npasses 25\n"), std::string::npos);
  EXPECT_NE(text.find(" audio: 18375 frames, peak 29360, 0 clipped, POKEY ring overruns 0/3/0/0\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("plat_shutdown: closing\n"), std::string::npos);
}

TEST_F(ShellMain, ShotsInOrderThenEnd) {
  // The shots are named out of order, 2, 4, 3, and the log must show them as 2, 3, 4. The pass may
  // be written with or without a leading p, and the upper-case .VEC ending must give a vector file
  // as well.
  ASSERT_EQ(run({"--shot", "p2", path("b.png"), "--shot", "4", path("a.vec"), "--shot", "3", path("c.VEC"),
                 "--shot-size", "64x48"}),
            0);
  EXPECT_EQ(g_fake.runs, 4);  // no passes limit: the run ends with the last shot
  // Pass 3 has three strokes, hence three lines. One machine unit in y comes out as 300/140, about
  // 2.14, downwards, so the strokes lie at 0, -2.14 and -4.29.
  EXPECT_EQ(read_file(dir / "c.VEC"),
            "-432.00 0.00 432.00 0.00 0000FF 255\n-432.00 -2.14 432.00 -2.14 0000FF 255\n"
            "-432.00 -4.29 432.00 -4.29 0000FF 255\n");
  const std::string png = read_file(dir / "b.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The width fills bytes 16 to 19, high byte first, so the last one is enough for a value below
  // 256; the same goes for the height in bytes 20 to 23.
  EXPECT_EQ(static_cast<unsigned char>(png[19]), 64u);  // IHDR width
  EXPECT_EQ(static_cast<unsigned char>(png[23]), 48u);  // IHDR height
  const std::string text = log();
  const auto b = text.find("shot: pass 2 (PHASE $02, 2 vectors) -> " + path("b.png") + " ok");
  const auto c = text.find("shot: pass 3 (PHASE $03, 3 vectors) -> " + path("c.VEC") + " ok");
  const auto a = text.find("shot: pass 4 (PHASE $04, 3 vectors) -> " + path("a.vec") + " ok");
  EXPECT_NE(b, std::string::npos);
  EXPECT_NE(c, std::string::npos);
  EXPECT_NE(a, std::string::npos);
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  // Shots imply turbo, hidden and no NVRAM file.
  EXPECT_FALSE(std::filesystem::exists(dir / "corvane.nv"));
}

TEST_F(ShellMain, ShotBeyondTheRendererLimitTakesTheDefaultSize) {
  // A refused size does not stop the run. It gives 960x720 although no settings file exists here,
  // where leaving the option out would give the wide 1280x720.
  ASSERT_EQ(run({"--shot", "2", path("big.png"), "--shot-size", "100000x100000"}), 0);
  const std::string png = read_file(dir / "big.png");
  ASSERT_GE(png.size(), 24u);
  auto be32 = [&png](size_t at) {
    // Widened to unsigned before the shift, so a high byte of 0x80 or more cannot run into the
    // sign bit of an int.
    return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 960u);  // IHDR width
  EXPECT_EQ(be32(20), 720u);  // IHDR height
  EXPECT_NE(log().find("shot: 100000x100000 is beyond the software renderer's limit of 8192x8192; taking 960x720"),
            std::string::npos);
}

// Without --shot-size a PNG shot has the screen's shape; a given size is taken as it is.
TEST_F(ShellMain, ShotSizeFollowsTheScreenModeUnlessGiven) {
  struct row {
    const char* ini;  // the settings file before the run ("" for none: wide screen by default)
    std::vector<std::string> size;
    uint32_t width, height;
  } rows[] = {
      {"", {}, 1280, 720},
      {"[main]\nwidescreen=1\n", {}, 1280, 720},
      {"[main]\nwidescreen=0\n", {}, 960, 720},
      {"[main]\nwidescreen=1\n", {"--shot-size", "960x720"}, 960, 720},
      {"[main]\nwidescreen=0\n", {"--shot-size", "64x48"}, 64, 48},
  };
  int n = 0;
  for (const row& r : rows) {
    // A run leaves its options, settings and counters in globals, so each row needs them cleared
    // to act as a separate start of the program.
    g_options = run_options{};
    g_settings = platform_settings{};
    headless() = headless_state{};
    g_fake = fake_machine{};
    // A run without a settings file writes one, so without this a row that wants none could pick
    // up an earlier row's choice of screen. An empty ini text means no file at all, not an empty
    // file.
    std::filesystem::remove(dir / "corvane.ini");
    if (r.ini[0]) write_file(dir / "corvane.ini", r.ini);
    // A new name for each row, so a picture left by an earlier row cannot satisfy the checks when
    // a shot fails.
    const std::string png_path = path(("shape" + std::to_string(n++) + ".png").c_str());
    std::vector<std::string> args{"--shot", "1", png_path};
    args.insert(args.end(), r.size.begin(), r.size.end());
    ASSERT_EQ(run(args), 0) << r.ini;
    const std::string png = read_file(png_path);
    ASSERT_GE(png.size(), 24u) << r.ini;
    auto be32 = [&png](size_t at) {
      return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
             static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), r.width) << r.ini << " " << r.size.size();   // IHDR width
    EXPECT_EQ(be32(20), r.height) << r.ini << " " << r.size.size();  // IHDR height
  }
}

TEST_F(ShellMain, ShotWithPassesLimitRunsOn) {
  // Without --passes the run would end after the shot at pass 10; with it, the limit of 20
  // decides.
  ASSERT_EQ(run({"--shot", "10", path("x.vec"), "--passes", "20"}), 0);
  EXPECT_EQ(g_fake.runs, 20);
}

TEST_F(ShellMain, FailedShotIsLoggedAndTheRunGoesOn) {
  ASSERT_EQ(run({"--shot", "1", path("missing/dir/x.vec"), "--passes", "3"}), 0);
  EXPECT_EQ(g_fake.runs, 3);
  EXPECT_NE(log().find("missing/dir/x.vec FAILED"), std::string::npos);
}

TEST_F(ShellMain, ScriptEndStopsTurboRun) {
  // Set before run, since shell_main does not clear the machine. The command line has no limit, so
  // the quit flag raised in pass 7 is what ends this run.
  g_fake.end_at_pass = 7;
  ASSERT_EQ(run({"--turbo"}), 0);
  EXPECT_EQ(g_fake.runs, 7);
}

TEST_F(ShellMain, QuitAfterMilliseconds) {
  // Without turbo the number of passes depends on real time, so the test asks for more than one
  // and not for an exact count.
  ASSERT_EQ(run({"--hidden", "--quit-after-ms", "60"}), 0);
  EXPECT_GT(g_fake.runs, 1);
  EXPECT_TRUE(headless().title.empty());  // hidden: the title is never set
}

TEST_F(ShellMain, WindowTitleOnceASecond) {
  // The title is refreshed once a second, so the run has to last a little longer than that. By
  // then more than three passes have gone by, which fixes the vector count at 3, and --test adds
  // the words at the end.
  ASSERT_EQ(run({"--quit-after-ms", "1100", "--no-nvram", "--test"}), 0);
  const std::regex title(
      R"(Corvane \(fake\)  \d+\.\d pictures/s  machine/wall \d\.\d{3}  \d+\.\d passes/s  \d+\.\d IRQ/s  3 vectors  PHASE \$[0-9A-F]{2}  SELF TEST SWITCH ON)");
  EXPECT_TRUE(std::regex_match(headless().title, title)) << headless().title;
}

TEST_F(ShellMain, QuitMessageEndsTheLoop) {
  // The loop pumps messages ahead of each pass, so the third pump ends it before a third pass can
  // run: three pumps, two passes.
  headless().quit_after_pumps = 3;
  ASSERT_EQ(run({"--no-nvram"}), 0);
  EXPECT_EQ(g_fake.runs, 2);
}

TEST_F(ShellMain, WavRecordsEveryPushedSample) {
  // Turbo plays no sound, yet the recording must still receive all 4 * 735 = 2940 samples.
  ASSERT_EQ(run({"--turbo", "--passes", "4", "--wav", path("out.wav")}), 0);
  const std::string wav = read_file(dir / "out.wav");
  // A 44-byte header and two bytes for each mono sample: 44 + 5880 = 5924 bytes. The RIFF size at
  // byte 4 leaves out the first eight bytes, which gives 5916, and the data size at byte 40 is
  // 5880.
  ASSERT_EQ(wav.size(), 44u + 4u * 735u * 2u);
  auto u32 = [&wav](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8 |
                                 static_cast<unsigned char>(wav[at + 2]) << 16 |
                                 static_cast<unsigned char>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 2u * 2940u + 36u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), 2u * 2940u);
  EXPECT_EQ(static_cast<unsigned char>(wav[44 + 2]), 40u);  // second sample: 40
}

// Number of this process's open descriptors that refer to `file`.
int open_descriptors(const std::filesystem::path& file) {
  int n = 0;
  std::error_code ec;
  // Taking the error code keeps a system without /proc from throwing: the iterator is then at its
  // end and the result is 0.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code e;
    // The comparison is by text, so `file` has to be written as the system reports it, absolute
    // and with no symbolic links in it. A descriptor that cannot be read gives an empty path and
    // does not count.
    if (std::filesystem::read_symlink(fd.path(), e) == file) ++n;
  }
  return n;
}

TEST_F(ShellMain, WavThatCannotBeCreatedIsLogged) {
  const std::string bad = path("missing/dir/out.wav");
  ASSERT_EQ(run({"--turbo", "--passes", "2", "--wav", bad}), 0);
  EXPECT_EQ(g_fake.runs, 2);
  const std::string text = log();
  EXPECT_NE(text.find("[ERROR] audio_output.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("wav: cannot create " + bad + ": No such file or directory\n"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(bad));
}

// Files the command line names that cannot be written (a missing folder, or a path that is a
// folder): an ERROR line with the path and the system's reason, the same text on the console,
// and the run goes on to its usual end and exit code.
TEST_F(ShellMain, UnwritableFilesAreReportedAndTheRunGoesOn) {
  std::filesystem::create_directory(dir / "folder");
  const std::string missing = path("missing/dir/file"), folder = path("folder");
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"--wav", missing}, "wav: cannot create " + missing + ": No such file or directory"},
      {{"--wav", folder}, "wav: cannot create " + folder + ": Is a directory"},
      {{"--stats", missing}, "stats: cannot write " + missing + ": No such file or directory"},
      {{"--stats", folder}, "stats: cannot write " + folder + ": Is a directory"},
#ifndef _WIN32  // a device that is always full exists on Linux only
      {{"--wav", "/dev/full"}, "wav: cannot create /dev/full: No space left on device"},
      {{"--stats", "/dev/full"}, "stats: cannot write /dev/full: No space left on device"},
#endif
      {{"--shot", "1", missing + ".vec"}, "shot: cannot write " + missing + ".vec: No such file or directory"},
      {{"--shot", "1", missing + ".png"}, "shot: cannot write " + missing + ".png: No such file or directory"},
      {{"--shot", "1", folder}, "shot: cannot write " + folder + ": Is a directory"},
  };
  for (const auto& c : cases) {
    // Options stay set from one run to the next, so without this a case would also try the bad
    // file of the case before it and print two messages.
    g_options = run_options{};
    g_fake = fake_machine{};
    std::vector<std::string> args{"--turbo", "--passes", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing::internal::CaptureStderr();
    const int code = run(args);
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << c.text;
    EXPECT_EQ(g_fake.runs, 3) << c.text;
    // The whole console output is compared, so the failure has to be reported exactly once and
    // with nothing beside it, even though the run goes on for three passes.
    EXPECT_EQ(console, "Corvane: " + c.text + "\n");
    const std::string text = log();
    const size_t at = text.find(": " + c.text + "\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.rfind("[ERROR] ", at), std::string::npos) << text;
    // The path that stood in the way must still be a folder: a failed write may not remove or
    // replace it.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  }
}

// Whatever ends the run, the WAV file is closed with a complete header.
TEST_F(ShellMain, WavIsCompletedOnEveryWayOut) {
  // One row for each way a run can end, with the exit code and the number of frames expected in
  // the file. Both failures come before the first pass, so their files hold a header and no
  // samples.
  struct way_out {
    const char* name;
    bool platform_fails, machine_fails;
    int exit_code;
    uint32_t frames;
  };
  const way_out cases[] = {
      {"platform start fails", true, false, 1, 0},
      {"machine start fails", false, true, 1, 0},
      {"normal exit", false, false, 0, 3 * 735},
  };
  for (const way_out& c : cases) {
    g_options = run_options{};
    headless() = headless_state{};
    g_fake = fake_machine{};
    // Set after the resets above, which would otherwise clear it, and before run, which starts the
    // platform.
    headless().fail_init = c.platform_fails;
    g_fake.fail_start = c.machine_fails;
    const std::filesystem::path wav = dir / (std::string(c.name) + ".wav");
    EXPECT_EQ(run({"--turbo", "--passes", "3", "--wav", wav.generic_string()}), c.exit_code) << c.name;
    // Checked apart from the contents: a file can look complete while the program still holds it
    // open.
    EXPECT_EQ(open_descriptors(wav), 0) << c.name;
    const std::string b = read_file(wav);
    // The normal exit gives 44 + 2 * 2205 = 4454 bytes. The failed starts give 44, which also
    // shows that the recording is opened before the platform starts.
    ASSERT_EQ(b.size(), 44u + 2u * c.frames) << c.name;
    EXPECT_EQ(b.substr(0, 4), "RIFF") << c.name;
    // Three of the four size bytes are enough here, since the largest value is 4410.
    EXPECT_EQ(static_cast<unsigned char>(b[40]) | static_cast<unsigned char>(b[41]) << 8 |
                  static_cast<unsigned char>(b[42]) << 16,
              static_cast<int>(2 * c.frames))
        << c.name;
  }
}

// Only Windows, where the program with a window has no console, shows the usage in a box.
#ifdef _WIN32
constexpr size_t usage_boxes = 1;
#else
constexpr size_t usage_boxes = 0;
#endif

TEST_F(ShellMain, ExitCodes) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--passes"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(program_name) + ": --passes needs a value\n" + usage_text);
  ASSERT_EQ(headless().message_boxes.size(), usage_boxes);
  if (usage_boxes) {
    EXPECT_EQ(headless().message_boxes[0], std::string("Corvane: ") + usage_text);
  }
  EXPECT_EQ(g_fake.runs, 0);
  // Number parsers commonly accept "nan", and comparisons with it are false, so it has to be
  // refused as a bad value before it becomes a time limit.
  EXPECT_EQ(run({"--turbo", "--quit-after-ms", "nan"}), 2);
  EXPECT_EQ(g_fake.runs, 0);

  // With no arguments at all the launcher takes over, and its result becomes the exit code of the
  // program.
  EXPECT_EQ(run({}), 5);
  EXPECT_EQ(g_launcher_calls, 1);
}

// The console names a bad argument, then shows the usage that --help prints; --help and
// --version answer on standard output and start nothing. Each program names itself.
TEST_F(ShellMain, CommandLineAnswersOnTheConsole) {
  const std::string usage = usage_text;
  const struct {
    const char* program;
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // standard output, whole
    std::string err;  // standard error, whole
  } cases[] = {
      {program_name,
       {"--turbo", "--frobnicate"},
       2,
       "",
       "VantorrCorvaneArcadeRE: unknown option '--frobnicate'\n" + usage},
      {program_name, {"--passes", "many"}, 2, "", "VantorrCorvaneArcadeRE: bad value 'many' for --passes\n" + usage},
      {program_name,
       {"--game", "foo"},
       2,
       "",
       "VantorrCorvaneArcadeRE: unknown game 'foo' for --game (corvane or drv)\n" + usage},
      {"corvane-headless",
       {"--game", "foo"},
       2,
       "",
       "corvane-headless: unknown game 'foo' for --game (corvane or drv)\n" + usage},
      {program_name, {"--version"}, 0, "VantorrCorvaneArcadeRE 1.9\n", ""},
      {"corvane-headless", {"--version"}, 0, "corvane-headless 1.9\n", ""},
      {program_name, {"--turbo", "--help"}, 0, usage, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    g_options = run_options{};
    headless() = headless_state{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = run(c.args, c.program);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.exit_code);
    // Both streams are compared whole, so an answer on one of them must leave the other empty.
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(headless().message_boxes.size(), c.exit_code == 2 ? usage_boxes : 0u);
  }
  EXPECT_EQ(g_fake.runs, 0);
  // The log is opened after the command line has been accepted, so a missing file shows that these
  // calls ended earlier. This also covers --turbo --help, where help wins over the run that was
  // asked for.
  EXPECT_FALSE(std::filesystem::exists(dir / "corvane.log"));  // nothing was started
}

TEST_F(ShellMain, StartFailureShowsTheMachineMessage) {
  g_fake.fail_start = true;
  // The machine gives the bare message, and the shell puts the game's title before it. The game
  // also picks the log's name, which is why the test reads drv.log.
  EXPECT_EQ(run({"--no-nvram", "--game", "drv"}), 1);
  ASSERT_EQ(headless().message_boxes.size(), 1u);
  EXPECT_EQ(headless().message_boxes[0], "Drevanth: ROM set not found in /nowhere");
  EXPECT_NE(read_file(dir / "drv.log").find("msg_box: Drevanth: ROM set not found in /nowhere"), std::string::npos);

  // The machine is left as it is, so fail_start still holds for the second run. The message box
  // list has to be cleared, or the box of the first run would be counted again.
  headless() = headless_state{};
  g_options = run_options{};
  EXPECT_EQ(run({"--hidden"}), 1);  // hidden: logged, no box
  EXPECT_TRUE(headless().message_boxes.empty());
}

TEST_F(ShellMain, FirstStartWritesEverySetting) {
  ASSERT_EQ(run({"--turbo", "--passes", "1", "--game", "drv"}), 0);
  const std::string ini = read_file(dir / "drv.ini");
  // The text is compared whole, so a setting that is added, moved or given another default must be
  // changed here as well.
  EXPECT_EQ(
      ini,
      "[main]\nrom_dir=roms\nvsync=0\npresent_monitor=0\nfullscreen=0\nwidescreen=1\nsave_states=0\nrewind_mib=64\n\n"
      "[dips]\ndsw0=243\ndsw1=2\n\n"
      "[vector]\nphosphor_ms=0.000000\nbrightness=1.600000\nlinewidth=2.000000\nline_smoothing=1.000000\n\n"
      "[input]\nmouse_sensitivity=0.250000\nkey_rate=400.000000\ninvert_pitch=0\nautofire=1\n"
      "autofire_hz=10.000000\nmouse_capture=1\n\n"
      "[joystick]\nbutton_fire_r=1\nbutton_fire_l=2\nbutton_thumb_r=3\nbutton_thumb_l=4\nbutton_coin=7\nignore=\n\n"
      "[controls]\nfire_r=LCTRL, MOUSE L\nfire_l=LALT\nthumb_r=SPACE, MOUSE R\nthumb_l=LSHIFT, RSHIFT, MOUSE M\n"
      "coin_l=5\ncoin_r=6\ncoin_aux=7\nslam=F3\nyoke_left=LEFT, AXIS 1-\nyoke_right=RIGHT, AXIS 1+\n"
      "yoke_up=UP, AXIS 2-\nyoke_down=DOWN, AXIS 2+\npause=P, PAUSE\nsnapshot=F12\nkey_map_logged=0\n\n"
      "[sound]\nvolume=100\npokey_volume=100\nspeech_volume=100\nlatency_blocks=6\n");
}

// A first start is the one that finds no settings file and writes it.
TEST_F(ShellMain, FirstStartIsTheOneWithoutASettingsFile) {
  ASSERT_EQ(run({"--turbo", "--passes", "1"}), 0);
  EXPECT_TRUE(g_settings.first_start);
  // Cleared so that the false expected next comes from finding the file and not from what the last
  // run left behind.
  g_settings = platform_settings{};
  g_options = run_options{};
  ASSERT_EQ(run({"--turbo", "--passes", "1"}), 0);
  EXPECT_FALSE(g_settings.first_start);
  g_settings = platform_settings{};
  g_options = run_options{};
  ASSERT_EQ(run({"--turbo", "--passes", "1", "--game", "drv"}), 0);  // the sequel's own file
  EXPECT_TRUE(g_settings.first_start);
}

TEST_F(ShellMain, SettingsAreLimitedAndEchoed) {
  write_file(dir / "corvane.ini",
             "[input]\nautofire_hz=100\n[sound]\nlatency_blocks=0\npokey_volume=50\n[main]\nrom_dir=C:\\arcade\n"
             "[dips]\ndsw0=0x1FF\ndsw1=513\n");
  // The run writes the file again with the values it really uses: 100 becomes 30 for the autofire
  // rate, and 0 becomes 1 for the latency.
  ASSERT_EQ(run({"--turbo", "--passes", "1"}), 0);
  const std::string ini = read_file(dir / "corvane.ini");
  EXPECT_NE(ini.find("autofire_hz=30.000000\n"), std::string::npos);
  EXPECT_NE(ini.find("latency_blocks=1\n"), std::string::npos);
  EXPECT_NE(ini.find("rom_dir=C:\\arcade\n"), std::string::npos);
  // A switch bank is one byte: 513 is 0x201, and its low byte is 1. The platform must report the
  // same value as the file.
  EXPECT_NE(ini.find("dsw1=1\n"), std::string::npos);
  // A path with a drive letter counts as absolute on every platform, so it reaches the machine
  // without the program's folder before it.
  EXPECT_EQ(g_fake.romdir, "C:\\arcade");
  EXPECT_EQ(g_fake.config.pokey_volume, 50);
  EXPECT_EQ(plat_dip_switch(1), 1);
}

TEST_F(ShellMain, RomdirOptionOverridesWithoutWriting) {
  ASSERT_EQ(run({"--turbo", "--passes", "1", "--romdir", "/my/roms"}), 0);
  EXPECT_EQ(g_fake.romdir, "/my/roms");
  // The settings file is written during this run, yet it keeps the default folder: the option
  // holds for one run and must not leak into the next.
  EXPECT_NE(read_file(dir / "corvane.ini").find("rom_dir=roms\n"), std::string::npos);
}

}  // namespace
