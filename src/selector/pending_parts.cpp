// Branch-local stand-in for the child runs, logos and theme music until their modules are merged:
// child runs and dump reading work plainly, the music stays silent.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "selector/game_entry.h"
#include "selector/run_game.h"
#include "selector/theme_music.h"
#include "shell/log.h"

// Starts games as child processes and turns the vector dump of such a run into a game's logo
// strokes and bounds. load_logo ties this together: it has run_game produce the dump if there is
// none, waits for the child, then has read_logo fill the game entry. The music functions keep no
// state and play nothing.
extern char** environ;

std::string argument_text(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& a : arguments) {
    if (!text.empty()) text += ' ';
    // Only arguments with a space are quoted, so a, b c becomes a "b c". The text is for the log;
    // the child gets the vector itself.
    text += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  return text;
}

int run_game(const char* exe_path, const std::vector<std::string>& arguments, long wait_ms) {
  std::vector<std::string> texts{exe_path};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of texts, so texts must stay unchanged until the spawn is done.
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::string dir = exe_path;
  // Keeps the folder with its slash: /opt/g/run gives /opt/g/. Without a slash, npos + 1 wraps to
  // 0 and dir becomes empty, so the child stays in the current folder.
  dir.resize(dir.rfind('/') + 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int error = posix_spawn(&pid, exe_path, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    LOG_ERROR_F("cannot start %s (error %lu)", exe_path, static_cast<unsigned long>(error));
    return 1;
  }
  int status = 0;
  if (wait_ms == 0) {
    // The caller does not wait, so this thread collects the child's exit status and no zombie is
    // left.
    std::thread([pid] {
      int s = 0;
      waitpid(pid, &s, 0);
    }).detach();
    return 0;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // With a negative wait_ms waitpid blocks and never returns 0, so the body is skipped. With a
  // positive one it returns 0 while the child runs, and the body polls every 10 ms until the
  // deadline.
  while (waitpid(pid, &status, wait_ms < 0 ? 0 : WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      // A killed child still has to be reaped. The result stays 0, which means started, not
      // succeeded.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

void read_logo(game_entry& game) {
  game.strokes.clear();
  game.stroke_count = 0;
  std::FILE* f = std::fopen(game.vec_path.c_str(), "r");
  if (!f) {
    LOG_ERROR_F("no logo for %s (%s)", game.title, game.vec_path.c_str());
    return;
  }
  char line[160];
  float lx = 0, hx = 0, ly = 0, hy = 0;
  while (std::fgets(line, sizeof line, f)) {
    logo_stroke s{};
    unsigned colour = 0;
    if (std::sscanf(line, "%f %f %f %f %x %d", &s.x0, &s.y0, &s.x1, &s.y1, &colour, &s.intensity) != 6) continue;
    if ((colour != 0xFF0000 && colour != 0xFFFF00) || s.y0 > 200 || s.y1 > 200) continue;
    s.colour = colour | 0xFF000000u;
    // The first accepted stroke sets the bounds. Starting from 0 would stretch a logo spanning x
    // 100 to 300 down to 0 and put its centre at 150 instead of 200.
    if (game.strokes.empty()) lx = hx = s.x0, ly = hy = s.y0;
    for (float x : {s.x0, s.x1}) lx = std::min(lx, x), hx = std::max(hx, x);
    for (float y : {s.y0, s.y1}) ly = std::min(ly, y), hy = std::max(hy, y);
    game.strokes.push_back(s);
  }
  std::fclose(f);
  game.stroke_count = static_cast<int>(game.strokes.size());
  if (game.stroke_count > 0) {
    game.centre_x = (hx + lx) / 2;
    game.half_width = (hx - lx) / 2;
    game.centre_y = (hy + ly) / 2;
    game.half_height = (hy - ly) / 2;
  }
  LOG_INFO_F("%s: %d logo strokes", game.title, game.stroke_count);
}

void load_logo(game_entry& game) {
  // An existing dump is reused, so the child run happens only while the file is absent.
  if (access(game.vec_path.c_str(), F_OK) != 0) {
    char picture[16];
    std::snprintf(picture, sizeof picture, "p%d", game.logo_picture);
    const std::vector<std::string> arguments{"--game",     game.game_name, "--turbo", "--hidden",
                                             "--no-nvram", "--shot",       picture,   game.vec_path};
    LOG_INFO_F("drawing the logo of %s: %s %s", game.title, game.exe_path.c_str(), argument_text(arguments).c_str());
    run_game(game.exe_path.c_str(), arguments, 60000);
  }
  read_logo(game);
}

std::string prepare_music(const char* exe_path) {
  std::string path = exe_path ? exe_path : "";
  // /opt/g/run gives /opt/g/logos/theme.wav; a null path or one without a slash gives
  // logos/theme.wav. The file itself is neither created nor checked.
  path = path.substr(0, path.rfind('/') + 1) + "logos/theme.wav";
  return path;
}

void music_start(const char*) {}
void music_stop() {}
bool music_playing() { return false; }
