// The launcher driven in-process under a display: start-up settings, the menu loop's edges, game
// starts through a stand-in executable that records its arguments, the page button, window
// metrics and one frame read back from the screen.
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "launcher/menu/launcher_window.h"
#include "launcher/menu/page_open.h"
#include "launcher/menu/selector_main.h"
#include "menu_frame.h"
#include "platform/plat_state.h"
#include "render/vector_draw.h"
#include "support/file_text.h"
#include "tls_test_server.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::filesystem::path& p) { return support::read_file(p); }

std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Only queues the event. The launcher's key table changes when the queue is next pumped, by
// launcher_pump() or frame(), so a press and its release need a frame between them to be seen as
// two states. The repeat flag imitates the keyboard's auto-repeat of a held key.
void push_key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

// A logo dump: horizontal strokes filling a 200 x 100 box in the given dump colour.
void write_logo(const fs::path& p, const char* colour) {
  std::ofstream f(p);
  // Steps of 2 from 0 to 100 inclusive give 51 strokes, the stroke_count the tests expect after
  // loading.
  for (int y = 0; y <= 100; y += 2) f << "0.00 " << y << ".00 200.00 " << y << ".00 " << colour << " 255\n";
}

// Settings that keep a test quiet: a window, no music, no network; main and web keys added.
std::string quiet_ini(const std::string& main_keys = "", const std::string& web_keys = "") {
  // The main keys land under [main] because they go in before the [web] header, so each key passed
  // in must end with its own newline. The text ends inside [web]; a caller that appends other
  // settings has to open a new section first, as the long-settings test does with [joystick].
  return "[main]\nfullscreen=0\nmusic=0\n" + main_keys + "[web]\nrelease_url=https://127.0.0.1:9/none\n" + web_keys;
}

// Runs the launcher inside the test process against a private folder. A test first writes
// selection.ini and, if wanted, the logos, then calls start(), and from there alternates
// push_key() with frame(). Children started by the launcher are copies of the recorder, which
// leave their arguments in argv.txt and their working folder in cwd.txt.
struct Launcher : ::testing::Test {
  fs::path dir;
  launcher_state L;
  // Set only after launcher_start() has succeeded, so that TearDown() does not end a launcher that
  // never came up.
  bool started = false;

  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    const char* base = std::getenv("CORVANE_TEST_TMP");
    // Test name and process id together keep tests that run in parallel out of each other's
    // folders.
    dir =
        fs::path(base ? base : "/tmp") / "selector" /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "logos");
    // The recorder takes the game executable's name, and set_exe_path() makes the launcher treat
    // this folder as its own. Both must be in place before start(), or settings, logos and child
    // runs would not stay in the test's folder.
    fs::copy_file(SELECTOR_ARGV_RECORDER, dir / "VantorrCorvaneArcadeRE");
    set_exe_path((dir / "VantorrCorvaneArcadeRE").c_str());
  }
  void TearDown() override {
    // The launcher is ended while the video subsystem is still up, since its window belongs to it.
    if (started) launcher_end(L);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::error_code ignored;
    // A failed test keeps its folder, so the log and settings can be read afterwards. The error
    // code keeps a failing removal from throwing out of the clean-up.
    if (!HasFailure()) fs::remove_all(dir, ignored);
  }
  void write_ini(const std::string& text) { std::ofstream(dir / "selection.ini") << text; }
  // With both logos present the launcher has nothing to record at start-up. Together with music=0
  // this leaves runs() empty, so every later entry comes from what the test itself pressed.
  void with_logos() {
    write_logo(dir / "logos" / "game1.vec", "FF0000");
    write_logo(dir / "logos" / "game2.vec", "FFFF00");
  }
  // Tests share one X display and run in parallel: another test's window takes the keyboard focus
  // at any time, and a focus loss releases every key. The launcher's focus handling is checked by
  // handing it the event directly.
  static int drop_focus_loss(void*, SDL_Event* e) {
    // A filter result of 0 drops the event, 1 lets it into the queue. Pushed events pass through
    // here too, so a focus loss cannot be tested with SDL_PushEvent().
    return e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ? 0 : 1;
  }
  // Starts the launcher and lets the window settle before the first frame.
  void start() {
    // Installed before the launcher starts, so that focus losses of its new window are already
    // dropped.
    SDL_SetEventFilter(drop_focus_loss, nullptr);
    // A failed ASSERT returns from start() only; the log is printed because it tells why the
    // start-up gave up.
    ASSERT_EQ(launcher_start(L), 0) << slurp(dir / "selection.log");
    started = true;
    // About 100 ms of pumping without drawing a menu frame. The first frame() of a test is
    // therefore still the menu's first, the one that only takes note of which keys are held.
    for (int i = 0; i < 10; ++i) {
      launcher_pump(L);
      SDL_Delay(10);
    }
  }
  // True while the menu goes on, false once Esc, a quit event or a closed window has ended it.
  bool frame() { return launcher_frame(L); }
  // One line for each child run in order of starting, its arguments joined by '|' and without the
  // program name.
  std::vector<std::string> runs() { return lines_of(dir / "argv.txt"); }
  std::string log() { return slurp(dir / "selection.log"); }
};

