// Test board for the Corvane demo programs (see demo_board.h).
#include "demo_board.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace demo_test {

namespace {

// The file is read whole before its size is checked, so after a size mismatch out still holds the
// bytes that were read. The error text is set only on failure.
bool read_exact(const std::string& path, size_t size, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (out.size() != size) {
    error = path + " has " + std::to_string(out.size()) + " bytes, expected " + std::to_string(size);
    return false;
  }
  return true;
}

// ---- main board ----------------------------------------------------------------------------------

main_board& board_of(const bus_region& r) { return *static_cast<main_board*>(r.context); }
// Times passed to the vector generator and mathbox are CPU cycles times 8, so one IRQ period of
// 6144 cycles is 49152 units. Mixing raw cycles into those calls would break their timing.
uint64_t vclock(const main_board& b) { return b.cycles * 8; }

// Collects one picture stroke by stroke. last_picture is replaced only at the end, so it stays
// complete while the next one is gathered. The counter rises before the comparison, so
// keep_picture = 1 keeps the first picture.
struct capture_sink {
  main_board& b;
  void begin_picture() { b.picture.clear(); }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
    b.picture.push_back({x0, y0, x1, y1, colour, intensity});
  }
  void end_picture() {
    ++b.pictures;
    b.last_picture = b.picture;
    if (b.pictures == b.keep_picture) b.kept_picture = b.picture;
  }
};

void hand_over(main_board& b) {
  capture_sink sink{b};
  avg_hand_over_picture(b.avg, sink);
}

// The offset counts from 0x4300, where the region starts. Below 0x43A0 each block of 32 addresses
// answers alike: offset 0x25 gives 0x4325, block 1.
uint8_t main_io_read(uint32_t offset, const bus_region& r) {
  main_board& b = board_of(r);
  const uint16_t a = static_cast<uint16_t>(0x4300 + offset);
  if (a < 0x43A0) {
    switch ((a >> 5) & 7) {
      case 0: return b.in0;
      case 1:
        // The two top bits are live chip states, so in1 is masked to its low six bits and cannot
        // disturb them.
        return static_cast<uint8_t>((b.in1 & 0x3F) | (mathbox_busy(b.mathbox, vclock(b)) ? 0x80 : 0) |
                                    (avg_halted(b.avg, vclock(b)) ? 0x40 : 0));
      case 2: return 0x84;
      case 3: return 0x02;
      case 4: return b.adc;
      default: return 0;
    }
  }
  if (a == 0x4401) return b.sound_busy ? 0x80 : 0x00;
  if (a >= 0x4500 && a <= 0x45FF) return novram_read(b.novram, a & 0xFF);
  if (a == 0x4700) return mathbox_quotient_high(b.mathbox);
  if (a == 0x4701) return mathbox_quotient_low(b.mathbox);
  if (a == 0x4703) return mathbox_prng_read(b.mathbox, vclock(b));
  return 0;
}

void main_io_write(uint32_t offset, uint8_t v, const bus_region& r) {
  main_board& b = board_of(r);
  const uint16_t a = static_cast<uint16_t>(0x4300 + offset);
  const uint64_t t = vclock(b);
  if (a == 0x4400) {
    b.sound_commands.push_back(v);
  } else if (a >= 0x4500 && a <= 0x45FF) {
    novram_write(b.novram, a & 0xFF, v);
  } else if (a >= 0x4600 && a <= 0x46FF) {
    switch ((a >> 5) & 7) {
      case 0:
        // The test has to come before avg_go, because it judges the picture already under way and
        // not the one being started.
        if (!avg_halted(b.avg, t)) ++b.go_while_drawing;
        hand_over(b);
        avg_go(b.avg, t);
        ++b.go_writes;
        break;
      case 1:
        // The generator first catches up to the present time, so strokes due before the reset are
        // included in the picture handed over.
        avg_run(b.avg, t);
        hand_over(b);
        avg_reset(b.avg, t);
        break;
      case 2:
        // The gap is taken before last_kick moves. Only a kick updates the maximum, so a gap that
        // ends in a watchdog bite shows up in bites and not here.
        b.max_kick_gap = std::max(b.max_kick_gap, b.cycles - b.last_kick);
        b.last_kick = b.cycles;
        ++b.kicks;
        break;
      case 3: b.cpu.irq_pending = 0; break;
      case 4:
        if ((a & 7) == 4) {
          // Only the top bit selects the bank: 0x80 gives 1, 0x7F gives 0. Adding the bank to the
          // counter counts writes that select bank 1, even if it was already selected.
          b.bank = v >> 7;
          b.bank1_selects += b.bank;
        } else if ((a & 7) == 5) {
          mathbox_prng_control(b.mathbox, v, t);
        } else if ((a & 7) == 7) {
          novram_recall_line(b.novram, v & 0x80);
        }
        break;
      case 5: novram_store(b.novram); break;
      // The input is sampled here, and reads of 0x4380 return this sample. A changed pitch or yaw
      // is therefore unseen until the program writes here again.
      case 6: b.adc = (a & 3) == 0 ? b.pitch : (a & 3) == 1 ? b.yaw : 0; break;
      default: break;
    }
  } else if (a >= 0x4700 && a <= 0x4707) {
    mathbox_write(b.mathbox, a & 7, v, t);
    if ((a & 7) == 0) ++b.mathbox_runs;
    if ((a & 7) == 5) ++b.divides;
  }
}

