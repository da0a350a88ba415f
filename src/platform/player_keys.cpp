// Pause and snapshot keys.
#include "platform/player_keys.h"

#include "base/log.h"
#include "base/paths.h"
#include "platform/mixer.h"
#include "platform/plat_init.h"
#include "platform/plat_state.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/snap_names.h"

// Toggles the shared pause flag, silencing the audio stream only on the way into a pause, and
// saves snapshots under generated names.
void toggle_pause() {
  g_plat.paused = !g_plat.paused;
  if (g_plat.paused) stream_pause();
}

bool plat_paused() { return g_plat.paused; }

bool plat_rewind_held() {
  return key_down(g_plat.raw, vk::back) && !g_plat.overlay.open && !g_plat.chooser.open;
}

bool plat_can_rewind() { return true; }

state_request plat_take_state_request() {
  const state_request r = g_plat.state;
  g_plat.state = state_request{};
  return r;
}

int take_snapshot() {
  char path[max_path + 1];
  // Without a usable path nothing is rendered, and 1 is returned without a log line here.
  if (!next_snapshot_path(exe_dir(), g_options.sequel ? "drv" : "corvane", path, sizeof path)) return 1;
  const int result = save_shot(path);
  if (result == 0) LOG_INFO_F("snapshot: %s", path);
  else LOG_ERROR_F("snapshot: %s FAILED", path);
  return result;
}
