// Speech synthesizer: FIFO and bit reader, frame parsing, interpolation, excitation and the
// lattice filter.
#include "machine/chips/speech/speech.h"

#include <cstring>

namespace {

// Coded value -> parameter. Energy 511 (index 15) marks a stop frame.
constexpr uint16_t energy_table[16] = {0, 3, 5, 7, 10, 14, 20, 29, 40, 57, 81, 114, 161, 227, 321, 511};
constexpr uint16_t stop_energy = 511;

// Samples per pitch period.
constexpr uint16_t pitch_table[64] = {0,  16, 17, 18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,
                                      31, 32, 33, 34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  45,  47,  49,
                                      51, 53, 54, 57,  59,  61,  63,  66,  69,  71,  73,  77,  79,  81,  85,  87,
                                      92, 95, 99, 102, 106, 110, 115, 119, 123, 128, 133, 138, 143, 149, 154, 160};

// Reflection coefficients K1-K10 (of 32768), and the bits each is coded in.
constexpr int32_t k1_table[32] = {-32064, -31872, -31808, -31680, -31552, -31424, -31232, -30848,
                                  -30592, -30336, -30016, -29696, -29376, -28928, -28480, -27968,
                                  -26368, -24256, -21632, -18368, -14528, -10048, -5184,  0,
                                  5184,   10048,  14528,  18368,  21632,  24256,  26368,  27968};
constexpr int32_t k2_table[32] = {-20992, -19328, -17536, -15552, -13440, -11200, -8768, -6272, -3712, -1088, 1536,
                                  4160,   6720,   9216,   11584,  13824,  15936,  17856, 19648, 21248, 22656, 24000,
                                  25152,  26176,  27072,  27840,  28544,  29120,  29632, 30080, 30464, 32384};
constexpr int32_t k3_table[16] = {-28160, -24832, -21248, -17920, -14336, -11008, -7424, -4096,
                                  -512,   2816,   6400,   9728,   13312,  16640,  20224, 23552};
constexpr int32_t k4_table[16] = {-20992, -17408, -13824, -10240, -6656, -3072, 256,   3840,
                                  7424,   11008,  14592,  18176,  21760, 25344, 28928, 32256};
constexpr int32_t k5_table[16] = {-20992, -17920, -15104, -12032, -8960, -6144, -3072, -256,
                                  2816,   5888,   8704,   11776,  14592, 17664, 20736, 23552};
constexpr int32_t k6_table[16] = {-16384, -13568, -10752, -7936, -5120, -2304, 768,   3584,
                                  6400,   9216,   12032,  14848, 17664, 20480, 23296, 26112};
constexpr int32_t k7_table[16] = {-19712, -16640, -13568, -10496, -7424, -4352, -1280, 1792,
                                  4864,   7936,   11008,  14080,  17152, 20224, 23040, 26112};
constexpr int32_t k8_table[8] = {-16384, -10240, -4096, 1792, 7936, 14080, 20224, 26112};
constexpr int32_t k9_table[8] = {-16384, -11264, -6144, -1024, 4096, 9472, 14592, 19712};
constexpr int32_t k10_table[8] = {-13056, -8448, -3840, 1024, 5632, 8192, 15104, 19712};

struct k_field {
  const int32_t* table;
  int bits;
};
constexpr k_field k_fields[10] = {{k1_table, 5}, {k2_table, 5}, {k3_table, 4}, {k4_table, 4}, {k5_table, 4},
                                  {k6_table, 4}, {k7_table, 4}, {k8_table, 3}, {k9_table, 3}, {k10_table, 3}};

// Voiced excitation, one value per sample of the pitch period (silent after the 41st).
constexpr int8_t chirp[41] = {0,  42, -44, 50,  -78, 18,  37,  20,  2,   -31, -59, 2,  95, 90,
                              5,  15, 38,  -4,  -91, -91, -42, -35, -36, -4,  37,  43, 34, 33,
                              15, -1, -8,  -18, -19, -17, -9,  -10, -6,  0,   3,   2,  1};

// Interpolation divisor by frame_sample / 25 (entry 0 is never used).
constexpr int interp_divisor[8] = {8, 8, 8, 4, 4, 2, 2, 1};

// Bit counts from the start of a frame to the end of each group of fields.
constexpr int bits_energy = 4, bits_repeat = 5, bits_pitch = 11, bits_unvoiced = 29, bits_voiced = 50;

// The filter's registers are fixed-width: products and sums wrap at 32 bits.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline int32_t scaled_product(int32_t k, int32_t x) { return wrap32(int64_t{k} * x) / 32768; }

void low_flag_update(speech_state& s) {
  if (s.fifo_count < 8) {
    if (!s.low_flag) s.irq_flag = true;
    s.low_flag = true;
  } else {
    s.low_flag = false;
  }
}

void drop_byte(speech_state& s) {
  s.fifo_bit = 0;
  --s.fifo_count;
  s.fifo_read = (s.fifo_read + 1) & 15;
}

void empty_fifo(speech_state& s) { s.fifo_read = s.fifo_write = s.fifo_count = s.fifo_bit = 0; }

// Parameters come from each byte's bit 0 upwards; the first bit read is the parameter's MSB.
int read_bits(speech_state& s, int count) {
  int v = 0;
  for (int i = 0; i < count; ++i) {
    v = (v << 1) | ((s.fifo[s.fifo_read] >> s.fifo_bit) & 1);
    if (++s.fifo_bit == 8) drop_byte(s);
  }
  return v;
}

// Running dry empties the FIFO completely: a bit position kept from the unfinished frame would
// make the next command byte look partly read, so it would be dropped and the next phrase read
// out of step.
void out_of_data(speech_state& s) {
  s.empty_flag = true;
  s.speaking = false;
  s.external_mode = false;
  empty_fifo(s);
  s.irq_flag = true;
}

// Reads the next frame into next_* (the previous one moves to prev_*). Without `consume` the
// FIFO is left as it was. False when the FIFO ran out of data.
bool parse_frame(speech_state& s, bool consume) {
  s.prev_energy = s.next_energy;
  s.prev_pitch = s.next_pitch;
  std::memcpy(s.prev_k, s.next_k, sizeof s.prev_k);
  s.next_energy = 0;
  s.next_pitch = 0;
  std::memset(s.next_k, 0, sizeof s.next_k);
  if (s.prev_energy == stop_energy) return true;  // nothing is read after a stop frame

  const int available = 8 * s.fifo_count - s.fifo_bit;
  const int saved_count = s.fifo_count, saved_read = s.fifo_read, saved_bit = s.fifo_bit;
  if (available < bits_energy) {
    out_of_data(s);
    return false;
  }
  const int energy_index = read_bits(s, 4);
  s.next_energy = energy_table[energy_index];
  if (energy_index == 15) {
    empty_fifo(s);
    low_flag_update(s);
    return true;
  }
  if (energy_index != 0) {
    if (available < bits_repeat) {
      out_of_data(s);
      return false;
    }
    const bool repeat = read_bits(s, 1) != 0;
    if (available < bits_pitch) {
      out_of_data(s);
      return false;
    }
    s.next_pitch = pitch_table[read_bits(s, 6)];
    if (repeat) {
      std::memcpy(s.next_k, s.prev_k, sizeof s.next_k);
    } else {
      const int count = s.next_pitch == 0 ? 4 : 10;
      if (available < (count == 4 ? bits_unvoiced : bits_voiced)) {
        out_of_data(s);
        return false;
      }
      for (int i = 0; i < count; ++i) s.next_k[i] = k_fields[i].table[read_bits(s, k_fields[i].bits)];
    }
  }
  if (!consume) {
    s.fifo_count = saved_count;
    s.fifo_read = saved_read;
    s.fifo_bit = saved_bit;
  }
  low_flag_update(s);
  return true;
}

// Bytes that arrive while not in speak-external mode are commands.
void command_phase(speech_state& s) {
  while (!s.external_mode && s.fifo_count > 0) {
    if (s.fifo_bit != 0) drop_byte(s);
    if (s.fifo_count > 0) {
      const uint8_t byte = s.fifo[s.fifo_read];
      drop_byte(s);
      if ((byte & 0x70) == 0x60) {
        s.external_mode = true;
        if (!s.empty_flag) {
          s.empty_flag = true;
          s.irq_flag = true;
        }
      }
    }
    low_flag_update(s);
  }
}

// Frame boundary: the parameters of the previous frame become current and the new frame the
// goal. False when speech ended here (stop frame); out of data is handled by the caller.
bool start_frame(speech_state& s) {
  s.cur_energy = s.prev_energy;
  s.cur_pitch = s.prev_pitch;
  std::memcpy(s.cur_k, s.prev_k, sizeof s.cur_k);
  if (s.prev_energy == stop_energy) {
    s.cur_energy = s.goal_energy = 0;
    s.speaking = false;
    s.external_mode = false;
    s.pitch_phase = s.frame_sample = s.interp_step = 0;
    s.irq_flag = true;
    return false;
  }
  if (s.prev_energy == 0 || s.next_energy == stop_energy) {
    s.goal_energy = 0;
    s.goal_pitch = s.cur_pitch;
    std::memcpy(s.goal_k, s.cur_k, sizeof s.goal_k);
    return true;
  }
  s.goal_energy = s.next_energy;
  s.goal_pitch = s.next_pitch;
  for (int i = 0; i < 4; ++i) s.goal_k[i] = s.next_k[i];
  for (int i = 4; i < 10; ++i) {
    if (s.cur_pitch == 0) {  // unvoiced: only four stages
      s.goal_k[i] = 0;
      s.cur_k[i] = 0;
    } else {
      s.goal_k[i] = s.next_k[i];
    }
  }
  return true;
}

void interpolate(speech_state& s) {
  const int d = interp_divisor[s.frame_sample / 25];
  s.cur_energy = static_cast<uint16_t>(s.cur_energy + (s.goal_energy - s.cur_energy) / d);
  if (s.prev_pitch != 0) s.cur_pitch = static_cast<uint16_t>(s.cur_pitch + (s.goal_pitch - s.cur_pitch) / d);
  for (int i = 0; i < 10; ++i) s.cur_k[i] += (s.goal_k[i] - s.cur_k[i]) / d;
}

int32_t excitation(speech_state& s) {
  if (s.prev_energy == 0) return 0;
  if (s.prev_pitch == 0) {
    const uint32_t bit = (s.noise ^ (s.noise >> 3)) & 1;
    s.noise = (s.noise >> 1) | (bit << 16);
    return (bit ? int32_t{s.cur_energy} : -int32_t{s.cur_energy}) / 4;
  }
  return s.pitch_phase < 41 ? (chirp[s.pitch_phase] * int32_t{s.cur_energy}) / 256 : 0;
}

int16_t lattice(speech_state& s, int32_t e) {
  s.lat_u[10] = e;
  for (int i = 9; i >= 0; --i) s.lat_u[i] = wrap32(int64_t{s.lat_u[i + 1]} - scaled_product(s.cur_k[i], s.lat_x[i]));
  for (int i = 9; i >= 1; --i)
    s.lat_x[i] = wrap32(int64_t{s.lat_x[i - 1]} + scaled_product(s.cur_k[i - 1], s.lat_u[i - 1]));
  s.lat_x[0] = s.lat_u[0];
  const int32_t y = s.lat_u[0];
  if (y > 511) return 0x7F00;
  if (y < -512) return -32768;
  return static_cast<int16_t>(y * 64);
}

}  // namespace

