// The platform interface: everything the shell's run loop and the machines need from the window
// system, the input devices, the files beside the program and the audio device. A headless
// build implements all of it without a display (headless_platform.cpp); the SDL shell
// implements the same functions with a window, the beam renderer and an audio stream. Exactly
// one implementation is linked into a program.
#pragma once

#include <cstddef>
#include <cstdint>

// Control positions and switches, one byte each, produced once per pass.
struct control_state {
  uint8_t pitch;    // 0-255, centre 0x80: vertical yoke position
  uint8_t yaw;      // 0-255, centre 0x80: horizontal yoke position
  uint8_t firel;    // left trigger
  uint8_t firer;    // right trigger
  uint8_t thumbl;   // left thumb button
  uint8_t thumbr;   // right thumb button
  uint8_t coinl;    // left coin switch
  uint8_t coinr;    // right coin switch
  uint8_t coinaux;  // auxiliary coin switch
  uint8_t slam;     // slam (tilt) switch
  uint8_t test;     // self-test switch
  uint8_t diag;     // diagnostic switch
  uint8_t sndtest;  // sound board test switch
};
static_assert(sizeof(control_state) == 13);

// The display's counters for the title line, the shot log and the exit report.
struct display_counts {
  uint32_t presented;             // frames presented (pictures/s of the title line)
  uint32_t pictures;              // pictures closed
  uint32_t vectors;               // strokes handed in while a picture was open
  uint32_t clipped;               // strokes wholly outside the visible window
  uint32_t last_picture_vectors;  // strokes stored in the last closed picture
};

// ---- start-up and shutdown ---------------------------------------------------------------
// Opens the log, the window (hidden with --hidden), the configuration and the devices, reading
// the settings as the start-up order gives them. Uses g_options. 0 on success.
int plat_init();
// Releases everything in reverse order; logs "closing" and closes the log.
void plat_shutdown();
// Settings the shell hands to the machine: the resolved ROM directory and the mix levels.
const char* plat_rom_dir();
int plat_pokey_volume();
int plat_speech_volume();
int plat_volume();  // [sound] volume: master volume in percent, 0 disables audio

// ---- run loop ----------------------------------------------------------------------------
double plat_clock_ms();  // milliseconds from a monotonic high-resolution clock
void plat_sleep_ms(int ms);
bool plat_pump_messages();     // dispatches pending window events; true when a quit arrived
void plat_overlay_keys();      // options-overlay key handling
void plat_redraw_if_needed();  // the present-if-needed rule
void plat_set_title(const char* text);
void plat_message_box(const char* caption, const char* text);  // modal warning box
// Writes the last picture to path: a PNG of the shot size (shot_shape.h), or a .vec dump when
// the path ends in ".vec". 0 on success.
int plat_save_shot(const char* path);
void plat_stream_status(char* out, size_t size);  // audio stream status text (at most 159)
display_counts plat_display_counts();
bool plat_self_test_on();
bool plat_sound_test_on();
// The player paused the game (P or Pause): the run loop then leaves the machine alone.
bool plat_paused();
// A save-state request of the player's since the last call, taken once: F5 saves and F7 loads
// the quick slot (1); the slot chooser (Shift+F5, Shift+F7) names another.
enum class state_key { none, save, load, record };  // record: F9 starts or stops a recording
struct state_request {
  state_key key = state_key::none;
  int slot = 1;  // 1-9
};
state_request plat_take_state_request();
// Backspace is held (and the options page and the slot chooser are closed): the game steps back.
bool plat_rewind_held();
// The player has a key to step back with (a window has one): without it the run loop keeps no
// history, which would cost a save state every other pass for nothing.
bool plat_can_rewind();

// ---- machine services --------------------------------------------------------------------
void plat_begin_picture();
// A stroke in machine coordinates (centre 125,140; y down), colour_word and intensity.
void plat_draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity);
void plat_end_picture();
uint8_t plat_dip_switch(int n);                     // [dips] dsw0 / dsw1
bool plat_widescreen();                             // [main] widescreen as in force now (the overlay may change it)
int plat_nvram_read(uint8_t* buffer, size_t size);  // 0 when exactly size bytes were read
int plat_nvram_write(const uint8_t* data, size_t size);  // 0 when written or NVRAM is off
void plat_poll_input(control_state& out);

// Audio: the machines open the stream at start, push mixed 44100 Hz mono blocks, close at stop.
// Pushing counts the statistics and records the WAV file (the shell's audio_output, the same on
// every platform); the stream itself is the platform's.
int plat_audio_open(int rate);  // 0 when the stream is open; -1 when refused or failed
void plat_audio_push(const int16_t* samples, int n);
// The machine's sound chips' totals of samples dropped from their full output rings, one per
// chip; logged with the audio totals at exit.
void plat_audio_overruns(const uint64_t* per_chip, int count);
void plat_audio_close();
// Stream hand-off used by plat_audio_push while the stream is open (at most 512 samples).
void plat_stream_push(const int16_t* samples, int n);
int plat_stream_open(int rate);  // 0 on success
void plat_stream_close();
