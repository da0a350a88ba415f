// The game executable started without arguments in a fresh folder: the launcher records both
// logos and the theme in hidden child runs, writes its settings, shows the menu and ends on SIGTERM; a second
// start finds everything and starts no child.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "support/file_text.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string slurp(const std::filesystem::path& p) { return support::read_file(p); }

struct LauncherProcess : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    const fs::path exe = fs::path(CORVANE_BINARY_DIR) / "bin" / "VantorrCorvaneArcadeRE";
    const fs::path roms = fs::path(CORVANE_BINARY_DIR) / "bin" / "roms";
    if (!fs::exists(exe) || !fs::exists(roms)) GTEST_SKIP() << "the game and its demo ROM sets are not built";
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : "/tmp") / "selector" / ("process-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(exe, dir / "VantorrCorvaneArcadeRE");
    fs::create_directory_symlink(roms, dir / "roms");
    // The release address is the only key set beforehand: the update check stays off the network.
    std::ofstream(dir / "selection.ini") << "[web]\nrelease_url=https://127.0.0.1:9/none\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir, ignored);
  }

  // Starts the launcher, waits until its log says the menu is shown, sends SIGTERM and returns
  // the exit status; -1 when the menu did not come up within the time.
  int run_until_menu(int seconds) {
    const std::string program = (dir / "VantorrCorvaneArcadeRE").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
    bool up = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!up && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      up = slurp(dir / "selection.log").find("menu shown") != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few frames
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!up) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(LauncherProcess, FreshFolderRecordsLogosAndThemeOnceAndEndsOnSigterm) {
  ASSERT_EQ(run_until_menu(120), 0) << slurp(dir / "selection.log");
  const std::string ini = slurp(dir / "selection.ini");
  for (const char* key : {"fullscreen=1", "music=1", "title=CORVANE - 1983", "logo_picture=580",
                          "title=DREVANTH - 1985", "logo_picture=590", "ignore=ROCCAT", "page_url=", "ca_file="})
    EXPECT_NE(ini.find(key), std::string::npos) << key << " missing from\n" << ini;
  EXPECT_EQ(ini.find("last="), std::string::npos);
  const std::string log = slurp(dir / "selection.log");
  EXPECT_NE(log.find("CORVANE - 1983: "), std::string::npos) << log;
  EXPECT_EQ(log.find("no logo for"), std::string::npos) << log;
  EXPECT_NE(log.find("launcher closing"), std::string::npos) << log;
  ASSERT_GT(fs::file_size(dir / "logos" / "game1.vec"), 0u);
  ASSERT_GT(fs::file_size(dir / "logos" / "game2.vec"), 0u);
  EXPECT_GT(fs::file_size(dir / "logos" / "theme.wav"), 44u) << log;
  const auto written = fs::last_write_time(dir / "logos" / "game1.vec");

  ASSERT_EQ(run_until_menu(60), 0) << slurp(dir / "selection.log");
  const std::string second = slurp(dir / "selection.log");
  EXPECT_EQ(second.find("drawing the logo"), std::string::npos) << second;
  EXPECT_EQ(second.find("recording the Corvane theme"), std::string::npos) << second;
  EXPECT_EQ(fs::last_write_time(dir / "logos" / "game1.vec"), written);
}

TEST_F(LauncherProcess, WithoutADisplayEndsAtOnceSayingWhy) {
  const std::string program = (dir / "VantorrCorvaneArcadeRE").string();
  const std::string command =
      "timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' 2>'" + (dir / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(slurp(dir / "err.txt").find("DISPLAY"), std::string::npos) << slurp(dir / "err.txt");
  EXPECT_FALSE(fs::exists(dir / "logos" / "game1.vec"));
}

}  // namespace
