// The launcher on Windows, driven in-process under Wine with a display: start-up in a fresh folder
// (logo dumps present, so no child records them), one frame read back where the logos are, what
// the window's messages mean to the menu, and a game run that hides the window until the child
// has ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "launcher/menu/launcher_window.h"
#include "launcher/menu/selector_main.h"
#include "menu_frame.h"
#include "platform/plat_state.h"
#include "render/gl_api.h"
#include "render/vector_draw.h"
#include "support/file_text.h"

namespace fs = std::filesystem;

namespace {

// A key going down as a raw input record says it; e0 marks the grey keys (arrows, ...).
void key_down_record(int vkey, int scan_code, bool e0 = false) {
  RAWINPUT r{};
  r.header.dwType = RIM_TYPEKEYBOARD;
  r.data.keyboard.VKey = static_cast<USHORT>(vkey);
  r.data.keyboard.MakeCode = static_cast<USHORT>(scan_code);
  r.data.keyboard.Flags = static_cast<USHORT>(RI_KEY_MAKE | (e0 ? RI_KEY_E0 : 0));
  RawInput_HandleRecord(program_window_keys(), r);
}

// A logo dump: horizontal strokes filling a 200 x 100 box in the given dump colour.
void write_logo(const fs::path& p, const char* colour) {
  std::ofstream f(p);
  for (int y = 0; y <= 100; y += 2) f << "0.00 " << y << ".00 200.00 " << y << ".00 " << colour << " 255\n";
}

struct LauncherWin32 : ::testing::Test {
  fs::path dir;
  launcher_state L;
  bool started = false;

  void SetUp() override {
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : fs::temp_directory_path().string()) / "selector_win32" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "logos");
    // The stand-in child is the "executable": the games start from it.
    fs::copy_file(SELECTOR_CHILD_HELPER, dir / "VantorrCorvaneArcadeRE.exe");
    set_exe_path((dir / "VantorrCorvaneArcadeRE.exe").generic_string().c_str());  // the shell splits at /
    _putenv_s("CHILD_REPORT", (dir / "report.txt").string().c_str());
    write_ini("");
    write_logo(dir / "logos" / "game1.vec", "FF0000");
    write_logo(dir / "logos" / "game2.vec", "FFFF00");
  }
  void TearDown() override {
    if (started) launcher_end(L);
    _putenv_s("CHILD_REPORT", "");
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir, ignored);
  }
  // A window, no music, no network; more keys of [main] added.
  void write_ini(const std::string& main_keys) {
    std::ofstream(dir / "selection.ini") << "[main]\nfullscreen=0\nmusic=0\n"
                                         << main_keys << "[web]\nrelease_url=https://127.0.0.1:9/none\n";
  }
  std::string log() { return support::read_file(dir / "selection.log"); }
  void start() {
    ASSERT_EQ(launcher_start(L), 0) << log();
    started = true;
    for (int i = 0; i < 10; ++i) {
      launcher_pump(L);
      Sleep(10);
    }
  }
  HWND window() const { return plat_window(); }
  // Sends a message to the window procedure; the next pump hands on what it means.
  void send(UINT message, WPARAM wp, LPARAM lp) { SendMessageA(window(), message, wp, lp); }
};

TEST_F(LauncherWin32, StartsInAFreshFolderWithoutChildRunsAndEndsClean) {
  start();
  EXPECT_FALSE(fs::exists(dir / "report.txt")) << "a child ran at start-up";
  EXPECT_EQ(L.games[0].stroke_count, 51);
  EXPECT_EQ(L.games[1].stroke_count, 51);
  ASSERT_NE(window(), nullptr);
  char title[64] = {};
  GetWindowTextA(window(), title, sizeof title);
  EXPECT_STREQ(title, launcher_title);
  EXPECT_TRUE(IsWindowVisible(window()));
  EXPECT_FALSE(plat_is_fullscreen());
  EXPECT_TRUE(g_plat.win.hide_cursor);
  const std::string ini = support::read_file(dir / "selection.ini");
  for (const char* key : {"title=CORVANE - 1983", "logo_picture=580", "title=DREVANTH - 1985", "ignore=ROCCAT"})
    EXPECT_NE(ini.find(key), std::string::npos) << key << " missing from\n" << ini;
  EXPECT_NE(log().find("menu shown"), std::string::npos) << log();
  EXPECT_TRUE(launcher_frame(L));

  const HWND was = window();
  launcher_end(L);
  started = false;
  EXPECT_FALSE(IsWindow(was));
  EXPECT_EQ(plat_window(), nullptr);
  EXPECT_FALSE(g_plat.win.video);
  EXPECT_NE(log().find("launcher closing"), std::string::npos) << log();
  // A second launcher in the same process starts again from the class up.
  start();
  EXPECT_TRUE(launcher_frame(L));
}