TEST_F(Launcher, FreshFolderWritesEveryKeyButLast) {
  // Only the release address is set beforehand, so the background check stays off the network.
  write_ini("[web]\nrelease_url=https://127.0.0.1:9/none\n");
  start();
  EXPECT_EQ(L.selection, 0);
  const std::string ini = slurp(dir / "selection.ini");
  for (const char* key :
       {"[main]", "fullscreen=1", "music=1", "[game1]", "title=CORVANE - 1983", "logo_picture=580", "[game2]",
        "title=DREVANTH - 1985", "logo_picture=590", "[joystick]", "ignore=ROCCAT", "deadzone=19", "[vector]",
        "gain=0", "corner_strength=1", "fire_point_size=10", "[web]",
        "page_url=https://github.com/vantorr/corvane-arcade-re", "release_url=https://127.0.0.1:9/none", "ca_file="})
    EXPECT_NE(ini.find(key), std::string::npos) << key << " missing from\n" << ini;
  // The last key is absent until a game has been started from the menu.
  EXPECT_EQ(ini.find("last="), std::string::npos) << ini;
  EXPECT_TRUE(fs::is_directory(dir / "logos"));
  EXPECT_TRUE(plat_is_fullscreen());
  // Both logos are recorded by hidden child runs of the executable, the first game first; any
  // other child run of the start-up (the theme) is hidden too.
  const std::string prefix = "--turbo|--hidden|--no-nvram|--shot|";
  const std::vector<std::string> started_runs = runs();
  // At least two and not exactly two: music=1 lets the start-up add a run for the theme after the
  // logos.
  ASSERT_GE(started_runs.size(), 2u);
  EXPECT_EQ(started_runs[0], "--game|corvane|" + prefix + "p580|" + (dir / "logos/game1.vec").string());
  EXPECT_EQ(started_runs[1], "--game|drv|" + prefix + "p590|" + (dir / "logos/game2.vec").string());
  for (const std::string& run : started_runs) EXPECT_NE(run.find("|--hidden|"), std::string::npos) << run;
  // The recorder writes no .vec file, so the launcher has to report the missing logo and still
  // come up.
  EXPECT_NE(log().find("no logo for CORVANE - 1983"), std::string::npos) << log();
}