uint8_t main_zero_read(uint32_t, const bus_region&) { return 0; }
uint8_t main_banked_read(uint32_t offset, const bus_region& r) {
  main_board& b = board_of(r);
  return b.bank ? b.bank1[offset] : b.mem[0x6000 + offset];
}
void main_drop_write(uint32_t, uint8_t, const bus_region&) {}

// Looks at memory as the CPU would see it in the banked window, but without the bus, so peeking at
// an opcode triggers no I/O handler.
uint8_t main_byte(const main_board& b, uint16_t a) {
  return (a >= 0x6000 && a < 0x8000 && b.bank) ? b.bank1[a - 0x6000] : b.mem[a];
}

// ---- sound board ---------------------------------------------------------------------------------

sound_board& sound_of(const bus_region& r) { return *static_cast<sound_board*>(r.context); }

uint8_t sound_read(uint32_t offset, const bus_region& r) {
  sound_board& b = sound_of(r);
  // Dropping the top address bit mirrors the lower half into the upper one, so a read of 0xFFFE
  // returns mem[0x7FFE].
  const uint16_t a = static_cast<uint16_t>(offset & 0x7FFF);
  if (a >= 0x0800 && a <= 0x0FFF) {
    // Taking the command clears bit 7 of port A, the full flag that send_command raises.
    riot_set_port_a_inputs(b.riot, 0x00, 0x80);
    return b.main_to_sound;
  }
  if ((a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF) || a >= 0x4000) return b.mem[a];
  if (a >= 0x1080 && a <= 0x109F) return riot_read(b.riot, a & 0x1F, b.cycles);
  return 0;
}

void sound_write(uint32_t offset, uint8_t v, const bus_region& r) {
  sound_board& b = sound_of(r);
  const uint16_t a = static_cast<uint16_t>(offset & 0x7FFF);
  if (a <= 0x07FF) {
    b.sound_to_main = v;
    riot_set_port_a_inputs(b.riot, 0x40, 0x40);
  } else if ((a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF)) {
    b.mem[a] = v;
  } else if (a >= 0x1080 && a <= 0x109F) {
    riot_write(b.riot, a & 0x1F, v, b.cycles);
  } else if (a >= 0x1800 && a <= 0x183F) {
    // Address bits 3 and 4 pick the chip, and bit 5 becomes register bit 3. For 0x182B that is
    // chip 1, register 8 | 3 = 11.
    b.pokeys.push_back({b.cycles, (a >> 3) & 3, ((a >> 2) & 8) | (a & 7), v});
  }
}

uint8_t riot_port_a_in(void* context) {
  sound_board& b = *static_cast<sound_board*>(context);
  // The test switch and speech ready lines are active low: a closed switch clears bit 4 and a
  // ready chip clears bit 2.
  return static_cast<uint8_t>((b.riot.in_a & 0xC0) | (b.test_switch ? 0 : 0x10) | (speech_ready(b.speech) ? 0 : 0x04));
}

