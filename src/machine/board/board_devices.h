// The devices of the 1983 main board and its sound board, which every machine shares: input
// latches, the output latch, the latches between the two boards, the chips, and the two
// decoders that put them on the CPUs' buses (the main I/O window 0x4300-0x47FF and the sound
// CPU's I/O half). The record knows no CPU and no memory map; board actions that reach the CPUs
// or the board's timing (watchdog, IRQ acknowledge, sound reset, pictures) go through
// board_actions.
#pragma once

#include <array>
#include <cstdint>

#include "machine/board/machine_audio.h"
#include "machine/board/script.h"
#include "machine/chips/mathbox/mathbox.h"
#include "machine/chips/novram.h"
#include "machine/chips/pokey/pokey.h"
#include "machine/chips/riot.h"
#include "machine/chips/speech/speech.h"
#include "machine/chips/vector/avg.h"
#include "shell/platform.h"

// Timing facts of the board, in main-CPU cycles unless said otherwise.
constexpr uint64_t irq_period = 6144;
constexpr uint64_t watchdog_limit_cycles = 0x30000;
constexpr uint64_t speech_period = 189;     // sound-CPU cycles per 8 kHz speech sample
constexpr uint16_t phase_address = 0x4841;  // RAM byte of the game's phase (statistics)

struct board_devices {
  // input latches, active low, named as the script keywords
  uint8_t in0, in1, dsw0, dsw1, pitch, yaw, sndtest;
  uint8_t adc;              // result of the channel last started
  uint8_t output_latch[8];  // 0x4680-0x4687
  uint8_t bank_latch;       // bit 7 of the last write to 0x4684 (the board's ROM bank select)

  // sound board: the two latch data bytes (their full flags are RIOT port A inputs 7 and 6)
  uint8_t main_to_sound, sound_to_main;
  uint8_t speech_status;  // latched by the last speech read strobe
  uint8_t port_a_last;    // last port A output value (strobe edges)
  uint64_t sound_time;    // sound-CPU cycle of the access being decoded (RIOT, POKEY catch-up)
  uint64_t pokey_time;    // sound-CPU cycle the four POKEYs have reached

  avg_state avg;
  mathbox_state mathbox;
  novram_state novram;
  riot_state riot;
  pokey_state pokeys[4];
  speech_state speech;
  machine_audio audio;
  audio_sink audio_out;
};

// What main-board writes do beyond the devices: each is the owning board's.
struct board_actions {
  void (*watchdog_kick)();            // 0x4640-0x465F
  void (*irq_acknowledge)();          // 0x4660-0x467F
  void (*sound_reset)();              // 0x46E0-0x46FF
  void (*picture_handed)(int lines);  // a picture went to the display (go or reset strobe)
};

// Idle input latches: in0 0xDF, in1 0x34, dsw0 0x84, dsw1 0x02, pitch and yaw 0x80, sndtest 0x10.
void devices_init_inputs(board_devices& d);

// The start-up links to the platform, the same on every machine: both DIP switch banks, the
// NVRAM file into the NOVRAM's stored copy, the four POKEYs (1,512,000 Hz clock, 44,100 Hz out,
// 20 Hz DC filter) and the audio assembly with its two volumes, pushing to the platform's stream.
// The vector generator's picture as it stands (a state just loaded) to the display again, uncounted.
void devices_show_picture(const board_devices& d);

// nvram (256 bytes), when given, is the stored copy instead of the file's.
void devices_connect_platform(board_devices& d, int pokey_volume, int speech_volume, const uint8_t* nvram);

// What a recording checks every checksum_period passes: the CRC-32 of the main CPU's RAM (vector
// RAM 0x0000-0x2FFF, work RAM 0x4800-0x4EFF and the mathbox RAM 0x5000-0x5FFF of main_memory)
// and of the NOVRAM cells: what the game has made of its inputs, on which the engines agree at a
// pass. Left out are the stack page 0x4F00-0x4FFF (the recompiled code keeps its return
// addresses natively, so the stacked bytes differ) and the sound board (whose timing differs).
uint32_t devices_pass_checksum(const board_devices& d, const uint8_t* main_memory);

// Rebuilds the input latches from a control snapshot (dsw0 and dsw1 untouched).
void devices_live_input(board_devices& d, const control_state& c);

// The script event names with their targets in d (kinds, latches and masks of the board).
constexpr size_t script_name_count = 19;
std::array<script_name, script_name_count> devices_script_names(board_devices& d);

// Main I/O window, addresses 0x4000-0x47FF (below 0x4300 nothing answers). t is the vector
// clock: main-CPU cycles x 8.
uint8_t io_window_read(board_devices& d, uint16_t addr, uint64_t t);
void io_window_write(board_devices& d, const board_actions& act, uint16_t addr, uint8_t value, uint64_t t);

// Whether an access to the main I/O window reaches the sound board: the latches between the
// boards (0x4400, and 0x4401 for reads) and the sound reset (writes to 0x46E0-0x46FF).
inline bool io_window_reaches_sound_board(uint16_t addr, bool write) {
  if (write) return addr == 0x4400 || (addr >= 0x46E0 && addr <= 0x46FF);
  return addr == 0x4400 || addr == 0x4401;
}

// Whether a main write to the I/O window sets the bank latch (the output latch at 0x4684, every
// 0x4680-0x469F address whose low three bits are 4).
inline bool io_window_sets_bank_latch(uint16_t addr) { return addr >= 0x4680 && addr <= 0x469F && (addr & 7) == 4; }

// Sound CPU I/O half, addr already reduced to 15 bits and outside RAM and ROM: the latch from the
// main board, the RIOT and the POKEYs, at d.sound_time.
uint8_t sound_io_read(board_devices& d, uint16_t addr);
void sound_io_write(board_devices& d, uint16_t addr, uint8_t value);

// RIOT zeroed with the board's port callbacks: port A carries the latch flags, the test switch and
// the speech strobes; port B the speech byte and status.
void sound_ports_install(board_devices& d);

// The sound-board part of every machine reset at main-CPU cycle t: RIOT reset, latch bytes,
// strobe memory and speech status cleared, speech chip reset. The POKEYs keep their state.
void sound_devices_reset(board_devices& d, uint64_t t);

// The main side of the latches.
void main_write_sound_latch(board_devices& d, uint8_t value);
uint8_t main_read_sound_latch(board_devices& d);
uint8_t main_read_latch_status(const board_devices& d);