TEST_F(Launcher, LongSettingsAreCutAndStaleOldFileGoes) {
  const std::string long_ignore(300, 'x');
  const std::string long_title(80, 'T');
  // The appended sections follow [web], and the over-long values exceed what the launcher keeps:
  // 80 characters of title become 63, and 300 of ignore become 254 or 255.
  write_ini(quiet_ini() + "[joystick]\nignore=" + long_ignore + "\n[game2]\ntitle=" + long_title +
            "\nlogo_picture=12\n");
  std::ofstream(dir / "VantorrCorvaneArcadeRE.old") << "previous";
  start();
  EXPECT_FALSE(fs::exists(dir / "VantorrCorvaneArcadeRE.old"));
  EXPECT_EQ(std::string(L.games[1].title), long_title.substr(0, 63));
  EXPECT_EQ(L.games[1].logo_picture, 12);
  EXPECT_EQ(L.games[1].vec_path, (dir / "logos" / "game2.vec").string());
  EXPECT_EQ(std::string(L.games[1].game_name), "drv");
  EXPECT_LE(std::string(L.settings.joystick_ignore).size(), 255u);
  EXPECT_GE(std::string(L.settings.joystick_ignore).size(), 254u);
  const std::string ini = slurp(dir / "selection.ini");
  // The newline in the searched text matters: an uncut title of 80 T's would also contain the
  // first 63, but not with the line end right after them.
  EXPECT_NE(ini.find("title=" + long_title.substr(0, 63) + "\n"), std::string::npos) << ini;
}

TEST_F(Launcher, LastOneOpensWithTheSecondGameAndStartsIt) {
  // 7 names no game; the launcher must still open on the second one, index 1, and write last=1
  // once it is played.
  write_ini(quiet_ini("last=7\n"));
  with_logos();
  start();
  EXPECT_EQ(L.selection, 1);
  EXPECT_EQ(L.games[0].stroke_count, 51);
  // This frame only records the keys as they are. Without it the Space below would count as
  // already held and start nothing.
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_SPACE, true);
  EXPECT_TRUE(frame());
  // A played game gets no --hidden or --shot. Exact equality also shows that no logo was recorded
  // at start-up.
  ASSERT_EQ(runs(), std::vector<std::string>{"--game|drv"});
  EXPECT_NE(slurp(dir / "selection.ini").find("last=1"), std::string::npos);
  // The input number differs by key: Space is logged as 2 here, Return as 1 in the next test.
  EXPECT_NE(log().find("playing DREVANTH - 1985 (input 2)"), std::string::npos) << log();
  EXPECT_EQ(fs::path(lines_of(dir / "cwd.txt").at(0)), dir);
}

TEST_F(Launcher, StartingTheFirstGameWritesLastZero) {
  write_ini(quiet_ini("last=1\n"));
  with_logos();
  start();
  EXPECT_EQ(L.selection, 1);
  EXPECT_TRUE(frame());
  // Left stays down while Return is pressed. As a held key it causes no further step, so Return
  // acts on the first game.
  push_key(SDL_SCANCODE_LEFT, true);
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 0);
  push_key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(frame());
  ASSERT_EQ(runs(), std::vector<std::string>{"--game|corvane"});
  EXPECT_NE(slurp(dir / "selection.ini").find("last=0"), std::string::npos);
  EXPECT_NE(log().find("playing CORVANE - 1983 (input 1)"), std::string::npos) << log();
  // The menu is back, shown and drawing.
  EXPECT_TRUE(SDL_GetWindowFlags(plat_window()) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(frame());
}

TEST_F(Launcher, EdgesMoveTheSelection) {
  write_ini(quiet_ini());
  with_logos();
  start();
  EXPECT_TRUE(frame());
  // The menu is a grid of two columns: 0 and 1 are the games, 2 the page button, 3 the update
  // button. Right adds 1 and Down adds 2, so the path runs 0, 1, 3, 2, 3, 1, 0.
  struct step {
    SDL_Scancode key;
    int selection;
  } steps[] = {{SDL_SCANCODE_RIGHT, 1}, {SDL_SCANCODE_DOWN, 3}, {SDL_SCANCODE_LEFT, 2},
               {SDL_SCANCODE_RIGHT, 3}, {SDL_SCANCODE_UP, 1},   {SDL_SCANCODE_LEFT, 0}};
  for (const step& s : steps) {
    push_key(s.key, true);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());  // held: no second step
    EXPECT_EQ(L.selection, s.selection) << SDL_GetScancodeName(s.key);
    // The release needs a frame of its own, otherwise the key would still count as held at its
    // next press.
    push_key(s.key, false);
    EXPECT_TRUE(frame());
  }
  // Up and down together from the bottom row: up wins.
  push_key(SDL_SCANCODE_DOWN, true);
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_DOWN, false);
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 2);
  // Both presses arrive in the same frame. From 2, Up leads to 0, while Down would have left the
  // selection in the bottom row.
  push_key(SDL_SCANCODE_UP, true);
  push_key(SDL_SCANCODE_DOWN, true);
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 0);
  EXPECT_TRUE(runs().empty());
}