void riot_port_a_out(void* context, uint8_t v) {
  sound_board& b = *static_cast<sound_board*>(context);
  // The strobe works on the falling edge of bit 0: 3 followed by 2 sends a byte, another 2 sends
  // nothing. The byte is taken from port B's output register, so the program must set that first.
  if ((b.port_a_last & 1) && !(v & 1)) {
    speech_write(b.speech, b.riot.or_b);
    b.speech_bytes.push_back(b.riot.or_b);
  }
  if ((b.port_a_last & 2) && !(v & 2)) {
    // The status is latched on the falling edge of bit 1. Port B reads return this copy, not the
    // chip's present state.
    b.speech_status = speech_status(b.speech);
    ++b.status_reads;
  }
  b.port_a_last = v;
}

uint8_t riot_port_b_in(void* context) { return static_cast<sound_board*>(context)->speech_status; }

}  // namespace

std::string load_demo_images(demo_images& out) {
  const std::string dir = std::string(CORVANE_BINARY_DIR) + "/bin/roms/";
  std::string error;
  // The chain stops at the first file that fails, so the message names that file.
  if (!read_exact(dir + "corvane_main_rev2.bin", 0x10000, out.main_rev2, error) ||
      !read_exact(dir + "corvane_main_rev1.bin", 0x10000, out.main_rev1, error) ||
      !read_exact(dir + "corvane_bank1.bin", 0x2000, out.bank1, error) ||
      !read_exact(dir + "corvane_sound.bin", 0x10000, out.sound, error) ||
      !read_exact(dir + "corvane_mathbox.bin", 0x1000, out.mathbox, error) ||
      !read_exact(dir + "corvane_avgprom.bin", 0x100, out.avgprom, error))
    return error;
  return "";
}

