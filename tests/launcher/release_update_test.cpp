// The update end to end with real programs: the next release of this build (the game built once
// more at the next version) packed and described by scripts/release.sh, served over HTTPS; this
// build's launcher started in a folder of its own, its UPDATE button pressed on the X display
// (XTest, as a keyboard would); it must restart as the next version with the old executable gone.
// A release holding only another system's download is refused and changes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tls_test_server.h"
#include "x_keyboard.h"
#include "update_test_util.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern char** environ;

namespace {

const std::string next_version = NEXT_VERSION;
const std::string this_version = THIS_VERSION;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs a program to its end; its standard output (and error) into out. The exit code, -1 when
// it could not be started.
int run(const std::vector<std::string>& args, const fs::path& out, const std::vector<std::string>& env_add = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env_add;
  for (char** e = environ; *e; ++e) env_text.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int made = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (made != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

bool process_alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

class ReleaseUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    keyboard = std::make_unique<x_keyboard>();
    if (!keyboard->usable()) GTEST_SKIP() << "no X display or no XTest extension library";
    dir = update_temp_dir("release_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    app = dir / "app";
    exe = app / "VantorrCorvaneArcadeRE";
    fs::create_directories(app);
    fs::copy_file(OLD_EXE, exe);
    fs::create_directory_symlink(ROMS_DIR, app / "roms");
    ASSERT_TRUE(make_certificate(dir / "trusted.pem", "corvane release test", trusted));
    server = std::make_unique<tls_test_server>(trusted);
    ASSERT_TRUE(server->listening());
    make_release();
  }
  void TearDown() override {
    for (pid_t pid : {launcher, next_launcher})
      if (process_alive(pid)) kill(pid, SIGKILL);
    if (launcher > 0) waitpid(launcher, nullptr, 0);
    server.reset();
    free_certificate(trusted);
  }

  // The next release: this build's game at the next version, packed by the release script, and
  // beside it a Windows download (an archive holding a ".exe"), both in the release document.
  void make_release() {
    const fs::path bin = dir / "next" / "bin";
    fs::create_directories(bin);
    fs::copy_file(NEXT_EXE, bin / "VantorrCorvaneArcadeRE");
    fs::copy(ROMS_DIR, bin / "roms");
    const fs::path dist = dir / "dist";
    ASSERT_EQ(run({RELEASE_SCRIPT, "--pack", "linux", next_version, bin.string(), dist.string()}, dir / "pack.txt",
                  {std::string("CORVANE_RELEASE_PACK=") + PACK_TOOL}),
              0)
        << read_whole_file(dir / "pack.txt");
    linux_zip = "VantorrCorvaneArcadeRE-" + next_version + "-linux-x86_64.zip";
    windows_zip = "VantorrCorvaneArcadeRE-" + next_version + "-windows-x64.zip";
    const fs::path windows_stage = dir / "windows" / ("VantorrCorvaneArcadeRE-" + next_version + "-windows-x64");
    fs::create_directories(windows_stage);
    write_whole_file(windows_stage / "VantorrCorvaneArcadeRE.exe", executable_bytes(200000, 3));
    ASSERT_EQ(run({PACK_TOOL, (dist / windows_zip).string(), windows_stage.string()}, dir / "pack-windows.txt"), 0)
        << read_whole_file(dir / "pack-windows.txt");
    ASSERT_EQ(run({RELEASE_SCRIPT, "--document", next_version, server->url("/dl"), dist.string()}, dir / "doc.txt"), 0)
        << read_whole_file(dir / "doc.txt");
    document = read_whole_file(dist / "release.json");
    // The same release made for Windows alone.
    const fs::path windows_dist = dir / "dist-windows";
    fs::create_directories(windows_dist);
    fs::copy_file(dist / windows_zip, windows_dist / windows_zip);
    ASSERT_EQ(run({RELEASE_SCRIPT, "--document", next_version, server->url("/dl"), windows_dist.string()},
                  dir / "doc-windows.txt"),
              0)
        << read_whole_file(dir / "doc-windows.txt");
    windows_only_document = read_whole_file(windows_dist / "release.json");
    for (const std::string& zip : {linux_zip, windows_zip})
      server->answer("/dl/" + zip, {200, read_whole_file(dist / zip), "", false});
  }

  void write_settings() {
    std::ofstream(app / "selection.ini") << "[main]\nfullscreen=0\nmusic=0\n[web]\nrelease_url="
                                         << server->url("/release") << "\nca_file=" << trusted.cert_file.string()
                                         << "\n";
  }
  std::string log() const { return read_whole_file(app / "selection.log"); }
  std::string version_of_exe() {
    const int code = run({exe.string(), "--version"}, dir / "version.txt");
    return code == 0 ? read_whole_file(dir / "version.txt") : "exit " + std::to_string(code);
  }

  // Starts the launcher, waits for its menu and its background check, then presses UPDATE
  // (right, down, Enter from the first game).
  void start_and_press_update() {
    write_settings();
    const std::string program = exe.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&launcher, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const std::string checked = "update check: ok (latest " + next_version + ", this " + this_version + ")";
    ASSERT_TRUE(wait_for([&] { return contains(log(), "menu shown") && contains(log(), checked); }, 180s)) << log();
    unsigned long w = 0;
    ASSERT_TRUE(wait_for([&] { return (w = keyboard->window_of(launcher)) != 0; }, 10s)) << "no launcher window";
    keyboard->type(w, {"Right", "Down", "Return"});
  }

  std::unique_ptr<x_keyboard> keyboard;
  fs::path dir, app, exe;
  test_certificate trusted;
  std::unique_ptr<tls_test_server> server;
  std::string document, windows_only_document, linux_zip, windows_zip;
  pid_t launcher = -1, next_launcher = -1;
};

TEST_F(ReleaseUpdate, TheLauncherUpdatesItselfAndRestartsAsTheNextVersion) {
  server->answer("/release", {200, document, "", false});
  ASSERT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + this_version + "\n");
  start_and_press_update();

  // The old launcher installs the new executable, starts it and ends.
  int status = -1;
  ASSERT_TRUE(wait_for([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, 120s)) << log();
  launcher = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The new one says its version, deletes the old executable at its start and finds itself up
  // to date.
  const std::string up_to_date = "update check: ok (latest " + next_version + ", this " + next_version + ")";
  ASSERT_TRUE(wait_for([&] { return contains(log(), "launcher " + next_version + ": " + exe.string()) &&
                                    contains(log(), "menu shown") && contains(log(), up_to_date); },
                       120s))
      << log();
  next_launcher = 0;
  ASSERT_TRUE(wait_for([&] {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::error_code ec;
      if (fs::read_symlink(entry.path() / "exe", ec) == exe) next_launcher = std::stoi(entry.path().filename());
    }
    return next_launcher > 0;
  }, 10s));
  EXPECT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + next_version + "\n");
  for (const char* left : {".old", ".new", ".check"}) EXPECT_FALSE(fs::exists(exe.string() + left)) << left;
  const std::vector<std::string> requests = server->requests();
  bool downloaded = false;
  for (const std::string& r : requests) {
    EXPECT_FALSE(contains(r, windows_zip)) << "the Windows download was fetched: " << r;
    downloaded = downloaded || r.rfind("GET /dl/" + linux_zip + " ", 0) == 0;
  }
  EXPECT_TRUE(downloaded);

