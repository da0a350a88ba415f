// A small test board for the Corvane demo programs on the interpreter core: the main board's map
// (vector RAM, vector ROM, I/O window, program RAM and mathbox RAM, banked window), an IRQ every
// 6144 cycles, the watchdog, the vector generator, mathbox and NOVRAM; and the sound board's map
// (latches, RIOT with the speech strobes, POKEY writes, speech chip). The full machine lives in
// src/machine/corvane; this is only what the program tests need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/chips/mathbox/mathbox.h"
#include "machine/chips/novram.h"
#include "machine/chips/riot.h"
#include "machine/chips/speech/speech.h"
#include "machine/chips/vector/avg.h"
#include "machine/cpu6809/cpu6809.h"

namespace demo_test {

// The loose image files of the demo set, read from <build>/bin/roms.
struct demo_images {
  std::vector<uint8_t> main_rev2, main_rev1, bank1, sound, mathbox, avgprom;
};
// Reads all six files; returns an empty string or a message.
std::string load_demo_images(demo_images& out);

struct stroke {
  float x0, y0, x1, y1;  // machine screen units (centre 125, 140; y grows downwards)
  uint32_t colour;       // colour_word
  int intensity;
};

constexpr uint64_t irq_period = 6144;
constexpr uint64_t watchdog_limit = 196608;

struct main_board {
  cpu6809 cpu{};
  bus_region reads[8]{}, writes[8]{};
  uint8_t mem[0x10000]{};  // the main CPU's address space (bank 0 in the window)
  uint8_t bank1[0x2000]{};
  uint8_t bank = 0;
  uint64_t cycles = 0, next_irq = irq_period;
  avg_state avg{};
  mathbox_state mathbox{};
  novram_state novram{};
  uint8_t avgprom[256]{};
  uint8_t in0 = 0xDF, in1 = 0x34, pitch = 0x80, yaw = 0x80, adc = 0x80;
  bool sound_busy = false;  // main-to-sound latch shown as full

  // What the tests look at.
  uint64_t last_kick = 0, max_kick_gap = 0;
  uint32_t kicks = 0, bites = 0, irqs = 0, irq_entries = 0, hook_passes = 0, swis = 0;
  uint32_t go_while_drawing = 0, go_writes = 0, pictures = 0, mathbox_runs = 0, divides = 0, bank1_selects = 0;
  std::vector<uint8_t> sound_commands;
  std::vector<stroke> picture;       // strokes of the picture being handed over
  std::vector<stroke> last_picture;  // the last picture handed over
  uint32_t keep_picture = 0;         // picture number to keep in kept_picture (1-based)
  std::vector<stroke> kept_picture;
};

// Fresh board with the images: memory loaded, chips initialised, CPU reset through 0xFFFE.
std::unique_ptr<main_board> make_main_board(const demo_images& images, const std::vector<uint8_t>& main_image);
// Runs until at least `count` more cycles have passed. A watchdog expiry resets the CPU and
// counts a bite.
void run_main(main_board& b, uint64_t count);
// Runs until the hook point has been passed `passes` more times (or `limit` cycles pass).
void run_passes(main_board& b, uint32_t passes, uint64_t limit = 400000000);
// One interpreter step with the board's bookkeeping (no IRQ timing); returns its cycles.
int step_main(main_board& b);

struct pokey_write {
  uint64_t cycle;
  int chip, reg;
  uint8_t value;
};

struct sound_board {
  cpu6809 cpu{};
  bus_region reads[8]{}, writes[8]{};
  uint8_t mem[0x10000]{};
  uint64_t cycles = 0, next_speech = 189;
  riot_state riot{};
  speech_state speech{};
  uint8_t main_to_sound = 0, sound_to_main = 0, speech_status = 0, port_a_last = 0;
  bool test_switch = false;
  std::vector<pokey_write> pokeys;
  std::vector<uint8_t> speech_bytes;
  uint32_t status_reads = 0, irq_entries = 0, idle_passes = 0;
  int speech_peak = 0;
  uint64_t speech_samples_loud = 0;
};

std::unique_ptr<sound_board> make_sound_board(const demo_images& images, bool test_switch);
void run_sound(sound_board& b, uint64_t count);
// A command from the main board: the latch, its full flag and the PA7 edge.
void send_command(sound_board& b, uint8_t command);

}  // namespace demo_test
