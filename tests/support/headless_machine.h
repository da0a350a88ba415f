// The platform of a machine test: the headless one, fresh, for turbo runs without an NVRAM file,
// with an empty picture ring. False when the ring cannot be allocated.
#pragma once

#include "platform/headless/headless.h"
#include "shell/options.h"
#include "shell/settings.h"

inline bool fresh_headless_turbo() {
  g_options = run_options{};
  g_options.turbo = true;
  g_options.no_nvram = true;
  g_settings = platform_settings{};
  headless() = headless_state{};
  return ring_init(headless().ring);
}
