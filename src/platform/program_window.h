// The program's window, its GL context and its input, for a full-window program that is not a
// game run (the launcher). The pieces are the platform's own (the window system, the window
// registered as the platform's window, the context, raw input and the joysticks); callers reach
// them through these functions and never through the platform's record. The steps are the same
// ones plat_init takes for a game run, in the order the caller asks for them.
#pragma once

#include "platform/joystick.h"
#include "platform/raw_input.h"
#include "platform/window_system.h"

enum class window_start {
  ok,
  no_window_system,  // logged by the window system
  no_display,        // a window would be shown nowhere: the caller says why (no_display_text)
  no_window,         // the window could not be created (logged)
};

// The shared first steps of every windowed start: the window system, the check that its windows
// can be seen (only when need_display is set) and the hidden main window with the given title,
// registered as the platform's window. What came up before a failure stays up for the caller's
// close.
window_start program_window_open(const char* title, bool need_display);
// The window's GL context with the swap mode asked for: the mode obtained, or -1 (logged) when
// there is no context.
int program_window_gl(int swap_mode);
// Raw input and the joysticks, attached to the window.
void program_window_input();
// Everything program_window_open, _gl and _input brought up, in reverse, and the timer resolution
// back if program_window_fine_timer raised it. Pieces that never came up are left alone.
void program_window_close();

// The system timer at its finest while the program runs (undone by program_window_close).
void program_window_fine_timer();

// Every pending event: input to the window's raw input, what the rest means to the sink. True
// when the program was asked to quit.
bool program_window_pump(const window_event_sink& sink);
void program_window_present();
// The drawable size in pixels, as last read.
int program_window_width();
int program_window_height();
// Reads the drawable size; false (size kept) while minimised.
bool program_window_read_size();
// The viewport for a logical screen of lw x lh in a client area of width x height pixels; the
// size is kept as the window's size.
void program_window_viewport(int width, int height, int lw, int lh);

// The platform's window (null before it exists) and its replacement; whether it is full screen.
native_window plat_window();
void plat_set_window(native_window window);
bool plat_is_fullscreen();
bool program_window_up();
void program_window_show();  // shown and in front
void program_window_hide();
void program_window_minimise();
void program_window_restore();
bool program_window_minimised();
bool program_window_has_focus();
// Borderless full screen on or off (shown), then the new size is read: false while minimised.
bool program_window_toggle_fullscreen();
void program_window_hide_cursor();

// The window's keyboard and mouse state, and its joysticks.
raw_input_state& program_window_keys();
joystick_module& program_window_joysticks();
