// What a player meets on the console: both executables run with an environment of the test's
// choosing, their standard output and error kept apart.
#include "e2e/game_run.h"

#include <cstdlib>

namespace {

using namespace e2e;

struct outcome {
  int code = -1;  // exit code; -1 when killed or not started
  std::string out, err;
  double seconds = 0;
};

// The programs a case runs: the game with its window where this build has one (the cross build
// has none yet), and the display-less one.
std::vector<std::string> programs() {
  std::vector<std::string> out;
  if (CORVANE_WINDOW_GAME) out.push_back("VantorrCorvaneArcadeRE");
  out.push_back("corvane-headless");
  return out;
}

class Console : public Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    if (CORVANE_WINDOW_GAME)
      fs::copy_file(fs::path(CORVANE_BINARY_DIR) / "bin" / exe("VantorrCorvaneArcadeRE"),
                    dir / exe("VantorrCorvaneArcadeRE"));
  }

  // Runs the program in the test's folder with the environment less the names in drop plus the
  // entries in add; a run still going after timeout_s seconds is killed.
  outcome start(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& drop = {},
                std::vector<std::string> add = {}, double timeout_s = 60) {
    support::child_run r;
    r.program = dir / exe(program);
    r.args = std::move(args);
    r.dir = dir;
    r.out = dir / "stdout.txt";
    r.err = dir / "stderr.txt";
    r.env_drop = drop;
    r.env_add = std::move(add);
    r.timeout_s = timeout_s;
    const support::child_result result = support::run_child(r);
    outcome o;
    EXPECT_TRUE(result.started) << result.error;
    o.code = result.code;
    o.seconds = result.seconds;
    o.out = console_text(dir / "stdout.txt");
    o.err = console_text(dir / "stderr.txt");
    return o;
  }

  // No X or Wayland server to be found: the display variables gone, and a runtime folder without
  // a Wayland socket in it.
  outcome start_without_display(const std::string& program, std::vector<std::string> args, double timeout_s = 60) {
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    return start(program, std::move(args), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
                 {"XDG_RUNTIME_DIR=" + (dir / "runtime").string()}, timeout_s);
  }
};

const char* const no_display =
    "no display: DISPLAY and WAYLAND_DISPLAY are not set, so the game window cannot be shown. Start it from a "
    "desktop session, or add --hidden to run without a window.";

// The display variables are the X and Wayland ones of Linux desktops.
#ifndef _WIN32
TEST_F(Console, AWindowRunWithoutADisplayEndsAtOnceSayingWhy) {
  if (!CORVANE_WINDOW_GAME) GTEST_SKIP() << "this build has no game with a window";
  const outcome o = start_without_display("VantorrCorvaneArcadeRE", {"--game", "corvane"}, 30);
  ASSERT_NE(o.code, -1) << "still running after 30 s: " << log();
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_LT(o.seconds, 15.0);
  EXPECT_NE(o.err.find(std::string("Corvane: ") + no_display + "\n"), std::string::npos) << o.err;
  const std::string text = log();
  EXPECT_NE(text.find(std::string("[ERROR] plat_init.cpp:")), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(": ") + no_display + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("machine: "), std::string::npos) << text;  // no machine was started
}
#endif

TEST_F(Console, RunsWithoutAWindowNeedNoDisplay) {
  const struct {
    const char* program;
    std::vector<std::string> args;
    unsigned long passes;
  } cases[] = {
      {"VantorrCorvaneArcadeRE", {"--hidden", "--turbo", "--passes", "30", "--stats", "stats.txt"}, 30},
      {"VantorrCorvaneArcadeRE", {"--hidden", "--passes", "10", "--stats", "stats.txt"}, 10},
      {"VantorrCorvaneArcadeRE", {"--turbo", "--passes", "30", "--stats", "stats.txt"}, 30},
      {"corvane-headless", {"--passes", "10", "--stats", "stats.txt"}, 10},
  };
  for (const auto& c : cases) {
    if (!CORVANE_WINDOW_GAME && c.program != std::string("corvane-headless")) continue;
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0] + " " + c.args[1]);
    fs::remove(dir / "stats.txt");
    const outcome o = start_without_display(c.program, c.args);
    if (o.code == 1 && log().find("Failed to") != std::string::npos)
      GTEST_SKIP() << "no video driver or OpenGL without a display here: " << log();
    EXPECT_EQ(o.code, 0) << o.err << log();
    EXPECT_EQ(o.err.find("no display"), std::string::npos) << o.err;
    EXPECT_EQ(num(stats(), "passes"), c.passes);
  }
}

