// Entry, run loop and exit sequence. The loop itself touches no display: every window step is a
// platform call, and turbo runs do nothing but run, stats, shots and end conditions.
#include "shell/shell_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/paths.h"
#include "base/os_files.h"
#include "shell/audio_output.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/program_name.h"
#include "shell/recording_session.h"
#include "shell/report.h"
#include "shell/rewind.h"
#include "shell/settings.h"
#include "shell/state_actions.h"

namespace {

// A pause of the player's: while it lasts the machine is not run; the machine's clock is the
// wall clock less every pause so far, so on resume its pacing carries on from where it stopped
// instead of racing to catch up with the time that passed.
struct pause_clock {
  bool paused = false;
  double began_ms = 0;  // when the current pause began
  double held_ms = 0;   // the length of every finished pause
};

struct loop_state {
  const machine_api* machine;
  double t0;
  int next_shot = 0;
  pause_clock pause;
  bool state_saved = false;  // the --save-state pass was reached
  recording_session* rec = nullptr;
  // Rewind: on for a machine that keeps states, paced and shown, on a platform with the key; while Backspace is held the machine
  // does not run and a step back is due at rewind_due_ms, the emulated time between the states
  // after the step before.
  bool rewind_on = false;
  rewind_buffer rewind;
  bool rewinding = false;
  double rewind_due_ms = 0;
  uint32_t rewind_from = 0;
  bool rewind_refused = false;  // Backspace on a machine without states was answered
};

// Backspace on a machine without states: said once, in the log and the title.
void rewind_unavailable(loop_state& loop, const machine_api& m) {
  if (loop.rewind_on || loop.rewind_refused || m.save_state || !plat_rewind_held()) return;
  loop.rewind_refused = true;
  LOG_INFO_F("rewind: the machine '%s' keeps no states; set save_states=1 in [main] of corvane.ini (the 1983 game "
             "then runs on the interpreted 6809 cores)",
             m.name());
  plat_set_title((std::string(g_options.title) + " - NO REWIND on this engine (corvane.ini [main] save_states=1)").c_str());
}

// While Backspace is held: steps back at the speed the game was played, each state's picture
// shown, the machine silent (it does not run). True while rewinding.
bool follow_rewind(loop_state& loop, const machine_api& m, double now_ms) {
  const bool held = plat_rewind_held() && loop.rec->mode == recording_mode::off;
  machine_stats before{};
  m.stats(before);
  if (!held) {
    if (loop.rewinding)
      LOG_INFO_F("rewind: from pass %lu back to pass %lu (%.1f s of history left)",
                 static_cast<unsigned long>(loop.rewind_from), static_cast<unsigned long>(before.passes),
                 rewind_history_seconds(loop.rewind));
    loop.rewinding = false;
    return false;
  }
  if (!loop.rewinding) {
    loop.rewinding = true;
    loop.rewind_from = before.passes;
    loop.rewind_due_ms = now_ms;
  }
  if (now_ms >= loop.rewind_due_ms && rewind_step(loop.rewind, m)) {
    machine_stats after{};
    m.stats(after);
    m.show_picture();
    loop.rewind_due_ms = now_ms + static_cast<double>(before.cycles - after.cycles) / 1512.0;
  }
  return true;
}

// The title's word for a recording or a playback in progress.
const char* recording_word(const loop_state& loop) {
  if (loop.rewinding) return " - REWIND";
  switch (loop.rec->mode) {
    case recording_mode::recording: return " - RECORDING";
    case recording_mode::playback: return " - PLAYBACK";
    default: return "";
  }
}

void say_recording(const char* text) {
  LOG_INFO_F("%s", text);
  if (!g_options.hidden && !g_options.turbo) plat_set_title((std::string(g_options.title) + " - " + text).c_str());
}

// F9: a recording into the first free inp/<game>NNNN.inp starts, or the one running stops.
void toggle_recording(loop_state& loop) {
  recording_session& s = *loop.rec;
  std::string why;
  if (s.mode == recording_mode::playback) return;  // a playback's input is the file's
  if (s.mode == recording_mode::recording) {
    if (recording_end(s, *loop.machine, why)) say_recording(("recording saved: " + s.path).c_str());
    else LOG_ERROR_CONSOLE_F("recording: %s", why.c_str());
    return;
  }
  const std::string path = next_recording_path(exe_dir(), g_options.sequel ? "drv" : "corvane");
  if (path.empty()) {
    LOG_ERROR_CONSOLE_F("recording: inp/ holds 9999 recordings already; move some away");
    return;
  }
  s.path = path;
  if (recording_begin(s, *loop.machine, why)) say_recording(("recording into " + path).c_str());
  else LOG_ERROR_CONSOLE_F("recording: not started: %s", why.c_str());
}

// Follows the platform's pause switch; true while the machine is to be left alone.
bool follow_pause(pause_clock& p, double now_ms) {
  const bool want = plat_paused();
  if (want && !p.paused) {
    p.paused = true;
    p.began_ms = now_ms;
    LOG_INFO_F("paused");
    if (!g_options.hidden) {
      char title[64];
      std::snprintf(title, sizeof title, "%s - PAUSED (P or Pause: resume)", g_options.title);
      plat_set_title(title);
    }
  } else if (!want && p.paused) {
    p.paused = false;
    p.held_ms += now_ms - p.began_ms;
    LOG_INFO_F("resumed after %.1f s", (now_ms - p.began_ms) / 1000.0);
    if (!g_options.hidden) plat_set_title(g_options.title);  // until the next statistics title
  }
  return p.paused;
}

void take_due_shots(loop_state& loop, const machine_stats& now) {
  while (loop.next_shot < g_options.shot_count) {
    const shot& s = g_options.shots[loop.next_shot];
    const uint32_t count = s.by_picture ? now.pictures : now.passes;
    if (count < s.number) break;
    const int result = plat_save_shot(s.path);
    LOG_INFO_F("shot: pass %lu (PHASE $%02X, %d vectors) -> %s %s", static_cast<unsigned long>(now.passes), now.phase,
               static_cast<int>(plat_display_counts().last_picture_vectors), s.path, result == 0 ? "ok" : "FAILED");
    ++loop.next_shot;
  }
}

bool end_condition(const loop_state& loop, const machine_stats& now, double now_ms) {
  if (g_options.shot_count > 0 && loop.next_shot >= g_options.shot_count) {
    if (g_options.passes_limit == 0 || now.passes >= g_options.passes_limit) return true;
  } else if (g_options.passes_limit != 0 && now.passes >= g_options.passes_limit) {
    return true;
  }
  if (now.quit || playback_over(*loop.rec, now)) return true;
  return g_options.quit_after_ms > 0 && now_ms - loop.t0 >= g_options.quit_after_ms;
}

void run_loop(loop_state& loop) {
  const machine_api& m = *loop.machine;
  machine_stats previous{}, now{};
  m.stats(previous);
  double last_title = loop.t0;
  uint32_t presented_previous = plat_display_counts().presented;

  while (!g_options.quit) {
    if (!g_options.turbo && plat_pump_messages()) {
      g_options.quit = true;
      break;
    }
    const double now_ms = plat_clock_ms();
    const bool paused = follow_pause(loop.pause, now_ms);
    const bool rewinding = !paused && loop.rewind_on && follow_rewind(loop, m, now_ms);
    if (!paused && !rewinding) m.run(now_ms - loop.pause.held_ms);
    m.stats(now);
    if (!paused && !rewinding && loop.rewind_on && loop.rec->mode == recording_mode::off)
      rewind_capture(loop.rewind, m, now);
    take_due_shots(loop, now);
    save_state_when_due(m, now, loop.state_saved);
    if (end_condition(loop, now, now_ms)) g_options.quit = true;
    if (g_options.turbo) continue;

    if (!g_options.hidden) {
      plat_overlay_keys();
      rewind_unavailable(loop, m);
      const state_request request = plat_take_state_request();
      if (request.key == state_key::record) {
        toggle_recording(loop);
      } else if (request.key == state_key::load && loop.rec->mode != recording_mode::off) {
        LOG_INFO_F("state: not loaded during a recording or a playback (F9 stops a recording)");
        plat_set_title((std::string(g_options.title) + " - NO STATE LOADS while recording (F9 stops it)").c_str());
      } else if (loop.rec->mode != recording_mode::playback) {
        state_requested(m, request, now.passes);
      }
      plat_redraw_if_needed();
    }
    if (loop.pause.paused) {
      // The PAUSED title stays; the rates start afresh on resume.
      previous = now;
      presented_previous = plat_display_counts().presented;
      last_title = now_ms;
    } else if (now_ms - last_title >= 1000.0) {
      const uint32_t presented_now = plat_display_counts().presented;
      char title[title_line_size];
      const title_inputs in{g_options.title,
                            m.name(),
                            &now,
                            &previous,
                            presented_now,
                            presented_previous,
                            (now_ms - last_title) / 1000.0,
                            plat_self_test_on(),
                            plat_sound_test_on()};
      build_title_line(in, title, sizeof title);
      std::snprintf(title + std::strlen(title), sizeof title - std::strlen(title), "%s", recording_word(loop));
      if (!g_options.hidden) plat_set_title(title);
      char status[160];
      status[0] = '\0';
      plat_stream_status(status, sizeof status);
      if (!(std::strstr(status, " 0 starved") && std::strstr(status, " 0 flushed"))) LOG_INFO_F("%s", status);
      previous = now;
      presented_previous = presented_now;
      last_title = now_ms;
    }
    plat_sleep_ms(1);
  }
}

// The exit report into the --stats file; a file that cannot be written is reported and skipped.
void write_stats_file(const char* path, const char* report) {
  errno = 0;
  std::FILE* f = std::fopen(path, "wb");
  bool ok = f != nullptr && std::fputs(report, f) >= 0;
  if (f) ok = std::fclose(f) == 0 && ok;
  const int error = creation_error(path, errno);
  if (!ok) LOG_ERROR_CONSOLE_F("stats: cannot write %s: %s", path, error ? std::strerror(error) : "?");
}

// A playback's verdict, said on the console and in the log: 3 when a checksum differed.
int playback_result(const recording_session& s, const machine_api& m) {
  if (s.mode != recording_mode::playback) return 0;
  if (s.differs_at != 0) {
    LOG_ERROR_F("playback differs from the recording at pass %lu", static_cast<unsigned long>(s.differs_at));
    std::printf("playback differs from the recording at pass %lu\n", static_cast<unsigned long>(s.differs_at));
    return 3;
  }
  machine_stats now{};
  m.stats(now);
  char text[160];
  if (now.passes >= s.rec.final_pass)
    std::snprintf(text, sizeof text, "playback matches the recording: %lu passes, %lu checksums equal",
                  static_cast<unsigned long>(s.rec.final_pass - s.rec.first_pass), static_cast<unsigned long>(s.checked));
  else
    std::snprintf(text, sizeof text, "playback stopped at pass %lu of %lu; %lu checksums equal so far",
                  static_cast<unsigned long>(now.passes), static_cast<unsigned long>(s.rec.final_pass),
                  static_cast<unsigned long>(s.checked));
  LOG_INFO_F("%s", text);
  std::printf("%s\n", text);
  return 0;
}

void exit_sequence(const loop_state& loop) {
  const machine_api& m = *loop.machine;
  machine_stats final_stats{};
  m.stats(final_stats);
  const double wall = (plat_clock_ms() - loop.t0) / 1000.0;
  const display_counts d = plat_display_counts();
  char report[exit_report_size];
  build_exit_report(m.name(), final_stats, wall, {d.vectors, d.clipped}, audio_output_totals(), report, sizeof report);
  audio_output_wav_complete();
  LOG_INFO_F("exit:\n%s", report);
  audio_output_log_totals();
  if (g_options.stats[0]) write_stats_file(g_options.stats, report);
  std::string why;
  if (!recording_end(*loop.rec, m, why)) LOG_ERROR_CONSOLE_F("recording: %s", why.c_str());
  m.stop();
  plat_shutdown();
}

}  // namespace

