// The launcher's start-up, menu loop and end.
#include "launcher/menu/selector_main.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/ini.h"
#include "base/log.h"
#include "base/paths.h"
#include "launcher/menu/launcher_window.h"
#include "launcher/menu/page_open.h"
#include "launcher/menu/run_game.h"
#include "launcher/theme/theme_music.h"
#include "launcher/update/install.h"
#include "launcher/update/version.h"
#include "platform/display_check.h"
#include "platform/program_window.h"
#include "render/vector_draw.h"
#include "shell/platform.h"
#include "shell/settings.h"

namespace {

constexpr const char* default_page_url = "https://github.com/vantorr/corvane-arcade-re";
// How long the launcher's end waits for a cancelled update's thread.
constexpr int update_stop_wait_ms = 2000;
constexpr const char* default_release_url = "https://api.github.com/repos/vantorr/corvane-arcade-re/releases/latest";

void read_settings(launcher_state& L) {
  launcher_settings& s = L.settings;
  s.fullscreen = echo_config_flag("main", "fullscreen", 1);
  s.music = echo_config_flag("main", "music", 1);
  s.page_url = echo_config_string("web", "page_url", default_page_url, 254);
  s.update.release_url = echo_config_string("web", "release_url", default_release_url, 254);
  s.update.ca_file = echo_config_string("web", "ca_file", "", 254);
}

void fill_game(launcher_state& L, int index, const char* fallback_title, int fallback_picture, const char* name) {
  game_entry& g = L.games[index];
  char section[8];
  std::snprintf(section, sizeof section, "game%d", index + 1);
  const std::string title = echo_config_string(section, "title", fallback_title, sizeof g.title - 1);
  std::snprintf(g.title, sizeof g.title, "%s", title.c_str());
  g.exe_path = L.exe_path;
  g.game_name = name;
  g.logo_picture = echo_config_int(section, "logo_picture", fallback_picture);
  g.vec_path = L.dir + "logos/game" + std::to_string(index + 1) + ".vec";
}

int fail(launcher_state& L, const char* text) {
  msg_box(launcher_title, text);
  launcher_end(L);
  return 1;
}

// Seconds since the frame clock started.
double seconds(const launcher_state& L) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - L.clock_start).count();
}

void present(launcher_state& L, double t, double dt) {
  draw_menu(L.scene, L.selection, t, dt);
  program_window_present();
}

// The page button: the browser gets the screen; the menu waits until its window is in front
// again. False when the address is refused or nothing could be started (the menu goes on).
bool open_project_page(launcher_state& L) {
  const char* url = L.settings.page_url.c_str();
  if (!page_url_acceptable(url)) return open_page(url) == 0;  // logs the refusal
  music_stop();
  launcher_set_fullscreen(L, false);
  program_window_minimise();
  if (open_page(url) == 0) {
    L.waiting = true;
    L.left_front = false;
    return true;
  }
  program_window_restore();
  launcher_show(L);
  return false;
}

// The window came back after the page: full screen and music as before.
void back_from_browser(launcher_state& L) {
  L.waiting = false;
  if (L.settings.fullscreen) launcher_set_fullscreen(L, true);
  if (L.settings.music) music_start(L.theme_path.c_str());
  L.have_previous = false;
}

// The update button: the check and the download run on a worker while the menu goes on drawing
// and reading input; the status line follows them.
void run_update(launcher_state& L) {
  if (update_worker_running(L.updating)) return;
  std::snprintf(L.update->status_text, sizeof L.update->status_text, "CHECKING FOR UPDATES...");
  if (!update_worker_start(L.updating, L.settings.update, L.exe_path)) {
    std::snprintf(L.update->status_text, sizeof L.update->status_text, "UPDATE FAILED");  // logged
  }
}

// Esc while an update runs stops the update instead of the launcher. False when nothing was
// stopped: the Esc quits.
bool cancel_update(launcher_state& L) {
  if (!update_worker_running(L.updating) || update_worker_cancelling(L.updating)) return false;
  update_worker_cancel(L.updating);
  return true;
}

// The running update's progress or outcome into the status line. False when the new executable
// is installed and started: the launcher ends.
bool follow_update(launcher_state& L) {
  if (update_worker_poll(L.updating, *L.update) != update_poll_result::installed) return true;
  run_game(L.exe_path.c_str(), {}, 0);  // the new version's launcher takes over
  L.quit = true;
  return false;
}

void play(launcher_state& L, int index) {
  const game_entry& g = L.games[index];
  write_config_int("main", "last", index);
  LOG_INFO_F("playing %s (input %d)", g.title, L.last_identifier);
  music_stop();
  launcher_set_fullscreen(L, false);
  program_window_hide();
  run_game(L.exe_path.c_str(), {"--game", g.game_name}, wait_forever);
  launcher_show(L);
  raw_input_state& keys = program_window_keys();
  RawInput_ReleaseKeys(keys);
  keys.mouse_buttons = 0;
  L.have_previous = false;
  L.previous_t = seconds(L);
}

}  // namespace

int menu_step(int selection, int pressed) {
  int s = selection;
  if (pressed & input_left) s = s <= 1 ? 0 : 2;
  if (pressed & input_right) s = s <= 1 ? 1 : 3;
  if (pressed & input_down) s |= 2;
  if (pressed & input_up) s &= 1;
  return s;
}

update_state& launcher_update_state() {
  static update_state state;
  return state;
}