TEST_F(LauncherWin32, FrameShowsTheLogosInTheirColours) {
  start();
  EXPECT_TRUE(launcher_frame(L));
  launcher_resized(L, program_window_width(), program_window_height());
  draw_menu(L.scene, 0, 0, 0);
  const menu_frame f = read_menu_frame();
  // The selected first card's logo is blue, the second card's cyan, each at its card only.
  EXPECT_GT(f.count(-255, 15, 60, logo_blue), 200);
  EXPECT_EQ(f.count(-255, 15, 60, logo_cyan), 0);
  EXPECT_GT(f.count(255, 15, 60, logo_cyan), 200);
  EXPECT_EQ(f.count(255, 15, 60, logo_blue), 0);
  EXPECT_EQ(f.count(0, 15, 10, logo_blue) + f.count(0, 15, 10, logo_cyan), 0);
}

TEST_F(LauncherWin32, WindowMessagesSizeReleaseKeysAndClose) {
  start();
  EXPECT_TRUE(launcher_frame(L));
  // A new client size reaches the line metrics with the letter-boxed width.
  struct row {
    int w, h;
    double letterboxed;
  } rows[] = {{800, 600, 800}, {1000, 300, 300 * 1280 / 720.0}};
  for (const row& r : rows) {
    RECT outer{0, 0, r.w, r.h};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(window(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(window(), GWL_EXSTYLE)));
    SetWindowPos(window(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(launcher_frame(L));
    EXPECT_EQ(program_window_width(), r.w);
    EXPECT_EQ(program_window_height(), r.h);
    EXPECT_FLOAT_EQ(beam_smoothing(), static_cast<float>(1066.6666 / r.letterboxed)) << r.w << "x" << r.h;
    EXPECT_FLOAT_EQ(beam_line_width(), static_cast<float>(1066.6666 / 1280 + 1066.6666 / r.letterboxed));
  }

  // A held key is let go when the window loses the focus.
  key_down_record(VK_RIGHT, 0x4D, true);
  ASSERT_TRUE(key_down(program_window_keys(), vk::right));
  send(WM_ACTIVATE, WA_INACTIVE, 0);
  launcher_pump(L);
  EXPECT_FALSE(key_down(program_window_keys(), vk::right));
  EXPECT_FALSE(L.quit);

  // Alt+Enter switches to full screen and back; that Enter selects nothing.
  PostMessageA(window(), WM_SYSKEYDOWN, VK_RETURN, 1 | (1 << 29));
  key_down_record(VK_RETURN, 0x1C);
  EXPECT_TRUE(launcher_frame(L));
  EXPECT_TRUE(plat_is_fullscreen());
  EXPECT_FALSE(key_down(program_window_keys(), vk::enter));
  PostMessageA(window(), WM_SYSKEYDOWN, VK_RETURN, 1 | (1 << 29));
  EXPECT_TRUE(launcher_frame(L));
  EXPECT_FALSE(plat_is_fullscreen());
  EXPECT_FALSE(fs::exists(dir / "report.txt"));

  // The window's close ends the loop; the window stays until the end.
  PostMessageA(window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(launcher_frame(L));
  EXPECT_TRUE(L.quit);
  EXPECT_TRUE(IsWindow(window()));
}

TEST_F(LauncherWin32, GameRunHidesTheWindowUntilTheChildEnds) {
  write_ini("last=1\n");
  start();
  EXPECT_EQ(L.selection, 1);
  EXPECT_TRUE(launcher_frame(L));
  // Another thread watches the window while the menu waits for the child.
  std::atomic<bool> watching{true}, seen_hidden{false};
  const HWND w = window();
  std::thread watcher([&] {
    while (watching) {
      if (!IsWindowVisible(w)) seen_hidden = true;
      Sleep(1);
    }
  });
  key_down_record(VK_SPACE, 0x39);
  EXPECT_TRUE(launcher_frame(L));
  watching = false;
  watcher.join();
  EXPECT_TRUE(seen_hidden);
  EXPECT_TRUE(IsWindowVisible(w));
  // The child has ended and saw the game's arguments.
  std::string report = support::read_file(dir / "report.txt");
  std::erase(report, '\r');  // written in text mode
  EXPECT_NE(report.find("arg --game\narg drv\n"), std::string::npos) << report;
  EXPECT_NE(support::read_file(dir / "selection.ini").find("last=1"), std::string::npos);
  EXPECT_NE(log().find("playing DREVANTH - 1985"), std::string::npos) << log();
  // Keys held into the run are let go, and the menu draws on.
  EXPECT_FALSE(key_down(program_window_keys(), vk::space));
  EXPECT_FALSE(L.have_previous);
  EXPECT_TRUE(launcher_frame(L));
}

}  // namespace
