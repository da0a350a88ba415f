// A test board for the sequel demo programs on the interpreter core: the sequel's two CPU maps
// (ROM-set select, bank window with the demo's bank rule, I/O window, sound board), the IRQ every
// 6144 cycles with lost IRQs counted, the watchdog at 0x30000 cycles, and the chips. It stands in
// for the machine in src/machine/sequel in the program tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drv_set.h"
#include "machine/chips/mathbox/mathbox.h"
#include "machine/chips/novram.h"
#include "machine/chips/pokey/pokey.h"
#include "machine/chips/riot.h"
#include "machine/chips/speech/speech.h"
#include "machine/chips/vector/avg.h"
#include "machine/cpu6809/cpu6809.h"

namespace drv_test {

struct stroke {
  float x0, y0, x1, y1;  // machine screen units: centre (125, 140), y grows downwards
  uint32_t colour;       // colour_word: blue in bits 16-23, green 8-15, red 0-7
  int intensity;
};

struct drv_board {
  drv_images rom;
  uint8_t main[0x10000]{};  // main image (RAM and primary set)
  cpu6809 cpu{}, sound_cpu{};
  bus_region main_reads[2]{}, main_writes[2]{}, sound_reads[2]{}, sound_writes[2]{};
  uint8_t sound[0x10000]{};
  avg_state avg{};
  mathbox_state mathbox{};
  novram_state novram{};
  riot_state riot{};
  speech_state speech{};
  pokey_state pokeys[4]{};
  uint64_t pokey_time = 0;

  uint8_t in0 = 0xDF, in1 = 0x34, pitch = 0x80, yaw = 0x80, sndtest = 0x10, adc = 0x80;
  uint8_t latch[8]{};
  uint8_t bank = 3;
  uint8_t to_sound = 0, to_main = 0, port_a_last = 0, speech_status = 0;
  uint64_t cycles = 0, sound_cycles = 0, next_irq = 6144, last_kick = 0, next_speech = 189;
  bool irq_outstanding = false;

  // What the tests look at.
  uint32_t irqs = 0, irqs_lost = 0, bites = 0, bank_selections = 0, pictures = 0, alt_steps = 0;
  bool selected_since_reset = false;
  uint32_t unselected_window_reads = 0;  // window reads after a reset before any bank selection
  uint32_t keep_picture = 0;             // picture number (1-based) to keep in kept
  std::vector<stroke> picture, last, kept;
  std::vector<uint8_t> commands;                                // bytes the main CPU wrote to the sound latch
  std::vector<uint8_t> phases{0};                               // the phase byte's values, each change appended
  uint64_t pokey_samples = 0, pokey_loud = 0, speech_loud = 0;  // samples above a small level
};

std::unique_ptr<drv_board> make_board(const drv_images& images);
// Runs the main CPU (and the sound CPU in step) for at least `count` more cycles.
void run_cycles(drv_board& b, uint64_t count);
// Runs until `count` more pictures have been handed over (or a limit of cycles passes).
void run_pictures(drv_board& b, uint32_t count);
// The main CPU's view of an address (RAM, ROM as selected, bank window).
uint8_t main_peek(const drv_board& b, uint16_t address);

}  // namespace drv_test
