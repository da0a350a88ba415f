// The update end to end with real programs: the next release of a build (the game built once more
// at the next version) packed and described by scripts/release.sh, served over HTTPS; the build's
// launcher started in a folder of its own, its UPDATE button pressed on the X display (XTest, as a
// keyboard would); it must restart as the next version with the old executable gone. A release
// holding only the other system's download is refused and changes nothing. ReleaseUpdate runs
// this build's Linux programs; ReleaseUpdateWine the Windows build's under Wine, named by the
// cross build's test run (RELEASE_WINE_RUN, RELEASE_OLD_EXE, RELEASE_NEXT_EXE, RELEASE_ROMS,
// RELEASE_THIS_VERSION, RELEASE_NEXT_VERSION).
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

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs a program to its end with its standard output into out (standard error too unless
// quiet). The exit code, -1 when it could not be started or did not end normally.
int run(const std::vector<std::string>& args, const fs::path& out, const std::vector<std::string>& env_add = {},
        bool quiet = false) {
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
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  else posix_spawn_file_actions_adddup2(&actions, 1, 2);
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

// The processes whose command line mentions text (the programs started from a test's folder).
std::vector<pid_t> processes_mentioning(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = read_whole_file(entry.path() / "cmdline");
    if (contains(cmdline, text) && std::stoi(name) != getpid()) found.push_back(std::stoi(name));
  }
  return found;
}

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The build whose update is tried: its programs, the folder of its demo ROM sets, its versions,
// and for Windows the command that runs its programs under Wine.
struct build_under_test {
  bool windows = false;
  std::string wine_run;
  fs::path old_exe, next_exe, roms;
  std::string this_version, next_version;

  std::string exe_name() const { return windows ? "VantorrCorvaneArcadeRE.exe" : "VantorrCorvaneArcadeRE"; }
  std::string system() const { return windows ? "windows" : "linux"; }
  std::string other_system() const { return windows ? "linux" : "windows"; }
  std::string zip(bool other) const {
    const bool w = windows != other;
    return "VantorrCorvaneArcadeRE-" + next_version + (w ? "-windows-x64.zip" : "-linux-x86_64.zip");
  }
  // How a program of the build is started.
  std::vector<std::string> command(const fs::path& program) const {
    if (windows) return {wine_run, program.string()};
    return {program.string()};
  }
};

build_under_test native_build() {
  return {false, "", OLD_EXE, NEXT_EXE, ROMS_DIR, THIS_VERSION, NEXT_VERSION};
}

build_under_test windows_build() {
  return {true,
          env_or_empty("RELEASE_WINE_RUN"),
          env_or_empty("RELEASE_OLD_EXE"),
          env_or_empty("RELEASE_NEXT_EXE"),
          env_or_empty("RELEASE_ROMS"),
          env_or_empty("RELEASE_THIS_VERSION"),
          env_or_empty("RELEASE_NEXT_VERSION")};
}

class ReleaseUpdate : public ::testing::Test {
 protected:
  virtual build_under_test build() const { return native_build(); }

  void SetUp() override {
    b = build();
    if (b.old_exe.empty() || !fs::exists(b.old_exe) || !fs::exists(b.next_exe))
      GTEST_SKIP() << "the build's programs are not named or not built";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run)";
    keyboard = std::make_unique<x_keyboard>();
    if (!keyboard->usable()) GTEST_SKIP() << "no X display or no XTest extension library";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = update_temp_dir(std::string("release_") + info->test_suite_name() + "_" + info->name());
    app = dir / "app";
    exe = app / b.exe_name();
    fs::create_directories(app);
    fs::copy_file(b.old_exe, exe);
    fs::copy(b.roms, app / "roms");
    ASSERT_TRUE(make_certificate(dir / "trusted.pem", "corvane release test", trusted));
    server = std::make_unique<tls_test_server>(trusted);
    ASSERT_TRUE(server->listening());
    make_release();
  }
  void TearDown() override {
    // The folder's name is in every command line started from it, as a Linux or a Windows path.
    if (!dir.empty())
      for (pid_t pid : processes_mentioning(dir.filename().string())) kill(pid, SIGKILL);
    if (launcher > 0) waitpid(launcher, nullptr, 0);
    server.reset();
    free_certificate(trusted);
  }

  // The next release: the build's game at the next version, packed by the release script, and
  // beside it the other system's download (an archive holding that system's executable name),
  // both in the release document; and the same release holding the other download alone.
  void make_release() {
    const fs::path bin = dir / "next" / "bin";
    fs::create_directories(bin);
    fs::copy_file(b.next_exe, bin / b.exe_name());
    fs::copy(b.roms, bin / "roms");
    const fs::path dist = dir / "dist";
    ASSERT_EQ(run({RELEASE_SCRIPT, "--pack", b.system(), b.next_version, bin.string(), dist.string()},
                  dir / "pack.txt", {std::string("CORVANE_RELEASE_PACK=") + PACK_TOOL}),
              0)
        << read_whole_file(dir / "pack.txt");
    own_zip = b.zip(false);
    other_zip = b.zip(true);
    const fs::path other_stage = dir / "other" / fs::path(other_zip).stem();
    fs::create_directories(other_stage);
    write_whole_file(other_stage / (b.windows ? "VantorrCorvaneArcadeRE" : "VantorrCorvaneArcadeRE.exe"),
                     executable_bytes(200000, 3));
    ASSERT_EQ(run({PACK_TOOL, (dist / other_zip).string(), other_stage.string()}, dir / "pack-other.txt"), 0)
        << read_whole_file(dir / "pack-other.txt");
    ASSERT_EQ(run({RELEASE_SCRIPT, "--document", b.next_version, address("/dl"), dist.string()}, dir / "doc.txt"),
              0)
        << read_whole_file(dir / "doc.txt");
    document = read_whole_file(dist / "release.json");
    const fs::path other_dist = dir / "dist-other";
    fs::create_directories(other_dist);
    fs::copy_file(dist / other_zip, other_dist / other_zip);
    ASSERT_EQ(run({RELEASE_SCRIPT, "--document", b.next_version, address("/dl"), other_dist.string()},
                  dir / "doc-other.txt"),
              0)
        << read_whole_file(dir / "doc-other.txt");
    other_only_document = read_whole_file(other_dist / "release.json");
    for (const std::string& zip : {own_zip, other_zip})
      server->answer("/dl/" + zip, {200, read_whole_file(dist / zip), "", false});
  }

  void write_settings() {
    std::ofstream(app / "selection.ini") << "[main]\nfullscreen=0\nmusic=0\n[web]\nrelease_url="
                                         << address("/release") << "\nca_file=" << trusted.cert_file.string()
                                         << "\n";
  }
  std::string log() const { return read_whole_file(app / "selection.log"); }
  // The server's address for path. Windows programs under Wine reach it by name: WinHTTP's TLS
  // there fails on an address given as a number.
  std::string address(const std::string& path) const {
    return b.windows ? "https://localhost:" + std::to_string(server->port()) + path : server->url(path);
  }
  std::string version_of_exe() {
    std::vector<std::string> args = b.command(exe);
    args.push_back("--version");
    const int code = run(args, dir / "version.txt", {}, true);
    if (code != 0) return "exit " + std::to_string(code);
    std::string said = read_whole_file(dir / "version.txt");
    std::erase(said, '\r');  // Windows programs end their lines with CR LF
    return said;
  }
  unsigned long launcher_window() {
    return b.windows ? keyboard->window_named("Vantorr Corvane Arcade RE") : keyboard->window_of(launcher);
  }

  // Starts the launcher (in its folder), waits for its menu and its background check, then
  // presses UPDATE (right, down, Enter from the first game).
  void start_and_press_update() {
    write_settings();
    const std::vector<std::string> args = b.command(exe);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const fs::path here = fs::current_path();
    fs::current_path(app);
    const int made = posix_spawn(&launcher, argv[0], nullptr, nullptr, argv.data(), environ);
    fs::current_path(here);
    ASSERT_EQ(made, 0);
    const std::string checked = "update check: ok (latest " + b.next_version + ", this " + b.this_version + ")";
    ASSERT_TRUE(wait_for([&] { return contains(log(), "update check: "); }, 240s)) << log();
    ASSERT_TRUE(wait_for([&] { return contains(log(), "menu shown"); }, 30s)) << log();
    ASSERT_TRUE(contains(log(), checked)) << log();
    unsigned long w = 0;
    ASSERT_TRUE(wait_for([&] { return (w = launcher_window()) != 0; }, 20s)) << "no launcher window";
    keyboard->type(w, {"Right", "Down", "Return"});
  }

  // The update installs the next version, whose launcher starts in the old one's place.
  void updates_and_restarts() {
    server->answer("/release", {200, document, "", false});
    ASSERT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + b.this_version + "\n");
    start_and_press_update();

    // The old launcher installs the new executable, starts it and ends.
    int status = -1;
    ASSERT_TRUE(wait_for([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, 180s)) << log();
    launcher = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The new one says its version, deletes the old executable at its start and finds itself up
    // to date.
    const std::string up_to_date = "update check: ok (latest " + b.next_version + ", this " + b.next_version + ")";
    ASSERT_TRUE(wait_for([&] { return contains(log(), "launcher " + b.next_version + ": ") &&
                                      contains(log(), "menu shown") && contains(log(), up_to_date); },
                         180s))
        << log();
    EXPECT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + b.next_version + "\n");
    for (const char* left : {".old", ".new", ".check", ".check.exe"})
      EXPECT_FALSE(fs::exists(exe.string() + left)) << left;
    bool downloaded = false;
    for (const std::string& r : server->requests()) {
      EXPECT_FALSE(contains(r, other_zip)) << "the other system's download was fetched: " << r;
      downloaded = downloaded || r.rfind("GET /dl/" + own_zip + " ", 0) == 0;
    }
    EXPECT_TRUE(downloaded);

    // Esc ends the new launcher.
    unsigned long w = 0;
    ASSERT_TRUE(wait_for([&] { return (w = keyboard->window_named("Vantorr Corvane Arcade RE")) != 0; }, 20s));
    keyboard->type(w, {"Escape"});
    EXPECT_TRUE(wait_for([&] { return contains(log(), "launcher closing"); }, 30s)) << log();
  }

  // A release with only the other system's download: nothing is fetched or changed.
  void refuses_the_other_systems_release() {
    ASSERT_FALSE(contains(other_only_document, own_zip)) << other_only_document;
    ASSERT_TRUE(contains(other_only_document, other_zip)) << other_only_document;
    server->answer("/release", {200, other_only_document, "", false});
    start_and_press_update();
    // The background check already said so; the button's own attempt ends before any download.
    ASSERT_TRUE(wait_for([&] { return contains(log(), "the release has no ZIP asset"); }, 60s)) << log();
    EXPECT_TRUE(contains(log(), "none of the release's 1 ZIP assets is for " + b.system())) << log();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(process_alive(launcher));
    EXPECT_FALSE(contains(log(), "updated to")) << log();
    for (const char* left : {".old", ".new", ".check", ".check.exe"})
      EXPECT_FALSE(fs::exists(exe.string() + left)) << left;
    for (const std::string& r : server->requests()) EXPECT_EQ(r.rfind("GET /release ", 0), 0u) << r;
    unsigned long w = launcher_window();
    ASSERT_NE(w, 0u);
    keyboard->type(w, {"Escape"});
    int status = -1;
    EXPECT_TRUE(wait_for([&] { return waitpid(launcher, &status, WNOHANG) == launcher; }, 30s));
    launcher = -1;
    EXPECT_EQ(version_of_exe(), "VantorrCorvaneArcadeRE " + b.this_version + "\n");
  }

  build_under_test b;
  std::unique_ptr<x_keyboard> keyboard;
  fs::path dir, app, exe;
  test_certificate trusted;
  std::unique_ptr<tls_test_server> server;
  std::string document, other_only_document, own_zip, other_zip;
  pid_t launcher = -1;
};

class ReleaseUpdateWine : public ReleaseUpdate {
 protected:
  build_under_test build() const override { return windows_build(); }
};

TEST_F(ReleaseUpdate, TheLauncherUpdatesItselfAndRestartsAsTheNextVersion) { updates_and_restarts(); }
TEST_F(ReleaseUpdate, AReleaseForAnotherSystemIsRefused) { refuses_the_other_systems_release(); }
TEST_F(ReleaseUpdateWine, TheLauncherUpdatesItselfAndRestartsAsTheNextVersion) { updates_and_restarts(); }
TEST_F(ReleaseUpdateWine, AReleaseForAnotherSystemIsRefused) { refuses_the_other_systems_release(); }

}  // namespace