TEST_F(Launcher, NoEdgesOnTheFirstFrameNorAfterComingBack) {
  write_ini(quiet_ini());
  with_logos();
  start();
  // Pressed before the first frame, so both keys are part of the state it starts from and neither
  // counts as a new press.
  push_key(SDL_SCANCODE_RETURN, true);
  push_key(SDL_SCANCODE_RIGHT, true);
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(L.selection, 0);
  push_key(SDL_SCANCODE_RIGHT, false);
  push_key(SDL_SCANCODE_RETURN, false);
  EXPECT_TRUE(frame());
  // Now the release has been seen, so this press is an edge and starts the game.
  push_key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(frame());
  ASSERT_EQ(runs().size(), 1u);
  // Enter is still held when the menu comes back: its repeats select nothing.
  for (int i = 0; i < 3; ++i) {
    push_key(SDL_SCANCODE_RETURN, true, true);
    EXPECT_TRUE(frame());
  }
  EXPECT_EQ(runs().size(), 1u);
  // A fresh press starts the game again.
  push_key(SDL_SCANCODE_RETURN, false);
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(frame());
  EXPECT_EQ(runs().size(), 2u);
}

TEST_F(Launcher, FocusLossReleasesKeysAndCloseEnds) {
  write_ini(quiet_ini());
  with_logos();
  start();
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_RIGHT, true);
  // Pumping alone puts Right into the key table without letting the menu act on it. The focus loss
  // then clears it before the next frame, which is why the selection stays 0.
  launcher_pump(L);
  EXPECT_TRUE(key_down(program_window_keys(), vk::right));
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(plat_window());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  launcher_window_event(L, handle_window_event(g_plat.win, e));  // as the pump hands it on
  EXPECT_FALSE(key_down(program_window_keys(), vk::right));
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 0);
  // The event keeps its window id and only changes its kind; a close is not filtered, so it can go
  // through the queue.
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(L.quit);
}

TEST_F(Launcher, EscapeAndQuitEndTheLoop) {
  write_ini(quiet_ini());
  with_logos();
  start();
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_FALSE(frame());
  // Brings the ended menu back by hand to try the second way out. Without a previous state the
  // next frame is again a first frame and yields no edges.
  L.quit = false;
  L.have_previous = false;
  push_key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_TRUE(frame());
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(frame());
}

TEST_F(Launcher, UpdateButtonShowsItsOutcomeAndTheMenuGoesOn) {
  write_ini(quiet_ini());
  with_logos();
  start();
  EXPECT_TRUE(frame());
  // Down and Right in one frame are both applied: 0 becomes 3, the update button.
  push_key(SDL_SCANCODE_DOWN, true);
  push_key(SDL_SCANCODE_RIGHT, true);
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 3);
  push_key(SDL_SCANCODE_LCTRL, true);
  EXPECT_TRUE(frame());
  EXPECT_STREQ(L.update->status_text, "CHECKING FOR UPDATES...");
  // The check runs beside the menu, which goes on drawing until the outcome is in.
  int frames = 0;
  // The limit of 2000 frames, each with a 5 ms pause, keeps a stuck worker from hanging the test;
  // the check after the loop tells the two endings apart.
  for (; update_worker_running(L.updating) && frames < 2000; ++frames) {
    ASSERT_TRUE(frame());
    SDL_Delay(5);
  }
  EXPECT_FALSE(update_worker_running(L.updating));
  EXPECT_STREQ(L.update->status_text, "UPDATE CHECK FAILED");
  EXPECT_TRUE(frame());
  EXPECT_STREQ(L.update->status_text, "UPDATE CHECK FAILED");
  EXPECT_TRUE(runs().empty());
}