int shell_main(int argc, char** argv, const shell_hooks& hooks) {
  const char* const program = hooks.program ? hooks.program : program_name;
  if (argc <= 1) {
    if (hooks.launcher) return hooks.launcher(argc, argv);
    // The display-less program has no menu to show.
    std::fprintf(stderr,
                 "%s has no launcher; start a game with arguments, for example "
                 "--game corvane --hidden --passes 600 (--help lists them).\n",
                 program);
    return 1;
  }

  const char* wav_path = nullptr;
  std::string problem;
  switch (parse_command_line(argc, argv, g_options, &wav_path, &problem)) {
    case 0: break;
    case command_line_help: std::fputs(usage_text, stdout); return 0;
    case command_line_version: std::printf("%s %s\n", program, program_version); return 0;
    default:
      // Started with arguments means started from a terminal or a script: the reason and the
      // usage go to the console at once, and nothing waits on a dialog. A Windows program with a
      // window has no console, so there the usage is shown in a box too.
      std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), usage_text);
#ifdef _WIN32
      plat_message_box(g_options.title, usage_text);
#endif
      return 2;
  }
  // A playback's settings are in force from the platform's start on: the file is read first.
  recording_session rec;
  std::string playback_problem;
  const bool playback_read = !g_options.playback[0] || playback_prepare(rec, g_options.playback, playback_problem);
  // The platform start opens the log first thing; the WAV file comes after it, so that a file
  // that cannot be created is logged, and is completed on every way out from here on.
  const int platform = plat_init();
  if (wav_path) audio_output_wav_open(wav_path);
  if (platform != 0) {
    audio_output_wav_complete();
    log_close();
    return 1;
  }

  if (!playback_read) {
    LOG_ERROR_CONSOLE_F("playback: %s refused: %s", g_options.playback, playback_problem.c_str());
    audio_output_wav_complete();
    plat_shutdown();
    return 1;
  }
  if (g_options.record[0]) recording_prepare(rec, g_options.record);

  const machine_api* machine = hooks.choose_machine ? hooks.choose_machine(g_options.sequel) : nullptr;
  if (!machine) {
    msg_box(g_options.title, g_options.sequel ? "The sequel machine is not part of this build yet."
                                              : "The 1983 machine is not part of this build yet.");
    audio_output_wav_complete();
    plat_shutdown();
    return 1;
  }

  machine_config config;
  config.rev = g_options.revision == 1 ? 1 : 2;
  config.romdir = plat_rom_dir();
  config.script = g_options.script[0] ? g_options.script : nullptr;
  config.turbo = g_options.turbo ? 1 : 0;
  config.pokey_volume = plat_pokey_volume();
  config.speech_volume = plat_speech_volume();
  if (g_options.record[0] || g_options.playback[0]) config.nvram = rec.nvram;

  LOG_INFO_F("machine: %s, ROM revision %d, images in %s", machine->name(), config.rev, config.romdir);
  if (machine->start(config) != 0) {
    msg_box(g_options.title, machine->error());
    audio_output_wav_complete();
    plat_shutdown();
    return 1;
  }

  if (g_options.state[0]) load_state_file(*machine, g_options.state);
  std::string why;
  if (g_options.playback[0] && !playback_begin(rec, *machine, why)) {
    LOG_ERROR_CONSOLE_F("playback: %s refused: %s", g_options.playback, why.c_str());
    machine->stop();
    audio_output_wav_complete();
    plat_shutdown();
    return 1;
  }
  if (g_options.playback[0]) LOG_INFO_F("playback: %s, passes %lu to %lu", g_options.playback,
                                        static_cast<unsigned long>(rec.rec.first_pass),
                                        static_cast<unsigned long>(rec.rec.final_pass));
  if (g_options.record[0] && !recording_begin(rec, *machine, why))
    LOG_ERROR_CONSOLE_F("recording: %s not started: %s", g_options.record, why.c_str());

  loop_state loop{machine, plat_clock_ms(), 0, pause_clock{}, false, &rec, false, rewind_buffer{}};
  loop.rewind_on = machine->save_state && machine->load_state && machine->show_picture && g_settings.rewind_mib > 0 &&
                   !g_options.turbo && !g_options.hidden && plat_can_rewind();
  loop.rewind.limit = static_cast<size_t>(g_settings.rewind_mib) << 20;
  run_loop(loop);
  const int code = playback_result(rec, *machine);
  exit_sequence(loop);
  return code;
}
