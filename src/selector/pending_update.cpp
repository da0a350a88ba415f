// Branch-local stand-in for the update check until its module is merged: no check, and the
// update button reports a failed check.
#include <cstdio>

#include "selector/update.h"

int check_thread(update_state&, const update_config&) { return 0; }

int update(update_state& state, const update_config&, const char*) {
  std::snprintf(state.status_text, sizeof state.status_text, "UPDATE CHECK FAILED");
  return 0;
}