TEST_F(Launcher, AnUpdateWaitingOnASilentServerKeepsTheMenuGoingAndEscCancelsIt) {
  using clock_type = std::chrono::steady_clock;
  const auto ms_since = [](clock_type::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count();
  };
  test_certificate certificate;
  // The settings below name server.pem as ca_file, so the launcher can verify a server that no
  // public authority vouches for.
  ASSERT_TRUE(make_certificate(dir / "server.pem", "corvane test", certificate));
  {
    // The inner block destroys the server before free_certificate() releases the certificate it
    // was built with.
    tls_test_server server(certificate);
    ASSERT_TRUE(server.listening());
    server.answer("/release", {404, "none", "", false});
    // A page address the launcher refuses: a page button that answers only logs the refusal.
    write_ini("[main]\nfullscreen=0\nmusic=0\n[web]\npage_url=http://127.0.0.1:9/page\nrelease_url=" +
              server.url("/release") + "\nca_file=" + (dir / "server.pem").string() + "\n");
    with_logos();
    start();
    // The background check of the start-up asks first; from then on the server stays silent.
    for (int i = 0; i < 500 && log().find("update check: no answer") == std::string::npos; ++i) SDL_Delay(10);
    ASSERT_NE(log().find("update check: no answer"), std::string::npos) << log();
    // Switched only after the background check has had its 404. Earlier, that check could have met
    // the silent answer instead of the update under test.
    server.answer("/release", {200, "", "", true});

    EXPECT_TRUE(frame());
    push_key(SDL_SCANCODE_DOWN, true);
    push_key(SDL_SCANCODE_RIGHT, true);
    EXPECT_TRUE(frame());
    ASSERT_EQ(L.selection, 3);
    push_key(SDL_SCANCODE_RETURN, true);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(update_worker_running(L.updating));
    // The menu keeps drawing and reading input while the update waits.
    int frames = 0;
    for (const auto begun = clock_type::now(); ms_since(begun) < 500; ++frames) ASSERT_TRUE(frame());
    // Ten frames in 500 ms is a low bar for drawing, but a menu blocked by the waiting update
    // would miss it.
    EXPECT_GE(frames, 10);
    EXPECT_TRUE(update_worker_running(L.updating));
    EXPECT_STREQ(L.update->status_text, "CHECKING FOR UPDATES...");
    // Right is still held from before; only the new press of Left counts, and it moves from 3 to
    // 2.
    push_key(SDL_SCANCODE_LEFT, true);
    EXPECT_TRUE(frame());
    EXPECT_EQ(L.selection, 2);
    // Return has been down since it started the update, so it must be released and seen before it
    // can press the page button.
    push_key(SDL_SCANCODE_RETURN, false);
    EXPECT_TRUE(frame());
    push_key(SDL_SCANCODE_RETURN, true);
    EXPECT_TRUE(frame());
    EXPECT_EQ(log().find("project page address"), std::string::npos) << "nothing starts while the update runs";

    // Esc ends the update, not the launcher; the status line says so within a second.
    push_key(SDL_SCANCODE_ESCAPE, true);
    // Time runs from the key press. The loop below allows 3000 ms so that a slow cancel fails the
    // 1000 ms check and does not hang.
    const auto cancelled = clock_type::now();
    EXPECT_TRUE(frame());
    EXPECT_FALSE(L.quit);
    EXPECT_STREQ(L.update->status_text, "UPDATE CANCELLED");
    while (update_worker_running(L.updating) && ms_since(cancelled) < 3000) ASSERT_TRUE(frame());
    EXPECT_LT(ms_since(cancelled), 1000);
    EXPECT_FALSE(update_worker_running(L.updating));
    EXPECT_STREQ(L.update->status_text, "UPDATE CANCELLED");
    const std::string text = log();
    EXPECT_NE(text.find("update cancelled"), std::string::npos) << text;
    // First and last position being equal means the message was logged exactly once.
    EXPECT_EQ(text.find("update cancelled"), text.rfind("update cancelled")) << text;
    // The executable is byte for byte the recorder that SetUp() copied, and neither a download nor
    // a set-aside copy remains beside it.
    EXPECT_EQ(slurp(dir / "VantorrCorvaneArcadeRE"), slurp(SELECTOR_ARGV_RECORDER));
    EXPECT_FALSE(fs::exists(dir / "VantorrCorvaneArcadeRE.new"));
    EXPECT_FALSE(fs::exists(dir / "VantorrCorvaneArcadeRE.old"));

    // A second Esc quits as usual.
    push_key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_TRUE(frame());
    push_key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(L.quit);
    EXPECT_TRUE(runs().empty());
  }
  free_certificate(certificate);
}

