// Machine audio assembly: joins the four POKEYs (44100 Hz) and the speech synthesizer
// (8000 Hz) of one machine into one 44100 Hz mono stream.
//
// The sound board pushes each speech sample into the speech ring as it is made, with the sound-CPU
// cycle at which its period begins; at the end of every run slice the machine calls
// audio_mix_pending, which catches the POKEYs up and mixes every complete block: speech held
// sample-and-hold to the output rate, the two volumes applied, clamped to 16 bits and handed to
// the sink (the shell's audio output, through the platform interface). Samples the POKEYs dropped
// because mixing fell behind are reported to the sink as well.
//
// Every output sample has a time: output sample k of the POKEYs begins at k x clock / rate sound
// cycles (plus the time a one-second cut skipped). It shows the latest speech sample whose period
// began at or before that time, and it is mixed only once the speech up to that time is complete
// (speech_known), so what it holds never depends on where a run slice or a catch-up happened to
// end: the output is a function of emulated time alone. The rest waits in the POKEYs' rings for
// the next mix.
#pragma once

#include <cstdint>

#include "machine/chips/pokey/pokey.h"

constexpr int speech_ring_size = 16384;
constexpr int audio_block_size = 2048;

// Where finished blocks go; a null push discards them. overruns (may be null) receives the four
// POKEYs' ring_overruns totals after a mix in which they changed, and after the first mix.
struct audio_sink {
  void (*push)(void* context, const int16_t* samples, int count);
  void (*overruns)(void* context, const uint64_t* per_pokey, int count);
  void* context;
};

struct machine_audio {
  int16_t speech_ring[speech_ring_size];     // speech samples, indexed by speech_count & 0x3FFF
  uint64_t speech_begin[speech_ring_size];   // sound cycle at which each one's period begins
  uint64_t speech_count;                     // speech samples produced since machine start
  uint64_t speech_next;                      // the first speech sample no output sample has reached
  uint64_t speech_known;                     // sound cycle before which every speech sample is pushed
  int16_t speech_hold;                       // last speech value used
  uint64_t mixed_count;                      // output samples produced since machine start
  uint64_t pokey_skipped;                    // sound cycles the POKEYs skipped (one-second cuts)
  int16_t pokey_block[4][audio_block_size];  // samples drained from the POKEYs
  int16_t mix_block[audio_block_size];       // the mixed block
  int pokey_volume;                          // percent-like scale: each POKEY enters at volume/400
  int speech_volume;                         // speech enters at volume/200
  uint64_t pokey_overruns[4];                // the POKEYs' ring_overruns as last reported
  bool overruns_reported;                    // reported at least once
};

// Rings and counters to zero; stores the two volumes ([sound] pokey_volume, speech_volume).
void audio_machine_init(machine_audio& m, int pokey_volume, int speech_volume);

// One speech sample from the sound board (8000 Hz) whose period begins at sound cycle begin
// (not before the previous sample's).
void audio_push_speech(machine_audio& m, int16_t sample, uint64_t begin);

// Every speech sample whose period begins before sound cycle t has been pushed (the speech tick
// has reached t, or a reset restarted the speech clock at t). Never moves back.
void audio_speech_known(machine_audio& m, uint64_t t);

// Mixes every complete block from the four POKEYs' rings: repeatedly takes the smallest number
// of samples available in all four (at most 2048) that begin before speech_known, mixes them
// with the speech and pushes the block to the sink, then reports the POKEYs' overruns when they
// changed. Returns the number of samples mixed.
int audio_mix_blocks(machine_audio& m, pokey_state* pokeys, const audio_sink& sink);

// Brings the four POKEYs, which share pokey_time, up to sound_cycle (pokey_catch_up, with its
// one-second cut) in pieces of about 640 samples, mixing whenever their rings are half full, so a
// long gap (a run slice after a stall, a write after a long silence) drops nothing. Returns the
// number of samples mixed.
int audio_catch_up(machine_audio& m, pokey_state* pokeys, uint64_t& pokey_time, uint64_t sound_cycle,
                   const audio_sink& sink);

// End of a run slice: audio_catch_up, then mixes every complete block. Returns the number of
// samples mixed.
int audio_mix_pending(machine_audio& m, pokey_state* pokeys, uint64_t& pokey_time, uint64_t sound_cycle,
                      const audio_sink& sink);