int launcher_start(launcher_state& L) {
#ifdef SIGPIPE
  // A server that closes its connection mid-request must not end the launcher; the child runs get
  // every signal back at its default.
  signal(SIGPIPE, SIG_IGN);
#endif
  log_set_message_box(plat_message_box);
  L.exe_path = exe_path();
  remove_old_executable(L.exe_path.c_str());  // left by a self-update
  L.dir = exe_dir();
  L.log_up = log_open((L.dir + "selection.log").c_str()) == 0;
  log_set_min_level(LOG_INFO);
  LOG_INFO_F("launcher %s: %s", program_version, L.exe_path.c_str());
  version_compare_works();
  set_config_file((L.dir + "selection.ini").c_str());
  L.update = &launcher_update_state();
  L.update->status_text[0] = '\0';

  switch (program_window_open(launcher_title, true)) {
    case window_start::ok: break;
    case window_start::no_display:
      // A menu nobody can see would wait for input forever; no message box shows without a display.
      LOG_ERROR_CONSOLE_F("%s", no_display_text().c_str());
      launcher_end(L);
      return 1;
    default: return fail(L, "No OpenGL window.");  // logged
  }
  if (program_window_gl(1) < 0) return fail(L, "No OpenGL window.");
  L.gl_up = true;
  platform_settings renderer;  // the renderer's own keys in the launcher's file
  read_beam_settings(renderer);
  const beam_settings beam{2.0f, 1.0f, renderer.gain, renderer.corner_strength, renderer.fire_point_size};
  if (!beam_init(beam)) return fail(L, "The beam renderer needs OpenGL 3.3.");
  beam_set_additive(true);
  beam_ortho(L.scene.projection, -533.3333f, 533.3333f, -300, 300, -1, 1);
  launcher_resized(L, program_window_width(), program_window_height());

  const std::string ignore = echo_config_string("joystick", "ignore", "ROCCAT", 255);
  std::snprintf(L.settings.joystick_ignore, sizeof L.settings.joystick_ignore, "%s", ignore.c_str());
  program_window_input();

  L.selection = read_config_int("main", "last", 0) != 0 ? 1 : 0;
  read_settings(L);

  std::error_code error;
  std::filesystem::create_directories(L.dir + "logos", error);
  if (error) LOG_ERROR_F("cannot create %slogos (%s)", L.dir.c_str(), error.message().c_str());
  fill_game(L, 0, "CORVANE - 1983", 580, "corvane");
  fill_game(L, 1, "DREVANTH - 1985", 590, "drv");
  for (game_entry& g : L.games) load_logo(g);
  L.scene.games = L.games;
  L.scene.update = L.update;
  if (L.settings.music) L.theme_path = prepare_music(L.exe_path.c_str());

  L.scene.generator = star_generator{};
  seed_stars(L.scene);
  launcher_show(L);

  // The check may still be running when the launcher ends: it gets its own copy of the settings
  // and the process-wide state.
  std::thread([config = L.settings.update] { check_thread(launcher_update_state(), config); }).detach();

  // Finer sleeps and frame waits while the menu runs.
  program_window_fine_timer();
  LOG_INFO_F("menu shown (%d x %d%s)", program_window_width(), program_window_height(),
             plat_is_fullscreen() ? ", full screen" : "");
  L.clock_start = std::chrono::steady_clock::now();
  L.previous_t = 0;
  L.have_previous = false;
  L.quit = false;
  return 0;
}

bool launcher_frame(launcher_state& L) {
  launcher_pump(L);
  if (L.quit) return false;
  const double t = seconds(L);
  const launcher_bits_result in = launcher_input(program_window_keys(), program_window_joysticks(), L.mouse, L.settings.joystick_ignore);
  const int pressed = L.have_previous ? in.bits & ~L.previous_bits : 0;
  if ((pressed & input_quit) && !cancel_update(L)) {
    L.quit = true;
    return false;
  }
  if (!follow_update(L)) return false;
  L.selection = menu_step(L.selection, pressed);
  const int s = L.selection;
  // While an update runs, the menu moves but starts nothing: a game or a second update would
  // race the install.
  const bool select = (pressed & input_select) != 0 && !update_worker_running(L.updating);
  if (select) L.last_identifier = in.identifier;

  if (select && s == 2 && open_project_page(L)) {
    L.previous_bits = in.bits;
    L.have_previous = true;
    return true;
  }
  // A page the desktop may be showing still: the menu is back once its window is in front.
  if (L.waiting && L.left_front && launcher_in_front()) back_from_browser(L);
  if (select && s == 3) run_update(L);
  if (select && s <= 1) {
    play(L, s);
    return true;
  }

  if (launcher_minimised()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } else {
    present(L, t, t - L.previous_t);
    L.previous_t = t;
  }
  L.previous_bits = in.bits;
  L.have_previous = true;
  return true;
}

int launcher_end(launcher_state& L) {
  // A transfer still running is aborted; a thread stuck in a system call is not waited for long.
  update_worker_stop(L.updating, update_stop_wait_ms);
  music_stop();
  if (L.gl_up) beam_shutdown();  // while its context exists
  L.gl_up = false;
  program_window_close();
  if (L.log_up) {
    LOG_INFO_F("launcher closing");
    log_close();
  }
  L.log_up = false;
  return 0;
}

int selector_main(int, char**) {
  launcher_state L;
  if (launcher_start(L) != 0) return 1;
  while (launcher_frame(L)) {}
  return launcher_end(L);
}