  kill(next_launcher, SIGTERM);
  EXPECT_TRUE(wait_for([&] { return !process_alive(next_launcher); }, 20s));
  EXPECT_TRUE(contains(log(), "launcher closing")) << log();
}

TEST_F(ReleaseUpdate, AReleaseForAnotherSystemIsRefused) {
  server->answer("/release", {200, windows_only_document, "", false});
  ASSERT_FALSE(contains(windows_only_document, linux_zip)) << windows_only_document;
  ASSERT_TRUE(contains(windows_only_document, windows_zip)) << windows_only_document;

  start_and_press_update();
  // The background check already said so; the button's own attempt ends before any download.
  ASSERT_TRUE(wait_for([&] { return contains(log(), "the release has no ZIP asset"); }, 60s)) << log();
  EXPECT_TRUE(contains(log(), "none of the release's 1 ZIP assets is for linux")) << log();
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(process_alive(launcher));
  EXPECT_FALSE(contains(log(), "updated to")) << log();
  EXPECT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + this_version + "\n");
  for (const char* left : {".old", ".new", ".check"}) EXPECT_FALSE(fs::exists(exe.string() + left)) << left;
  for (const std::string& r : server->requests()) EXPECT_EQ(r.rfind("GET /release ", 0), 0u) << r;
  kill(launcher, SIGTERM);
  int status = -1;
  EXPECT_TRUE(wait_for([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, 20s));
  launcher = -1;
}

}  // namespace
