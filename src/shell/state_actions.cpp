// Save states in the run loop: files, slots, log lines and title messages.
#include "shell/state_actions.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "shell/options.h"
#include "shell/state_file.h"

namespace {

// A message in the window's title until the next statistics title replaces it.
void tell(const std::string& text) {
  if (!g_options.hidden && !g_options.turbo) plat_set_title((std::string(g_options.title) + " - " + text).c_str());
}

// Whether m keeps states; when not, says why and how to get them.
bool has_states(const machine_api& m) {
  if (m.save_state && m.load_state) return true;
  LOG_ERROR_CONSOLE_F(
      "state: the machine '%s' keeps no save states; set save_states=1 in [main] of corvane.ini (the 1983 game "
      "then runs on the interpreted 6809 cores)",
      m.name());
  tell("NO SAVE STATES on this engine (corvane.ini [main] save_states=1)");
  return false;
}

}  // namespace

// The state writer, the reader and the slot path all take this word, so a save and a later load of
// the same game agree on it.
const char* state_game_name() { return g_options.sequel ? "drv" : "corvane"; }

// An empty why is the mark of success: each failing branch fills it, and the successful write
// clears it before the test below.
bool save_state_file(const machine_api& m, const char* path, uint32_t pass) {
  if (!has_states(m)) return false;
  std::vector<uint8_t> state;
  std::string why;
  if (m.save_state(state) != 0) why = "the machine could not save its state";
  else if (write_state_file(path, state_game_name(), {pass, static_cast<int64_t>(std::time(nullptr))}, state, why))
    why.clear();
  else why = "cannot write " + std::string(path) + ": " + why;
  if (!why.empty()) {
    LOG_ERROR_CONSOLE_F("state: pass %lu not saved: %s", static_cast<unsigned long>(pass), why.c_str());
    tell("STATE NOT SAVED: " + why);
    return false;
  }
  LOG_INFO_F("state: pass %lu saved to %s (%lu bytes)", static_cast<unsigned long>(pass), path,
             static_cast<unsigned long>(state.size() + state_header_size + 4));
  tell("STATE SAVED (pass " + std::to_string(pass) + ")");
  return true;
}

// Reading and the machine's own load can each refuse; both end in the same message, with why
// holding the reason from whichever step failed.
bool load_state_file(const machine_api& m, const char* path) {
  if (!has_states(m)) return false;
  std::vector<uint8_t> state;
  std::string why;
  if (read_state_file(path, state_game_name(), state, why)) {
    // Zeroed, so that why becomes an empty string and not stray bytes if the machine gives no
    // text.
    char error[machine_error_size] = {};
    if (m.load_state(state.data(), state.size(), error, sizeof error) == 0) {
      // The statistics are read after the load, so the pass reported is the one the machine now
      // stands at.
      machine_stats now{};
      m.stats(now);
      LOG_INFO_F("state: loaded %s (pass %lu)", path, static_cast<unsigned long>(now.passes));
      tell("STATE LOADED (pass " + std::to_string(now.passes) + ")");
      return true;
    }
    why = error;
  }
  LOG_ERROR_CONSOLE_F("state: %s refused: %s; the game goes on", path, why.c_str());
  tell("STATE NOT LOADED: " + why);
  return false;
}

void save_state_when_due(const machine_api& m, const machine_stats& now, bool& done) {
  // Reaching or passing the number is enough, since one turn of the loop may run several passes:
  // with 600 asked for and counts of 598 and then 603, the state is saved at 603.
  if (done || !g_options.save_state[0] || now.passes < g_options.save_state_pass) return;
  // Set before the save, so a failed one is reported once and not tried again on every turn of the
  // loop.
  done = true;
  save_state_file(m, g_options.save_state, now.passes);
}

void state_requested(const machine_api& m, const state_request& request, uint32_t pass) {
  // Slots run from 1 to 9; a request outside them is dropped without a message.
  if (request.key == state_key::none || request.slot < 1 || request.slot > 9) return;
  const std::string path = state_slot_path(exe_dir(), state_game_name(), request.slot);
  // Every key but save ends up as a load here, so the run loop must take the record key itself,
  // and hold back loads during a recording, before calling.
  if (request.key == state_key::save) save_state_file(m, path.c_str(), pass);
  else load_state_file(m, path.c_str());
}
