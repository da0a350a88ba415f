// The Windows game executable started without arguments in a fresh folder (under Wine with a
// display): the launcher records both logos in hidden child runs, writes its settings, shows the
// menu with the logos in their colours and ends when its window is closed; a second start finds
// the logos and starts no child for them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_text.h"
#include "support/process_window.h"

namespace fs = std::filesystem;

namespace {

// Lit pixels of the window's client area as the screen shows it, in the menu's logo colours, on
// every second pixel of every second row. The window is raised above all others first and given
// time to present again: under Wine the screen showed black where it was until then, and a copy
// of the screen into a bitmap stayed black where single pixels read back the picture.
struct logo_pixels {
  int blue = 0, cyan = 0, lit = 0;
};

logo_pixels count_on_screen(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Sleep(300);
  logo_pixels c;
  RECT r{};
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  for (int y = 0; y < r.bottom; y += 2)
    for (int x = 0; x < r.right; x += 2) {
      const COLORREF p = GetPixel(screen, origin.x + x, origin.y + y);
      if (p == CLR_INVALID) continue;
      const int red = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
      if (red + g + b < 120) continue;
      ++c.lit;
      if (b > 150 && red < 80 && g < 80) ++c.blue;
      if (b > 120 && g > 120 && red < 80) ++c.cyan;
    }
  ReleaseDC(nullptr, screen);
  return c;
}

struct LauncherProcessWin32 : ::testing::Test {
  fs::path dir;
  PROCESS_INFORMATION launcher{};

  void SetUp() override {
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : ".") / "launcher_process" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    fs::copy_file(bin / "VantorrCorvaneArcadeRE.exe", dir / "VantorrCorvaneArcadeRE.exe");
    fs::copy(bin / "roms", dir / "roms", fs::copy_options::recursive);
    // The release address is the only key set beforehand: the update check stays off the network.
    std::ofstream(dir / "selection.ini") << "[web]\nrelease_url=https://127.0.0.1:9/none\n";
  }
  void TearDown() override {
    end_process();
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(dir, ignored);
  }
  void end_process() {
    if (!launcher.hProcess) return;
    if (WaitForSingleObject(launcher.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(launcher.hProcess, 99);
    CloseHandle(launcher.hProcess);
    CloseHandle(launcher.hThread);
    launcher = PROCESS_INFORMATION{};
  }
  std::string log() const { return support::read_file(dir / "selection.log"); }

  // Starts the executable without arguments in its folder and waits for the menu's window.
  HWND start_until_menu(DWORD ms) {
    const std::string exe = (dir / "VantorrCorvaneArcadeRE.exe").string();
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    const std::string cwd = dir.string();
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &launcher))
      return nullptr;
    for (DWORD waited = 0; waited < ms; waited += 100) {
      if (log().find("menu shown") != std::string::npos) {
        if (const HWND menu = support::visible_process_window(launcher.dwProcessId, "CorvaneWin")) return menu;
      }
      if (WaitForSingleObject(launcher.hProcess, 100) != WAIT_TIMEOUT) return nullptr;  // ended early
    }
    return nullptr;
  }
  // Closes the window as its close button would; the exit code, or -1 when it did not end.
  int close_and_wait(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(launcher.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(launcher.hProcess, &code);
    end_process();
    return static_cast<int>(code);
  }
};

TEST_F(LauncherProcessWin32, FreshFolderRecordsTheLogosShowsTheMenuAndEndsOnClose) {
  HWND window = start_until_menu(180000);
  ASSERT_NE(window, nullptr) << log();
  const std::string ini = support::read_file(dir / "selection.ini");
  for (const char* key : {"fullscreen=1", "music=1", "title=CORVANE - 1983", "logo_picture=580",
                          "title=DREVANTH - 1985", "logo_picture=590", "ignore=ROCCAT", "page_url=", "ca_file="})
    EXPECT_NE(ini.find(key), std::string::npos) << key << " missing from\n" << ini;
  EXPECT_EQ(ini.find("last="), std::string::npos) << ini;
  ASSERT_GT(fs::file_size(dir / "logos" / "game1.vec"), 0u) << log();
  ASSERT_GT(fs::file_size(dir / "logos" / "game2.vec"), 0u) << log();
  EXPECT_EQ(log().find("no logo for"), std::string::npos) << log();

  // Both cards' logos are on the screen: the selected one blue, the other cyan; the menu stays up
  // until its window is closed.
  Sleep(1000);
  const logo_pixels seen = count_on_screen(window);
  EXPECT_GT(seen.blue, 300) << seen.lit;
  EXPECT_GT(seen.cyan, 300) << seen.lit;
  EXPECT_EQ(WaitForSingleObject(launcher.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  EXPECT_EQ(close_and_wait(window), 0) << log();
  EXPECT_NE(log().find("launcher closing"), std::string::npos) << log();
  const auto written = fs::last_write_time(dir / "logos" / "game1.vec");

  // Started again, it finds both logos and records nothing.
  window = start_until_menu(60000);
  ASSERT_NE(window, nullptr) << log();
  EXPECT_EQ(close_and_wait(window), 0) << log();
  EXPECT_EQ(log().find("drawing the logo"), std::string::npos) << log();
  EXPECT_EQ(fs::last_write_time(dir / "logos" / "game1.vec"), written);
}

}  // namespace