void speech_reset(speech_state& s) {
  std::memset(&s, 0, sizeof s);
  s.low_flag = true;
  s.noise = 1;
}

void speech_write(speech_state& s, uint8_t byte) {
  if (s.fifo_count < 16) {
    s.fifo[s.fifo_write] = byte;
    s.fifo_write = (s.fifo_write + 1) & 15;
    ++s.fifo_count;
  }
  low_flag_update(s);
}

uint8_t speech_status(speech_state& s) {
  s.irq_flag = false;
  return static_cast<uint8_t>((s.speaking ? 0x80 : 0) | (s.low_flag ? 0x40 : 0) | (s.empty_flag ? 0x20 : 0));
}

bool speech_ready(const speech_state& s) { return s.fifo_count < 15; }

void speech_generate(speech_state& s, int16_t* dst, int n) {
  int done = 0;
  for (;;) {
    command_phase(s);
    if (dst == nullptr || n <= 0 || done >= n) return;
    if (!s.external_mode) break;
    if (!s.speaking) {
      if (s.fifo_count < 9 || !parse_frame(s, false)) break;
      s.speaking = true;
      s.empty_flag = false;
    }
    bool stopped = false;
    while (done < n && s.external_mode) {
      if (s.interp_step == 0 && s.frame_sample == 0) {
        if (!parse_frame(s, true)) break;
        if (!start_frame(s)) {
          stopped = true;  // back to the command phase with the samples left
          break;
        }
      } else if (s.interp_step == 0) {
        interpolate(s);
      }
      dst[done++] = lattice(s, excitation(s));
      s.frame_sample = (s.frame_sample + 1) % 200;
      s.pitch_phase = s.cur_pitch != 0 ? (s.pitch_phase + 1) % s.cur_pitch : 0;
      s.interp_step = (s.interp_step + 1) % 25;
    }
    if (!stopped) break;
  }
  for (; done < n; ++done) dst[done] = 0;
}
