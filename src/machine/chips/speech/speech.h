// Speech synthesizer (TMS5220 as used on the sound board), 8000 samples per second.
//
// The sound CPU writes bytes into a 16-byte FIFO; a speak-external command (a byte with
// bits 6-4 = 110) starts speech, after which the FIFO's bit stream is read as linear-prediction
// frames: energy, pitch and ten reflection coefficients, interpolated eight times per 200-sample
// frame and run through a ten-stage lattice filter excited by a chirp (voiced) or noise
// (unvoiced). The board pulls one sample per 189 sound-CPU cycles. Commands other than speak
// external are dropped.
#pragma once

#include <cstdint>

struct speech_state {
  uint8_t fifo[16];                  // input bytes
  int fifo_read;                     // ring index of the oldest byte
  int fifo_write;                    // ring index of the next free slot
  int fifo_count;                    // bytes held
  int fifo_bit;                      // bits already taken from the byte at fifo_read (0-7)
  bool external_mode;                // speak-external entered
  bool speaking;                     // talk status (TS)
  bool low_flag;                     // buffer low (BL): fewer than 8 bytes held
  bool empty_flag;                   // buffer empty (BE)
  bool irq_flag;                     // interrupt pending (no consumer on the boards)
  uint16_t prev_energy, prev_pitch;  // the frame before the newest parsed one
  int32_t prev_k[10];
  uint16_t next_energy, next_pitch;  // the newest parsed frame
  int32_t next_k[10];
  uint16_t cur_energy, cur_pitch;  // interpolated values in use
  int32_t cur_k[10];
  uint16_t goal_energy, goal_pitch;  // interpolation targets
  int32_t goal_k[10];
  int interp_step;    // sample within the current 25-sample interpolation step
  int frame_sample;   // sample within the 200-sample frame
  int pitch_phase;    // position in the pitch period
  int32_t lat_u[11];  // lattice forward values
  int32_t lat_x[10];  // lattice backward values
  uint32_t noise;     // 17-bit noise register
};

// FIFO emptied, buffer-low set, every other flag, parameter, counter and lattice value 0,
// noise register 1.
void speech_reset(speech_state& s);

// A write strobe: the byte is appended unless the FIFO is full (then it is lost).
void speech_write(speech_state& s, uint8_t byte);

// Status byte: TS in bit 7, BL in bit 6, BE in bit 5. Clears the interrupt flag.
uint8_t speech_status(speech_state& s);

// True while the FIFO holds fewer than 15 bytes (the board shows the inverse as busy).
bool speech_ready(const speech_state& s);

// Produces n samples (16-bit, 8000 Hz) into dst; n <= 0 or a null dst only runs the command
// phase.
void speech_generate(speech_state& s, int16_t* dst, int n);
