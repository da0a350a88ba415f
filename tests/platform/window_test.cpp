// The program's shell in a visible window under X: the screen shows the presented picture.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Xlib's macros (None, Bool, Status) clash with other headers: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace because in
// there it would name a different variable.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, so a search in it finds nothing and no
// exception is thrown.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts the stand-in program with <exe dir> = dir, extra environment entries and arguments;
// returns its pid and the read end of its standard output.
pid_t start_demo(const std::filesystem::path& dir, std::vector<std::string> env_text, std::vector<std::string> args,
                 int& stdout_fd, bool keep_display = true) {
  // The entries made here and those of the caller come before the inherited ones, and the slash at
  // the end marks the value as a directory.
  env_text.push_back("CORVANE_DEMO_DIR=" + dir.string() + "/");
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    // rfind with position 0 tests for a prefix. An inherited CORVANE_DEMO_DIR is left out so that
    // the child sees just the one set above.
    if (entry.rfind("CORVANE_DEMO_DIR=", 0) == 0) continue;
    if (!keep_display && entry.rfind("DISPLAY=", 0) == 0) continue;
    env_text.push_back(entry);
  }
  // These pointers refer to the strings in env_text, so nothing may be added to it from here on: a
  // reallocation would leave them dangling. The same goes for args below, which is why the program
  // name is inserted first.
  std::vector<char*> env;
  for (std::string& s : env_text) env.push_back(s.data());
  env.push_back(nullptr);
  const std::string program = std::string(CORVANE_BINARY_DIR) + "/bin/platform_window_demo";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe; it has no use for the read end.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its copy of the write end. While it is open, reading would never reach
  // the end of the output, even after the child has exited.
  close(out[1]);
  stdout_fd = out[0];
  return pid;
}