TEST_F(Launcher, PageButtonRefusesOtherAddresses) {
  // The refused forms are plain http, a space in the host, no host at all, two other schemes and a
  // control character in the path.
  for (const char* url : {"http://example.org", "https://exa mple.org", "https://", "file:///etc/passwd",
                          "https://example.org/\tx", "ftp://example.org"})
    EXPECT_FALSE(page_url_acceptable(url)) << url;
  EXPECT_TRUE(page_url_acceptable("https://github.com/vantorr/corvane-arcade-re?tab=readme"));

  write_ini(quiet_ini("", "page_url=http://example.org\n"));
  with_logos();
  start();
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_DOWN, true);
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(frame());
  // A refused address opens nothing, so the menu must not go into its waiting state.
  EXPECT_FALSE(L.waiting);
  EXPECT_NE(log().find("[ERROR]"), std::string::npos) << log();
  EXPECT_NE(log().find("http://example.org"), std::string::npos) << log();
}

TEST_F(Launcher, PageButtonOpensTheAddressWithXdgOpen) {
  // A stand-in opener first on PATH records its arguments.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  {
    std::ofstream script(bin / "xdg-open");
    // Writes one line for each argument, so an address split into several would show up as several
    // lines. The enclosing block closes the script before it is run.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir / "opened.txt").string()
           << "'; done\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // The old PATH is kept behind the folder, so other programs are still found.
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  setenv("PATH", path.c_str(), 1);

  // The semicolon would end a command in a shell; finding the address whole shows that it reaches
  // the opener as a single argument.
  write_ini(quiet_ini("", "page_url=https://example.org/a;b\n"));
  with_logos();
  start();
  EXPECT_TRUE(frame());
  push_key(SDL_SCANCODE_DOWN, true);
  EXPECT_TRUE(frame());
  EXPECT_EQ(L.selection, 2);
  push_key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(frame());
  EXPECT_TRUE(L.waiting);
  // The opener is a separate process: up to 2 s for its file to appear, then 50 ms more for the
  // line to be written.
  for (int i = 0; i < 200 && !fs::exists(dir / "opened.txt"); ++i) SDL_Delay(10);
  SDL_Delay(50);
  EXPECT_EQ(lines_of(dir / "opened.txt"), std::vector<std::string>{"https://example.org/a;b"});
  EXPECT_NE(log().find("opening the project page https://example.org/a;b"), std::string::npos) << log();
  EXPECT_TRUE(runs().empty());
}