std::unique_ptr<main_board> make_main_board(const demo_images& images, const std::vector<uint8_t>& main_image) {
  auto b = std::make_unique<main_board>();
  // Only the ROM ranges are copied. RAM keeps its zeros instead of taking the 0xFF filler the
  // image has there.
  std::copy(main_image.begin() + 0x3000, main_image.begin() + 0x4000, b->mem + 0x3000);
  std::copy(main_image.begin() + 0x6000, main_image.end(), b->mem + 0x6000);
  std::copy(images.bank1.begin(), images.bank1.end(), b->bank1);
  std::copy(images.avgprom.begin(), images.avgprom.end(), b->avgprom);
  avg_init(b->avg, b->avgprom, b->mem);
  // The mathbox works on the board's own memory from 0x5000, which the CPU also reaches directly
  // through the 0x4800 to 0x5FFF region.
  mathbox_init(b->mathbox, images.mathbox.data(), b->mem + 0x5000);
  novram_init(b->novram);
  // The regions hold this address and pointers into mem, so the board must stay where it is. A
  // copied main_board would still work on the first one's memory.
  void* ctx = b.get();
  const bus_region reads[] = {
      {0x0000, 0x3FFF, nullptr, nullptr, b->mem, ctx},
      {0x4000, 0x42FF, main_zero_read, nullptr, nullptr, ctx},
      {0x4300, 0x47FF, main_io_read, nullptr, nullptr, ctx},
      {0x4800, 0x5FFF, nullptr, nullptr, b->mem + 0x4800, ctx},
      {0x6000, 0x7FFF, main_banked_read, nullptr, nullptr, ctx},
      {0x8000, 0xFFFF, nullptr, nullptr, b->mem + 0x8000, ctx},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  const bus_region writes[] = {
      {0x0000, 0x2FFF, nullptr, nullptr, b->mem, ctx},
      {0x3000, 0x42FF, nullptr, main_drop_write, nullptr, ctx},
      {0x4300, 0x47FF, nullptr, main_io_write, nullptr, ctx},
      {0x4800, 0x5FFF, nullptr, nullptr, b->mem + 0x4800, ctx},
      {0x6000, 0xFFFF, nullptr, main_drop_write, nullptr, ctx},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  std::copy(std::begin(reads), std::end(reads), b->reads);
  std::copy(std::begin(writes), std::end(writes), b->writes);
  // The reset takes its start address from 0xFFFE, so the image and both region lists must be in
  // place by now.
  cpu6809_init(b->cpu, 0, b->reads, b->writes);
  cpu6809_reset(b->cpu);
  return b;
}

int step_main(main_board& b) {
  // The bank test matters because 0x602F lies in the banked window, where bank 1 has other code at
  // the same address.
  if (b.cpu.pc == 0x602F && !b.bank) ++b.hook_passes;
  if (b.cpu.pc == 0xEF56) ++b.irq_entries;
  if (main_byte(b, b.cpu.pc) == 0x3F && !(b.cpu.irq_pending && !(b.cpu.cc & 0x10))) ++b.swis;
  const int n = cpu6809_step(b.cpu);
  b.cycles += static_cast<uint64_t>(n);
  // A gap of exactly watchdog_limit, 32 IRQ periods, still passes.
  if (b.cycles - b.last_kick > watchdog_limit) {
    // Watchdog: the board resets, the CPU restarts at its reset routine with RAM intact.
    ++b.bites;
    b.bank = 0;
    mathbox_reset(b.mathbox);
    // Without a fresh start for the gap, the very next step would bite again.
    b.last_kick = b.cycles;
    cpu6809_reset(b.cpu);
  }
  return n;
}

void run_main(main_board& b, uint64_t count) {
  const uint64_t target = b.cycles + count;
  while (b.cycles < target) {
    // A loop, because direct calls of step_main may have let several periods go by. Each one is
    // counted in irqs, but they merge into a single pending flag.
    while (b.cycles >= b.next_irq) {
      ++b.irqs;
      b.cpu.irq_pending = 1;
      b.next_irq += irq_period;
      avg_run(b.avg, vclock(b));
    }
    step_main(b);
  }
}

void run_passes(main_board& b, uint32_t passes, uint64_t limit) {
  const uint32_t target = b.hook_passes + passes;
  // The run goes in slices of 256 cycles, so it may go a little past the wanted pass. Reaching the
  // limit is not reported; hook_passes tells.
  const uint64_t end = b.cycles + limit;
  while (b.hook_passes < target && b.cycles < end) run_main(b, 256);
}

std::unique_ptr<sound_board> make_sound_board(const demo_images& images, bool test_switch) {
  auto b = std::make_unique<sound_board>();
  std::copy(images.sound.begin(), images.sound.end(), b->mem);
  b->test_switch = test_switch;
  riot_init(b->riot);
  // Port B needs no output callback, since riot_port_a_out reads the output register at the
  // strobe.
  b->riot.callbacks = {riot_port_a_in, riot_port_a_out, riot_port_b_in, nullptr, b.get()};
  riot_reset(b->riot, 0);
  speech_reset(b->speech);
  void* ctx = b.get();
  const bus_region reads[] = {
      {0x0000, 0xFFFF, sound_read, nullptr, nullptr, ctx},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  const bus_region writes[] = {
      {0x0000, 0xFFFF, nullptr, sound_write, nullptr, ctx},
      {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr},
  };
  std::copy(std::begin(reads), std::end(reads), b->reads);
  std::copy(std::begin(writes), std::end(writes), b->writes);
  cpu6809_init(b->cpu, 1, b->reads, b->writes);
  cpu6809_reset(b->cpu);
  return b;
}

void run_sound(sound_board& b, uint64_t count) {
  const uint64_t target = b.cycles + count;
  while (b.cycles < target) {
    riot_timer_poll(b.riot, b.cycles);
    // Unlike the main board's latched request, this line is recomputed from the RIOT before every
    // step, after the timer has been brought up to date.
    b.cpu.irq_pending = riot_irq(b.riot) ? 1 : 0;
    // The mask lets the same routine count in either half, at 0x7DF3 or 0xFDF3.
    if ((b.cpu.pc & 0x7FFF) == 0x7DF3) ++b.irq_entries;
    if ((b.cpu.pc & 0x7FFF) == 0x7D4C) ++b.idle_passes;
    b.cycles += static_cast<uint64_t>(cpu6809_step(b.cpu));
    // One sample is due every 189 cycles, which makes 8000 for 1512000 cycles. The loop catches up
    // if a step crosses more than one due time.
    while (b.cycles >= b.next_speech) {
      int16_t sample = 0;
      speech_generate(b.speech, &sample, 1);
      b.speech_peak = std::max(b.speech_peak, std::abs(static_cast<int>(sample)));
      if (std::abs(static_cast<int>(sample)) > 300) ++b.speech_samples_loud;
      b.next_speech += 189;
    }
  }
}

void send_command(sound_board& b, uint8_t command) {
  // The latch is filled before the flag rises, so the program finds the new byte. A command sent
  // before the last was read replaces it.
  b.main_to_sound = command;
  riot_set_port_a_inputs(b.riot, 0x80, 0x80);
}

}  // namespace demo_test
