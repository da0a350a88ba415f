// What a player meets on the console: both executables run with an environment of the test's
// choosing, their standard output and error kept apart.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/game_run.h"

extern char** environ;

namespace {

using namespace e2e;

struct outcome {
  int code = -1;  // exit code; -1 when killed or not started
  std::string out, err;
  double seconds = 0;
};

class Console : public Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    fs::copy_file(fs::path(CORVANE_BINARY_DIR) / "bin" / "VantorrCorvaneArcadeRE", dir / "VantorrCorvaneArcadeRE");
  }

  // Runs ./program in the test's folder with the environment less the names in drop plus the
  // entries in add; a run still going after timeout_s seconds is killed.
  outcome start(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& drop = {},
                std::vector<std::string> add = {}, double timeout_s = 60) {
    std::vector<std::string> env_text = std::move(add);
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      bool dropped = false;
      for (const std::string& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
      if (!dropped) env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    const std::string path = (dir / program).string();
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    const auto t0 = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    outcome o;
    if (spawned != 0) return o;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() > timeout_s) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = read_file(dir / "stdout.txt");
    o.err = read_file(dir / "stderr.txt");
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

TEST_F(Console, AWindowRunWithoutADisplayEndsAtOnceSayingWhy) {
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

TEST_F(Console, HelpVersionAndABadOptionOnBothExecutables) {
  for (const char* program : {"VantorrCorvaneArcadeRE", "corvane-headless"}) {
    SCOPED_TRACE(program);
    const outcome version = start(program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "VantorrCorvaneArcadeRE 1.9\n");
    EXPECT_EQ(version.err, "");

    const outcome help = start(program, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: [--game corvane|drv] [--rev 1|2]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("[--help] [--version]\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    // Without a display the usage box cannot be shown: the usage follows on the console.
    const outcome bad = start_without_display(program, {"--turbo", "--speed", "11"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    const size_t named = bad.err.find("VantorrCorvaneArcadeRE: unknown option '--speed'\n");
    const size_t usage = bad.err.find("Corvane: usage: [--rev 1|2]");
    EXPECT_NE(named, std::string::npos) << bad.err;
    EXPECT_NE(usage, std::string::npos) << bad.err;
    EXPECT_LT(named, usage) << bad.err;
  }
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

// A ROM folder with a damaged archive and no loose images: the box keeps its text, the log says
// why the archive was passed over and which images are missing.
TEST_F(Console, ARejectedRomSetSaysWhyInTheLog) {
  fs::create_directory(dir / "bad_roms");
  write("bad_roms/corvane.zip", "PK but not really a zip");
  const outcome o = start("corvane-headless", {"--turbo", "--passes", "5", "--romdir", "bad_roms"});
  EXPECT_EQ(o.code, 1);
  const std::string roms = "bad_roms";
  const std::string text = log();
  EXPECT_NE(text.find("msg_box: Corvane: No ROMs found in " + roms + "\n\nPut your own MAME 'corvane' ROM set"),
            std::string::npos)
      << text;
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

}  // namespace