// The usage both print for --help and after a bad command line.
const char* const usage_start = "usage: [--game corvane|drv] [--rev 1|2]";

TEST_F(Console, HelpVersionAndABadOptionOnBothExecutables) {
  for (const std::string& program : programs()) {
    SCOPED_TRACE(program);
    const outcome version = start(program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, program + " 1.9\n");  // each names itself
    EXPECT_EQ(version.err, "");

    const outcome help = start(program, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind(usage_start, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("[--engine auto|recompiled|interpreted]\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("[--help] [--version]\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    // Windows' window game shows the usage in a box too: its window test (tests/platform) reads
    // it off the screen; here it would wait for a click.
#ifdef _WIN32
    if (program == "VantorrCorvaneArcadeRE") continue;
#endif
    if (program == "corvane-headless") {
      const outcome none = start(program, {});
      EXPECT_EQ(none.code, 1);
      EXPECT_EQ(none.err.rfind("corvane-headless has no launcher; start a game with arguments", 0), 0u) << none.err;
    }

    const outcome bad = start_without_display(program, {"--turbo", "--speed", "11"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, program + ": unknown option '--speed'\n" + help.out);
  }
}

// With a display to show a dialog on, a bad command line still answers on the console at once:
// the reason and the usage on standard error, exit code 2, and no platform start (no log, no
// settings file, so no window).
TEST_F(Console, ABadCommandLineNeverWaitsOnADialog) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows window game shows its box; the display-less one is covered above";
#else
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--x"}, "unknown option '--x'"},
      {{"--passes", "ten"}, "bad value 'ten' for --passes"},
      {{"--game", "foo"}, "unknown game 'foo' for --game (corvane or drv)"},
      {{"--game", "drv", "--rev"}, "--rev needs a value"},
  };
  for (const std::string& program : programs()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(program + " " + c.args.back());
      const outcome o = start(program, c.args, {}, {std::string("DISPLAY=") + display}, 30);
      ASSERT_NE(o.code, -1) << "still running after 30 s";
      EXPECT_EQ(o.code, 2);
      EXPECT_LT(o.seconds, 1.0);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err.rfind(program + ": " + c.reason + "\n" + usage_start, 0), 0u) << o.err;
      EXPECT_NE(o.err.find("[--help] [--version]\n"), std::string::npos) << o.err;
      for (const char* file : {"corvane.log", "drv.log", "corvane.ini", "drv.ini"})
        EXPECT_FALSE(fs::exists(dir / file)) << file;
    }
  }
#endif
}

// The NVRAM file cannot be written at exit: said in the log and on the console, exit code 0.
TEST_F(Console, AnNvramFileThatCannotBeWrittenIsReported) {
  const std::string nv = (dir / "missing" / "hi.nv").string();
  const outcome o = start("corvane-headless", {"--turbo", "--passes", "20", "--nvram", nv});
  EXPECT_EQ(o.code, 0) << o.err;
  const std::string text = "NOVRAM: cannot write " + nv + ": No such file or directory\n";
  EXPECT_NE(o.err.find("Corvane: " + text), std::string::npos) << o.err;
  const std::string logged = log();
  EXPECT_NE(logged.find("[ERROR] shot_files.cpp:"), std::string::npos) << logged;
  EXPECT_NE(logged.find("plat_nvram_write: " + text), std::string::npos) << logged;
}

