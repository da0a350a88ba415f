// The game platform's run-loop glue (the platform interface's loop services are declared in
// shell/platform.h): the overlay's changes applied to the window, and the input poll at a given
// time.
#pragma once

#include "platform/options_overlay.h"
#include "shell/platform.h"

// Applies what the overlay changed: full screen, logical screen, swap mode, line metrics, the
// Esc latch, then saves the settings when asked.
void apply_overlay_result(const overlay_result& r);
// plat_overlay_keys at a given time in milliseconds.
void plat_overlay_keys_at(double now_ms);
// plat_poll_input at a given time in milliseconds.
void poll_input_at(control_state& out, double now_ms);
