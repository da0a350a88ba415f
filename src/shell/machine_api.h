// The interface every machine offers the shell, its start parameters and its counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct control_state;

// A recording's or a playback's hold on the machine, at each pass (the point where the main
// program's frame wait ends, where scripts apply, the same on every engine): the controls for the
// pass come from here instead of the live input of each run call, and every 60th pass hands
// over a checksum of what the game has made of them.
struct pass_input {
  void (*controls)(void* context, uint32_t pass, control_state& out);
  void (*checksum)(void* context, uint32_t pass, uint32_t crc);
  void* context;
};
constexpr uint32_t checksum_period = 60;

struct machine_config {
  int32_t rev = 2;               // ROM revision: 1, or 2
  const char* romdir = "";       // ROM directory resolved at platform start-up
  const char* script = nullptr;  // script file, or null
  int32_t turbo = 0;             // 1: run unpaced
  int32_t pokey_volume = 100;    // POKEY mix level in percent
  int32_t speech_volume = 100;   // speech mix level in percent
  const uint8_t* nvram = nullptr;      // 256 bytes: the NOVRAM's stored copy instead of the NVRAM file
};

struct machine_stats {
  uint64_t cycles = 0;          // main CPU cycles executed
  uint32_t passes = 0;          // per-pass callbacks from the main program's frame wait
  uint32_t pictures = 0;        // pictures handed to the display
  uint32_t irqs = 0;            // IRQ periods begun
  uint32_t irqs_lost = 0;       // IRQ periods begun while the previous IRQ was still pending
  uint32_t resets = 0;          // watchdog and requested board resets
  uint32_t watchdog_bites = 0;  // watchdog expiries
  uint32_t sound_resets = 0;    // sound CPU resets through the sound-reset port
  uint32_t swi = 0;             // entries into the halt trap
  uint32_t phase = 0;           // the game's phase byte at snapshot time
  uint32_t vectors = 0;         // lines drawn for the last picture
  uint32_t quit = 0;            // 1 once a script end event has been applied
};

// The operations, in the order the shell first calls them: name, start, then on success stats,
// repeatedly run and stats, stats, stop. After a failed start only error is called.
struct machine_api {
  const char* (*name)();
  int (*start)(const machine_config& config);  // 0 on success
  const char* (*error)();                      // last failure, shorter than machine_error_size
  void (*stats)(machine_stats& out);
  void (*run)(double now_ms);  // runs up to the given wall-clock time
  void (*stop)();
  // Save states, null on a machine that has none. save_state appends the machine's whole state to
  // out (what the state file wraps); load_state reads such bytes back, and only when they are
  // complete, of this machine's ROM set and readable does it replace the running state: otherwise
  // it returns 1 with the reason in error and the machine runs on untouched. 0 on success.
  int (*save_state)(std::vector<uint8_t>& out);
  int (*load_state)(const uint8_t* data, size_t size, char* error, size_t error_size);
  // The ROM set's identity after a start: each image's size and CRC-32, in the machine's order
  // (the same on every engine of a game).
  void (*rom_identity)(std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs);
  // Recording or playback from the next pass on (null: live input at every run call again).
  void (*set_input)(const pass_input* input);
  // The picture of the state now (after a load: what a rewind shows) to the display again.
  void (*show_picture)();
};

// Room for a message that names two folders of up to max_path characters besides its text.
constexpr int machine_error_size = 2048;