TEST_F(Launcher, ResizeSetsLineWidthAndSmoothing) {
  struct row {
    int w, h;
    double p;
  } rows[] = {{1280, 720, 1280}, {1920, 1080, 1920}, {2560, 1080, 1920}, {1280, 1024, 1280}, {640, 480, 640}};
  // The width used is the smaller of the window's width and 16/9 of its height: 2560x1080 gives
  // 1920, while 1280x1024 stays at 1280. For 1920 the line width is about 0.833 + 0.556 = 1.389.
  for (const row& r : rows) {
    const launcher_metrics m = launcher_line_metrics(r.w, r.h);
    EXPECT_DOUBLE_EQ(m.letterboxed_width, r.p) << r.w << "x" << r.h;
    EXPECT_DOUBLE_EQ(m.units_per_pixel, 1066.6666 / r.p);
    EXPECT_DOUBLE_EQ(m.line_width, 1066.6666 / 1280 + 1066.6666 / r.p);
  }
  write_ini(quiet_ini());
  with_logos();
  start();
  // Called directly with a size the window does not have, which tests the calculation without
  // depending on the display's size.
  launcher_resized(L, 2560, 1080);
  EXPECT_FLOAT_EQ(beam_smoothing(), static_cast<float>(1066.6666 / 1920));
  EXPECT_FLOAT_EQ(beam_line_width(), static_cast<float>(1066.6666 / 1280 + 1066.6666 / 1920));
  // A real resize of the window arrives as an event.
  SDL_SetWindowSize(plat_window(), 800, 600);
  // The display may apply the new size late, so frames are run until the resize event has been
  // pumped. At 800x600 the width is the limit, as 600 * 16/9 is above 800.
  for (int i = 0; i < 50 && program_window_width() != 800; ++i) {
    SDL_Delay(10);
    EXPECT_TRUE(frame());
  }
  ASSERT_EQ(program_window_width(), 800);
  EXPECT_FLOAT_EQ(beam_smoothing(), static_cast<float>(1066.6666 / 800));
}

TEST_F(Launcher, FrameShowsTheLogosInTheirColours) {
  write_ini(quiet_ini());
  with_logos();
  start();
  ASSERT_EQ(L.games[1].stroke_count, 51);
  // No frame() has run here: metrics and drawing are called directly, so the picture read back is
  // exactly one draw_menu() with the first game selected.
  launcher_resized(L, program_window_width(), program_window_height());
  draw_menu(L.scene, 0, 0, 0);
  const menu_frame f = read_menu_frame();
  // The selected first card's logo is blue, the second card's cyan (dimmed), each at its card.
  EXPECT_GT(f.count(-255, 15, 60, logo_blue), 200);
  EXPECT_EQ(f.count(-255, 15, 60, logo_cyan), 0);
  EXPECT_GT(f.count(255, 15, 60, logo_cyan), 200);
  EXPECT_EQ(f.count(255, 15, 60, logo_blue), 0);
  // Between the cards there is no logo.
  EXPECT_EQ(f.count(0, 15, 10, logo_blue) + f.count(0, 15, 10, logo_cyan), 0);
}

TEST(LauncherVirtualJoystick, ButtonSelectsUnlessIgnored) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << SDL_GetError();
  // Hidden and never drawn to; install_joystick() is given it as its window.
  SDL_Window* window = SDL_CreateWindow("joystick test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = 2;
  d.nbuttons = 4;
  d.name = "ROCCAT Test Pad";
  const int index = SDL_JoystickAttachVirtualEx(&d);
  // An SDL build or system without virtual joysticks skips the test, as there is nothing to press.
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* handle = SDL_JoystickOpen(index);
  ASSERT_NE(handle, nullptr);
  joystick_module joy;
  ASSERT_EQ(install_joystick(joy, window), 0);
  raw_input_state raw;
  mouse_accumulator acc;
  SDL_JoystickSetVirtualButton(handle, 1, 1);
  SDL_JoystickSetVirtualAxis(handle, 0, 32767);
  // Button and axis are both active, yet the ignore text matches the device name and the result is
  // empty. The second call changes only that text and gets select and right.
  EXPECT_EQ(launcher_input(raw, joy, acc, "ROCCAT").bits, 0);
  const launcher_bits_result got = launcher_input(raw, joy, acc, "Keyboard");
  EXPECT_EQ(got.bits, input_select | input_right);
  // A joystick button reports a number of its own, here 101 for button 1, apart from the 1 and 2
  // logged for keys.
  EXPECT_EQ(got.identifier, 101);
  // The module lets go of the device before the test closes its own handle and detaches it.
  joystick_shutdown(joy);
  SDL_JoystickClose(handle);
  SDL_JoystickDetachVirtual(index);
  SDL_DestroyWindow(window);
}

}  // namespace
