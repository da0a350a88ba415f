// Machine audio assembly: speech ring, sample-and-hold to 44100 Hz, volumes and clamping.
#include "machine/board/machine_audio.h"

#include <algorithm>
#include <cstring>

void audio_machine_init(machine_audio& m, int pokey_volume, int speech_volume) {
  std::memset(&m, 0, sizeof m);
  m.pokey_volume = pokey_volume;
  m.speech_volume = speech_volume;
}

void audio_push_speech(machine_audio& m, int16_t sample, uint64_t begin) {
  const uint64_t slot = m.speech_count & (speech_ring_size - 1);
  m.speech_ring[slot] = sample;
  m.speech_begin[slot] = begin;
  ++m.speech_count;
}

void audio_speech_known(machine_audio& m, uint64_t t) { m.speech_known = std::max(m.speech_known, t); }

namespace {

// Output sample k begins at (k x clock + skipped x rate) / rate sound cycles; times are compared
// scaled by rate, exactly.
uint64_t scaled_begin(const machine_audio& m, const pokey_state& p, uint64_t k) {
  return k * p.clock + m.pokey_skipped * p.rate;
}

// How many of the n output samples from index k on begin before speech_known.
int samples_with_known_speech(const machine_audio& m, const pokey_state& p, uint64_t k, int n) {
  if (m.speech_known <= m.pokey_skipped) return 0;
  // Indexes below `end` begin before speech_known: index x clock < (known - skipped) x rate.
  const uint64_t end = ((m.speech_known - m.pokey_skipped) * p.rate + p.clock - 1) / p.clock;
  if (end <= k) return 0;
  return static_cast<int>(std::min<uint64_t>(end - k, static_cast<uint64_t>(n)));
}

// Samples the ring no longer holds are passed over.
void pass_overwritten_speech(machine_audio& m) {
  if (m.speech_count - m.speech_next > speech_ring_size) m.speech_next = m.speech_count - speech_ring_size;
}

// The scaled time at which the held value moves next: the begin of the next speech sample, or
// never when there is none.
uint64_t next_speech_change(const machine_audio& m, uint32_t rate) {
  if (m.speech_next >= m.speech_count) return UINT64_MAX;
  return m.speech_begin[m.speech_next & (speech_ring_size - 1)] * rate;
}

// Moves the held value to the latest speech sample whose period began at or before the scaled
// time t (overwritten samples passed over already).
void hold_speech_at(machine_audio& m, uint32_t rate, uint64_t t) {
  while (m.speech_next < m.speech_count) {
    const uint64_t slot = m.speech_next & (speech_ring_size - 1);
    if (m.speech_begin[slot] * rate > t) break;
    m.speech_hold = m.speech_ring[slot];
    ++m.speech_next;
  }
}

void report_overruns(machine_audio& m, const pokey_state* pokeys, const audio_sink& sink) {
  bool changed = !m.overruns_reported;
  for (int i = 0; i < 4; ++i) {
    changed |= pokeys[i].ring_overruns != m.pokey_overruns[i];
    m.pokey_overruns[i] = pokeys[i].ring_overruns;
  }
  // Without a callback the totals are still stored, but overruns_reported stays false.
  if (!changed || sink.overruns == nullptr) return;
  m.overruns_reported = true;
  sink.overruns(sink.context, m.pokey_overruns, 4);
}

}  // namespace

int audio_mix_blocks(machine_audio& m, pokey_state* pokeys, const audio_sink& sink) {
  int total = 0;
  for (;;) {
    int n = audio_block_size;
    for (int i = 0; i < 4; ++i) n = std::min(n, pokey_samples_available(pokeys[i]));
    // The POKEY index of the oldest sample in the rings: those mixed and those dropped before it.
    const uint64_t first = m.mixed_count + pokeys[0].ring_overruns;
    n = samples_with_known_speech(m, pokeys[0], first, n);
    if (n <= 0) break;
    for (int i = 0; i < 4; ++i) pokey_read_samples(pokeys[i], m.pokey_block[i], n);
    // No speech sample arrives while a block is mixed: the hold moves only where the next one begins.
    const uint32_t rate = pokeys[0].rate;
    pass_overwritten_speech(m);
    uint64_t t = scaled_begin(m, pokeys[0], first);
    uint64_t change = next_speech_change(m, rate);
    for (int j = 0; j < n; ++j, t += pokeys[0].clock) {
      if (t >= change) {
        hold_speech_at(m, rate, t);
        change = next_speech_change(m, rate);
      }
      const int64_t p = int64_t{m.pokey_block[0][j]} + m.pokey_block[1][j] + m.pokey_block[2][j] + m.pokey_block[3][j];
      const int64_t v = p * m.pokey_volume / 400 + int64_t{m.speech_hold} * m.speech_volume / 200;
      m.mix_block[j] = static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
    }
    m.mixed_count += static_cast<uint64_t>(n);
    if (sink.push != nullptr) sink.push(sink.context, m.mix_block, n);
    total += n;
  }
  report_overruns(m, pokeys, sink);
  return total;
}

int audio_catch_up(machine_audio& m, pokey_state* pokeys, uint64_t& pokey_time, uint64_t sound_cycle,
                   const audio_sink& sink) {
  if (sound_cycle <= pokey_time) return 0;
  constexpr uint64_t piece = 22000;      // sound cycles: about 640 samples at 44100 Hz
  constexpr uint64_t longest = 1512000;  // the one-second cut of pokey_catch_up
  const uint64_t gap = sound_cycle - pokey_time;
  const uint64_t end = pokey_time + std::min(gap, longest);
  int mixed = 0;
  while (pokey_time < end) {
    pokey_catch_up(pokeys, 4, pokey_time, std::min(end, pokey_time + piece));
    if (pokey_samples_available(pokeys[0]) >= pokey_ring_size / 2) mixed += audio_mix_blocks(m, pokeys, sink);
  }
  // The chips' next sample begins after the part of the gap that was cut.
  if (gap > longest) m.pokey_skipped += gap - longest;
  pokey_time = sound_cycle;
  return mixed;
}

int audio_mix_pending(machine_audio& m, pokey_state* pokeys, uint64_t& pokey_time, uint64_t sound_cycle,
                      const audio_sink& sink) {
  const int mixed = audio_catch_up(m, pokeys, pokey_time, sound_cycle, sink);
  return mixed + audio_mix_blocks(m, pokeys, sink);
}