// Reads the child's output until it contains until (or ends); a child that says nothing for
// 30 s (a message box waiting for a click, say) is killed.
std::string read_output(pid_t pid, int fd, const char* until) {
  std::string said;
  char buffer[256];
  // A null until reads to the end. The search covers all text so far, so a word split between two
  // reads is still found.
  while (!until || said.find(until) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // The 30 s start again with each piece of output, so they limit silence and not the length of
    // the run.
    if (poll(&p, 1, 30000) <= 0) {
      kill(pid, SIGKILL);
      said += "\n(no output for 30 s: killed)";
      break;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  return said;
}

// Reads the rest of the output first, since a child blocked on a full pipe would never exit.
// Closes fd and reaps the child, so call it once per start. A child ended by a signal, such as the
// SIGKILL from read_output, gives -1.
int wait_exit(pid_t pid, int fd) {
  read_output(pid, fd, nullptr);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path demo_dir(const char* name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "platform" / name;
  // Removes logs, settings and pictures of an earlier run, so each test needs a name of its own.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(GameWindow, ShowsThePresentedPicture) {
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name) GTEST_SKIP() << "no X display (run under xvfb-run)";
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "cannot open X display " << display_name;
  const std::filesystem::path dir = demo_dir("window");
  int out = -1;
  // The demo prints PRESENTED no sooner than 800 ms after its start, which leaves about three
  // seconds to read the screen before it quits.
  const pid_t pid = start_demo(dir, {}, {"--quit-after-ms", "4000", "--no-nvram"}, out);
  ASSERT_GT(pid, 0);

  const std::string said = read_output(pid, out, "PRESENTED");
  // Without the word the child has ended or been killed. It is reaped here because the assertion
  // below leaves the test.
  if (said.find("PRESENTED") == std::string::npos) wait_exit(pid, out);
  ASSERT_NE(said.find("PRESENTED"), std::string::npos) << "the program ended early; log:\n"
                                                       << slurp(dir / "corvane.log");
  const int screen = DefaultScreen(display);
  // The root window covers the whole screen, so the picture is taken as it is shown and no window
  // has to be found.
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  XImage* image =
      XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  // The longest run of red pixels on any row: the stroke across the middle of the window.
  int longest = 0, row = -1;
  for (int y = 0; y < height; ++y) {
    int count = 0;
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // The shifts fit a visual with 8 bits per colour and red on top: 0xFF2010 gives 255, 32 and
      // 16, which counts as red.
      const int r = static_cast<int>((p & image->red_mask) >> 16), g = static_cast<int>((p & image->green_mask) >> 8),
                b = static_cast<int>(p & image->blue_mask);
      // Adds up the red pixels of the whole row; they need not touch.
      if (r > 150 && g < 80 && b < 80) ++count;
    }
    if (count > longest) {
      longest = count;
      row = y;
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);

  EXPECT_EQ(wait_exit(pid, out), 0);
  // The window's client area is 810 x 608 on a 1280 x 720 screen; in 16:9 the stroke covers
  // 864 / 1066.7 of the 810-pixel-wide viewport.
  EXPECT_GT(longest, 500) << "row " << row;
  // Read after the child has exited, so the shutdown line is in it. The F1 line shows that the
  // injected key press went through the real input path.
  const std::string log = slurp(dir / "corvane.log");
  EXPECT_NE(log.find("Stream voice open: 44100 Hz, 1 channel(s)"), std::string::npos);
  EXPECT_NE(log.find("diagnostic switch CLOSED (F1)"), std::string::npos);
  EXPECT_NE(log.find("plat_shutdown: closing"), std::string::npos);
}

// The key map is logged on the first start the player sees: a hidden first start (the launcher's
// logo recording) leaves it, the first windowed start logs it and notes that, the next does not.
TEST(GameWindow, KeyMapIsLoggedOnTheFirstWindowedStart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  const std::filesystem::path dir = demo_dir("key_map_windowed");
  // All three runs share one directory, so each finds the corvane.ini that the one before it left.
  // Their order matters.
  const auto run = [&dir](std::vector<std::string> args) {
    int out = -1;
    const pid_t pid = start_demo(dir, {}, std::move(args), out);
    EXPECT_GT(pid, 0);
    return pid > 0 ? wait_exit(pid, out) : -1;
  };
  ASSERT_EQ(run({"--hidden", "--passes", "3", "--no-nvram"}), 0);
  EXPECT_EQ(slurp(dir / "corvane.log").find("key map:"), std::string::npos);
  // The newlines on both sides make this match a whole line of the file.
  EXPECT_NE(slurp(dir / "corvane.ini").find("\nkey_map_logged=0\n"), std::string::npos);
  ASSERT_EQ(run({"--quit-after-ms", "1200", "--no-nvram"}), 0);
  const std::string log = slurp(dir / "corvane.log");
  EXPECT_NE(log.find("log_key_map_on_first_start: key map:\nyoke: mouse, arrow keys, joystick stick\n"),
            std::string::npos)
      << log;
  EXPECT_NE(slurp(dir / "corvane.ini").find("\nkey_map_logged=1\n"), std::string::npos);
  ASSERT_EQ(run({"--quit-after-ms", "1200", "--no-nvram"}), 0);
  // The log must hold just the latest start, or the key map of the second run would be found here.
  EXPECT_EQ(slurp(dir / "corvane.log").find("key map:"), std::string::npos);
}

TEST(GameWindow, WithoutOpenGL33StartUpEndsWithTheRendererMessage) {
  const std::filesystem::path dir = demo_dir("gl32");
  int out = -1;
  // Mesa reads this variable and reports the version given in it. Other drivers take no notice,
  // which the missing "OpenGL 3.2 " in the log reveals, and the test is then skipped.
  const pid_t pid = start_demo(dir, {"MESA_GL_VERSION_OVERRIDE=3.2COMPAT"}, {"--hidden", "--no-nvram"}, out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit(pid, out), 1);
  const std::string log = slurp(dir / "corvane.log");
  if (log.find("OpenGL 3.2 ") == std::string::npos) GTEST_SKIP() << "the driver ignores the version override";
  EXPECT_NE(log.find("OpenGL 3.2 is below 3.3; falling back to fixed-function drawing"), std::string::npos);
  EXPECT_NE(log.find("vector_draw needs the OpenGL 3.3 path; vectors will not be drawn"), std::string::npos);
  EXPECT_NE(log.find("msg_box: Corvane: Beam renderer failed to build (needs OpenGL 3.3) - see the .log next to "
                     "the exe."),
            std::string::npos);
  EXPECT_NE(log.find("plat_init: starting (hidden)"), std::string::npos);
}

TEST(GameWindow, WithoutAVideoDriverStartUpFailsWithTheWindowMessage) {
  const std::filesystem::path dir = demo_dir("novideo");
  int out = -1;
  // SDL finds no driver of this name, so its video start-up fails. As the run is hidden, the
  // message is looked for in the log.
  const pid_t pid = start_demo(dir, {"SDL_VIDEODRIVER=no-such-driver"}, {"--hidden", "--no-nvram"}, out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit(pid, out), 1);
  const std::string log = slurp(dir / "corvane.log");
  EXPECT_NE(log.find("msg_box: Corvane: Failed to register the window class."), std::string::npos) << log;
}

TEST(GameWindow, HiddenRunWithoutDisplayStillShoots) {
  const std::filesystem::path dir = demo_dir("nodisplay");
  const std::string shot = (dir / "p.png").string();
  int out = -1;
  // The last argument removes DISPLAY from the child's environment only.
  const pid_t pid = start_demo(dir, {}, {"--hidden", "--shot", "p5", shot, "--no-nvram"}, out, false);
  ASSERT_GT(pid, 0);
  const int code = wait_exit(pid, out);
  const std::string log = slurp(dir / "corvane.log");
  // Skipped only for exit code 1 together with a logged start-up failure; any other bad exit still
  // fails the test.
  if (code == 1 && log.find("Failed to") != std::string::npos) GTEST_SKIP() << "no video driver without a display";
  EXPECT_EQ(code, 0) << log;
  EXPECT_NE(log.find("-> " + shot + " ok"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
