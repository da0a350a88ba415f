// The game executable in a window under Windows (Wine on the build machines): the screen shows
// the options page at start, then, after F1 closes it, the game's own strokes; the run ends on
// its time limit with exit code 0. The screen is read back through GDI, as a screen-capture tool
// would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/png_writer.h"
#include "support/process_window.h"

namespace fs = std::filesystem;

namespace {

struct picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // rows top first
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The client area of the window as the screen shows it. The window is raised above the others
// first (other tests may have windows on the same screen) and given time to present again.
picture capture(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Sleep(300);
  picture p;
  RECT r{};
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  p.w = r.right;
  p.h = r.bottom;
  if (p.w <= 0 || p.h <= 0) return p;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, p.w, p.h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, p.w, p.h, screen, origin.x, origin.y, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = p.w;
  info.bmiHeader.biHeight = -p.h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> bgra(static_cast<size_t>(p.w) * p.h * 4);
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(p.h), bgra.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
  for (size_t i = 0, n = static_cast<size_t>(p.w) * p.h; i < n; ++i) {
    p.rgb[i * 3] = bgra[i * 4 + 2];
    p.rgb[i * 3 + 1] = bgra[i * 4 + 1];
    p.rgb[i * 3 + 2] = bgra[i * 4];
  }
  return p;
}

void save(const picture& p, const fs::path& path) {
  std::vector<uint8_t> png;
  std::string why;
  if (p.w > 0 && png_encode_rgb(p.rgb.data(), p.w, p.h, 6, png, why)) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

// Pixels lit in each colour family: strokes of the options page and of the game.
struct colour_counts {
  int lit = 0, red = 0, green = 0, blue = 0, yellow = 0;
};
colour_counts count_colours(const picture& p, int top = 0, int bottom = -1) {
  colour_counts c;
  for (int y = top; y < (bottom < 0 ? p.h : bottom); ++y) {
    for (int x = 0; x < p.w; ++x) {
      const uint8_t* px = p.at(x, y);
      const int r = px[0], g = px[1], b = px[2];
      if (r + g + b < 120) continue;
      ++c.lit;
      if (r > 150 && g > 150 && b < 100) ++c.yellow;
      else if (r > 120 && g < 90 && b < 90) ++c.red;
      else if (g > 120 && r < 90 && b < 120) ++c.green;
      else if (b > 120 && r < 120) ++c.blue;
    }
  }
  return c;
}

// A message box of the process: its caption and text ("caption: text"), and it is closed as
// a click on OK would. Empty when it shows none.
BOOL CALLBACK box_text(HWND child, LPARAM param) {
  char name[32] = {}, text[2048] = {};
  GetClassNameA(child, name, sizeof name);
  GetWindowTextA(child, text, sizeof text);
  if (std::string(name) == "Static" && text[0]) *reinterpret_cast<std::string*>(param) = text;
  return TRUE;
}
std::string close_message_box(DWORD process) {
  const HWND box = support::visible_process_window(process, "#32770");
  if (!box) return "";
  char caption[256] = {};
  GetWindowTextA(box, caption, sizeof caption);
  std::string text;
  EnumChildWindows(box, box_text, reinterpret_cast<LPARAM>(&text));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return std::string(caption) + ": " + text;
}

void key(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}

// A press held for a few passes, as a finger would; with a modifier held around it.
void tap(WORD vk, WORD modifier = 0) {
  if (modifier) key(modifier, true);
  key(vk, true);
  Sleep(150);
  key(vk, false);
  if (modifier) key(modifier, false);
}

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct GameWindow : ::testing::Test {
  fs::path dir;
  const char* log_name = "corvane.log";
  PROCESS_INFORMATION game{};

  void SetUp() override {
    const char* base = std::getenv("CORVANE_TEST_TMP");
    dir = fs::path(base ? base : ".") / "game_window" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path bin = fs::path(CORVANE_BINARY_DIR) / "bin";
    fs::copy_file(bin / "VantorrCorvaneArcadeRE.exe", dir / "VantorrCorvaneArcadeRE.exe");
    fs::copy(bin / "roms", dir / "roms", fs::copy_options::recursive);
  }
  void TearDown() override {
    if (game.hProcess) {
      if (WaitForSingleObject(game.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(game.hProcess, 99);
      CloseHandle(game.hProcess);
      CloseHandle(game.hThread);
    }
  }

  // Starts the game in its folder, its standard output and error going to out.txt and err.txt.
  bool start(const std::string& args) {
    const std::string exe = (dir / "VantorrCorvaneArcadeRE.exe").string();
    std::string line = "\"" + exe + "\" " + args;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    HANDLE o = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE e = CreateFileA(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = o;
    si.hStdError = e;
    const std::string cwd = dir.string();
    const bool started =
        CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si, &game);
    CloseHandle(o);
    CloseHandle(e);
    return started;
  }
  // The exit code, or -1 when the game is still running after ms milliseconds (then ended).
  // Message boxes the game shows meanwhile are read ("caption: text" each) and closed.
  int finish(DWORD ms, std::vector<std::string>* boxes = nullptr) {
    for (DWORD waited = 0; WaitForSingleObject(game.hProcess, 50) == WAIT_TIMEOUT; waited += 50) {
      if (waited >= ms) {
        TerminateProcess(game.hProcess, 99);
        return -1;
      }
      const std::string box = close_message_box(game.dwProcessId);
      if (!box.empty() && boxes) boxes->push_back(box);
    }
    DWORD code = 0;
    GetExitCodeProcess(game.hProcess, &code);
    return static_cast<int>(code);
  }
  std::string log() const { return slurp(dir / log_name); }

  // Plays a windowed run: the screen at start (the options page), then after an F1 press.
  void play(const std::string& args, picture& options, picture& game_screen) {
    ASSERT_TRUE(start(args));
    ASSERT_TRUE(logged("shell_main: machine: ", 30000)) << log();
    HWND window = nullptr;
    for (int i = 0; i < 50 && !(window && IsWindowVisible(window)); ++i, Sleep(100))
      window = FindWindowA("CorvaneWin", nullptr);
    ASSERT_TRUE(window && IsWindowVisible(window)) << log();
    Sleep(1500);
    options = capture(window);
    save(options, dir / "options.png");

    // Another program's window may hold the foreground for a moment: then the press is lost,
    // and given again.
    for (int tries = 0; tries < 3 && !logged("diagnostic switch CLOSED (F1)", 0); ++tries) {
      SetForegroundWindow(window);
      tap(VK_F1);
      logged("diagnostic switch CLOSED (F1)", 3000);
    }
    ASSERT_TRUE(logged("diagnostic switch CLOSED (F1)", 0)) << log();
    Sleep(1500);
    game_screen = capture(window);
    save(game_screen, dir / "game.png");

    // Alt+Enter: borderless over the whole monitor, and back to the same place.
    const RECT before = window_rect(window);
    MONITORINFO m{};
    m.cbSize = sizeof m;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &m);
    RECT full = m.rcMonitor;
    full.bottom += 1;
    tap(VK_RETURN, VK_MENU);
    for (int i = 0; i < 30 && !same(window_rect(window), full); ++i) Sleep(100);
    EXPECT_TRUE(same(window_rect(window), full));
    tap(VK_RETURN, VK_MENU);
    for (int i = 0; i < 30 && !same(window_rect(window), before); ++i) Sleep(100);
    EXPECT_TRUE(same(window_rect(window), before));

    EXPECT_EQ(finish(30000), 0) << log();
    const std::string text = log();
    EXPECT_NE(text.find("plat_shutdown: closing"), std::string::npos) << text;
    // Alt+Enter leaves the settings file's full-screen entry alone.
    const std::string ini = slurp(dir / (std::string(log_name).substr(0, std::string(log_name).find('.')) + ".ini"));
    EXPECT_NE(ini.find("fullscreen=0"), std::string::npos) << ini;
  }
  // Waits up to ms for text in the log.
  bool logged(const std::string& text, DWORD ms) const {
    for (DWORD waited = 0; waited < ms; waited += 100) {
      if (log().find(text) != std::string::npos) return true;
      Sleep(100);
    }
    return log().find(text) != std::string::npos;
  }
};

TEST_F(GameWindow, ShowsTheOptionsPageThenTheGamesStrokes) {
  picture options, game_screen;
  play("--quit-after-ms 9000 --no-nvram", options, game_screen);
  if (HasFatalFailure()) return;
  // The options page: its red title above green entries; the game's attract screen: yellow
  // scores, and the page's entries gone.
  const colour_counts o = count_colours(options), g = count_colours(game_screen);
  const colour_counts title = count_colours(options, options.h / 8, options.h / 4);
  const colour_counts scores = count_colours(game_screen, game_screen.h / 10, game_screen.h / 5);
  const std::string where = "the pictures are in " + dir.string();
  EXPECT_GT(o.lit, 3000) << where;
  EXPECT_GT(title.red, 500) << where;
  EXPECT_GT(o.green, 3 * o.yellow) << where;
  EXPECT_GT(g.lit, 3000) << where;
  EXPECT_GT(scores.yellow, 500) << where;
  EXPECT_GT(g.yellow, 2 * g.green) << where;
}

TEST_F(GameWindow, TheSequelPlaysInTheWindowToo) {
  log_name = "drv.log";
  picture options, game_screen;
  play("--game drv --quit-after-ms 9000 --no-nvram", options, game_screen);
  if (HasFatalFailure()) return;
  // The options page, then the sequel's attract screen with its yellow score lines at the top,
  // where the page has its title and none.
  const colour_counts o = count_colours(options), g = count_colours(game_screen);
  const colour_counts page_top = count_colours(options, options.h / 8, options.h / 4);
  const colour_counts scores = count_colours(game_screen, game_screen.h / 8, game_screen.h / 4);
  const std::string where = "the pictures are in " + dir.string();
  EXPECT_GT(o.lit, 3000) << where;
  EXPECT_GT(page_top.red, 500) << where;
  EXPECT_LT(page_top.yellow, 50) << where;
  EXPECT_GT(g.lit, 3000) << where;
  EXPECT_GT(scores.yellow, 1000) << where;
}

// What the Linux build refuses, this one refuses with the same words and exit codes. A box that
// a player would see is read off the screen and closed.
TEST_F(GameWindow, BadInputIsRefusedWithTheSameMessages) {
  const std::string usage = "Corvane: usage: [--game corvane|drv] [--rev 1|2] [--romdir DIR] [--test]";
  const std::string no_roms =
      "No ROMs found in no_roms\n\nPut your own MAME 'corvane' ROM set (corvane.zip) in that folder.\n\nOr put its "
      "loose images there: corvane_main_rev2.bin";
  const struct {
    const char* args;
    int code;
    std::string box;     // the start of the one box shown; empty: none
    std::string logged;  // in the log; empty: nothing
    std::string err;     // on the standard error; empty: not checked
  } cases[] = {
      {"--turbo --speed 11", 2, usage, "", "VantorrCorvaneArcadeRE: unknown option '--speed'"},
      {"--passes many", 2, usage, "", "VantorrCorvaneArcadeRE: bad value 'many' for --passes"},
      {"--game foo", 2, usage, "", "VantorrCorvaneArcadeRE: unknown game 'foo' for --game (corvane or drv)"},
      {"--romdir no_roms --no-nvram --quit-after-ms 3000", 1, "Corvane: " + no_roms, "msg_box: Corvane: " + no_roms,
       ""},
      {"--hidden --romdir no_roms", 1, "", "msg_box: Corvane: " + no_roms, ""},
      {"--turbo --passes 3 --wav missing/dir/out.wav", 0, "",
       "wav: cannot create missing/dir/out.wav: No such file or directory\n", ""},
      {"--turbo --passes 3 --stats missing/dir/s.txt", 0, "",
       "stats: cannot write missing/dir/s.txt: No such file or directory\n", ""},
      {"--shot 1 missing/dir/s.png", 0, "", "shot: cannot write missing/dir/s.png: No such file or directory\n", ""},
  };
  fs::create_directory(dir / "no_roms");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir / "corvane.log");
    ASSERT_TRUE(start(c.args));
    std::vector<std::string> boxes;
    EXPECT_EQ(finish(60000, &boxes), c.code) << log();
    CloseHandle(game.hProcess);
    CloseHandle(game.hThread);
    game = PROCESS_INFORMATION{};
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
    }
    const std::string text = log();
    if (!c.logged.empty()) {
      EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
    const std::string err = slurp(dir / "err.txt");
    if (!c.err.empty()) {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
    if (c.code == 2) {
      EXPECT_NE(err.find("usage: [--game corvane|drv] [--rev 1|2]"), std::string::npos) << err;  // and on the console
    }
  }
}

}  // namespace