// A missing set's message ends with the folder searched, as an absolute path, and the demo sets'
// folder beside the executable (the system's own form of each path, so both are compared as
// folders).
void expect_where_to_look(const std::string& message, const fs::path& searched, const fs::path& exe_dir) {
  const std::string head = "\n\nFolder searched: ";
  const std::string demo = "\nThe free demo sets come with the program in roms/ beside the executable (";
  const std::string tail = "roms/): the 1983 set's loose images and the sequel's drv.zip.";
  const size_t at = message.find(head), demo_at = message.find(demo);
  ASSERT_NE(at, std::string::npos) << message;
  ASSERT_NE(demo_at, std::string::npos) << message;
  const fs::path folder = message.substr(at + head.size(), demo_at - at - head.size());
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(fs::equivalent(folder, searched)) << folder;
  const std::string rest = message.substr(demo_at + demo.size());
  ASSERT_GE(rest.size(), tail.size()) << message;
  EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail) << message;
  const fs::path beside = rest.substr(0, rest.size() - tail.size());  // the folder with its trailing slash
  EXPECT_EQ(beside.filename(), "") << message;
  EXPECT_TRUE(fs::equivalent(beside.parent_path(), exe_dir)) << message;
}

// A ROM folder with a damaged archive and no loose images: the box keeps its text and adds the
// loose images' names, the folder searched and where the demo sets are, on standard error too;
// the log says why the archive was passed over and which images are missing.
TEST_F(Console, ARejectedRomSetSaysWhyInTheLog) {
  fs::create_directory(dir / "bad_roms");
  write("bad_roms/corvane.zip", "PK but not really a zip");
  const outcome o = start("corvane-headless", {"--turbo", "--passes", "5", "--romdir", "bad_roms"});
  EXPECT_EQ(o.code, 1);
  const std::string roms = "bad_roms";
  const std::string message =
      "No ROMs found in bad_roms\n\nPut your own MAME 'corvane' ROM set (corvane.zip) in that folder.\n\nOr put its "
      "loose images there: corvane_main_rev2.bin, corvane_bank1.bin, corvane_sound.bin, corvane_mathbox.bin and "
      "corvane_avgprom.bin.\n\nFolder searched: ";
  const size_t shown = o.err.find("Corvane: " + message);
  ASSERT_NE(shown, std::string::npos) << o.err;
  expect_where_to_look(o.err.substr(shown, o.err.find('\n', o.err.find("The free demo sets", shown)) - shown),
                       dir / "bad_roms", dir);
  const std::string text = log();
  const size_t logged = text.find("msg_box: Corvane: " + message);
  ASSERT_NE(logged, std::string::npos) << text;
  expect_where_to_look(text.substr(logged, text.find('\n', text.find("The free demo sets", logged)) - logged),
                       dir / "bad_roms", dir);
  EXPECT_NE(text.find("ROM set: cannot open " + roms + "/corvane.zip: Not a zip archive; trying the loose image files"),
            std::string::npos)
      << text;
  for (const char* image : {"corvane_main_rev2.bin", "corvane_bank1.bin", "corvane_sound.bin", "corvane_mathbox.bin",
                            "corvane_avgprom.bin"})
    EXPECT_NE(text.find("ROM set: cannot open " + roms + "/" + image + ": No such file or directory\n"),
              std::string::npos)
        << image << "\n"
        << text;
}

// The sequel without its archive: the same additions, on standard error and in the log.
TEST_F(Console, AMissingSequelSetSaysWhereToLook) {
  fs::create_directory(dir / "none");
  const outcome o = start("corvane-headless", {"--game", "drv", "--turbo", "--passes", "5", "--romdir", "none"});
  EXPECT_EQ(o.code, 1);
  const std::string message =
      "Drevanth: cannot open none/drv.zip\n\nPut your MAME 'drv' ROM set (drv.zip) in that folder.\n\nFolder "
      "searched: ";
  for (const std::string& text : {o.err, log("drv.log")}) {
    const size_t at = text.find(message);
    ASSERT_NE(at, std::string::npos) << text;
    expect_where_to_look(text.substr(at, text.find('\n', text.find("The free demo sets", at)) - at), dir / "none", dir);
  }
  EXPECT_NE(log("drv.log").find("msg_box: " + message), std::string::npos) << log("drv.log");
}

}  // namespace
