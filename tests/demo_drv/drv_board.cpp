// The sequel test board (see drv_board.h).
#include "drv_board.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace drv_test {

namespace {

// Runs two 6809 CPUs and their chips in one loop, with the main CPU's cycle count as the master
// clock. A step executes one main instruction, then lets the sound CPU catch up, so bytes
// exchanged through the latches arrive with little skew. Bus handlers decode addresses and find
// the board through the region's context pointer. The two latch flags live in the RIOT's port A
// inputs: 0x80 marks a command waiting for the sound CPU, 0x40 a reply waiting for the main CPU.
constexpr uint64_t irq_period = 6144, watchdog_limit = 0x30000;

drv_board& of(const bus_region& r) { return *static_cast<drv_board*>(r.context); }
// The vector generator and mathbox take their time in units of an eighth of a CPU cycle, so one
// IRQ period of 6144 cycles is 49152 units.
uint64_t vclock(const drv_board& b) { return b.cycles * 8; }

struct capture {
  drv_board& b;
  void begin_picture() { b.picture.clear(); }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
    b.picture.push_back({x0, y0, x1, y1, colour, intensity});
  }
  void end_picture() {
    // Counting comes before the comparison, so the first picture is number 1 and a keep_picture of
    // 0 keeps none in an ordinary run.
    ++b.pictures;
    b.last = b.picture;
    if (b.pictures == b.keep_picture) b.kept = b.picture;
  }
};

void sound_latch_flags(drv_board& b, uint8_t value, uint8_t mask) { riot_set_port_a_inputs(b.riot, value, mask); }

uint8_t io_read(drv_board& b, uint16_t a) {
  if (a >= 0x4300 && a < 0x43A0) {
    // Bits 5-7 pick a block of 32 addresses: 0x4320 gives 1, the status port, and 0x4380 gives 4,
    // the ADC value.
    switch ((a >> 5) & 7) {
      case 0: return b.in0;
      case 1:
        return static_cast<uint8_t>((b.in1 & 0x3F) | (mathbox_busy(b.mathbox, vclock(b)) ? 0x80 : 0) |
                                    (avg_halted(b.avg, vclock(b)) ? 0x40 : 0));
      case 2: return 243;
      case 3: return 2;
      default: return b.adc;
    }
  }
  if (a == 0x4400) {
    // Taking the reply also clears its flag, which is why tests should look at memory through
    // main_peek instead.
    sound_latch_flags(b, 0, 0x40);
    return b.to_main;
  }
  if (a == 0x4401) return riot_port_a_pins(b.riot) & 0xC0;
  if (a >= 0x4500 && a <= 0x45FF) return novram_read(b.novram, a & 0xFF);
  if (a == 0x4700) return mathbox_quotient_high(b.mathbox);
  if (a == 0x4701) return mathbox_quotient_low(b.mathbox);
  if (a == 0x4703) return mathbox_prng_read(b.mathbox, vclock(b));
  return 0;
}

void machine_reset(drv_board& b) {
  std::fill(std::begin(b.latch), std::end(b.latch), 0);
  b.bank = 3;
  mathbox_reset(b.mathbox);
  b.irq_outstanding = false;
  // The master clock and next_irq run on through a reset; only the sound side is realigned to the
  // present cycle, so it doesn't replay time that has passed.
  b.sound_cycles = b.cycles;
  b.next_speech = b.cycles + 189;
  riot_reset(b.riot, b.cycles);
  b.to_sound = b.to_main = 0;
  b.port_a_last = b.speech_status = 0;
  speech_reset(b.speech);
  cpu6809_reset(b.cpu);
  cpu6809_reset(b.sound_cpu);
  b.last_kick = b.cycles;
  b.selected_since_reset = false;
}

void io_write(drv_board& b, uint16_t a, uint8_t v) {
  const uint64_t t = vclock(b);
  if (a == 0x4400) {
    b.to_sound = v;
    b.commands.push_back(v);
    sound_latch_flags(b, 0x80, 0x80);
  } else if (a >= 0x4500 && a <= 0x45FF) {
    novram_write(b.novram, a & 0xFF, v);
  } else if (a >= 0x4600 && a <= 0x46FF) {
    switch ((a >> 5) & 7) {
      case 0:
      case 1: {
        // The generator is brought up to the present before its picture is handed over; otherwise
        // strokes due by now would be missing. Only then may go or reset disturb its state.
        avg_run(b.avg, t);
        avg_hand_over_picture(b.avg, capture{b});
        if (((a >> 5) & 7) == 0) avg_go(b.avg, t);
        else avg_reset(b.avg, t);
        break;
      }
      case 2: b.last_kick = b.cycles; break;
      case 3:
        b.cpu.irq_pending = 0;
        b.irq_outstanding = false;
        break;
      case 4:
        // The low three address bits choose the latch: 0x4684 holds the program set switch in bit
        // 7, 0x4685 controls the random generator and 0x4687 drives the NOVRAM recall line.
        b.latch[a & 7] = v;
        if ((a & 7) == 5) mathbox_prng_control(b.mathbox, v, t);
        if ((a & 7) == 7) novram_recall_line(b.novram, v & 0x80);
        break;
      case 5: novram_store(b.novram); break;
      case 6: b.adc = (a & 3) == 0 ? b.pitch : (a & 3) == 1 ? b.yaw : 0; break;
      default:
        sound_latch_flags(b, 0, 0xC0);
        b.sound_cycles = b.cycles;
        b.next_speech = b.cycles + 189;
        cpu6809_reset(b.sound_cpu);
        break;
    }
  } else if (a >= 0x4700 && a <= 0x4707) {
    mathbox_write(b.mathbox, a & 7, v, t);
  }
}

bool alternate(const drv_board& b) { return (b.latch[4] & 0x80) != 0; }

uint8_t main_read(uint32_t offset, const bus_region& r) {
  drv_board& b = of(r);
  const uint16_t a = static_cast<uint16_t>(offset);
  if (a >= 0x4000 && a < 0x4800) return io_read(b, a);
  // Counted before the fetch, and only here, so a main_peek from a test leaves the counter alone.
  if (a >= 0x8000 && a < 0xA000 && !b.selected_since_reset) ++b.unselected_window_reads;
  return main_peek(b, a);
}

void main_write(uint32_t offset, uint8_t v, const bus_region& r) {
  drv_board& b = of(r);
  const uint16_t a = static_cast<uint16_t>(offset);
  if (a < 0x3000 || (a >= 0x4800 && a < 0x6000)) {
    b.main[a] = v;
    // Only changes are recorded. back() is valid on the first write because the list starts with a
    // 0.
    if (a == 0x4841 && v != b.phases.back()) b.phases.push_back(v);
  } else if (a >= 0x4000 && a < 0x4800) {
    io_write(b, a, v);
  } else if (a >= 0x9FFC && a <= 0x9FFF) {
    // The address selects the bank and the data byte is ignored: a write to 0x9FFE selects bank 2.
    b.bank = a & 3;
    ++b.bank_selections;
    b.selected_since_reset = true;
  }
}

uint8_t sound_read(uint32_t offset, const bus_region& r) {
  drv_board& b = of(r);
  const uint16_t full = static_cast<uint16_t>(offset);
  if ((full >= 0x4000 && full < 0x8000) || full >= 0xC000) return b.sound[full];
  // Outside the two ROM ranges bit 15 is dropped, so 0x8800 reaches the command latch just as
  // 0x0800 does.
  const uint16_t a = full & 0x7FFF;
  if (a >= 0x0800 && a < 0x1000) {
    sound_latch_flags(b, 0, 0x80);
    return b.to_sound;
  }
  if ((a >= 0x1000 && a < 0x1080) || (a >= 0x2000 && a < 0x2800)) return b.sound[a];
  if (a >= 0x1080 && a < 0x10A0) return riot_read(b.riot, a & 0x1F, b.sound_cycles);
  return 0;
}

void sound_write(uint32_t offset, uint8_t v, const bus_region& r) {
  drv_board& b = of(r);
  const uint16_t full = static_cast<uint16_t>(offset);
  if ((full >= 0x4000 && full < 0x8000) || full >= 0xC000) return;
  const uint16_t a = full & 0x7FFF;
  if (a < 0x0800) {
    b.to_main = v;
    sound_latch_flags(b, 0x40, 0x40);
  } else if ((a >= 0x1000 && a < 0x1080) || (a >= 0x2000 && a < 0x2800)) {
    b.sound[a] = v;
  } else if (a >= 0x1080 && a < 0x10A0) {
    riot_write(b.riot, a & 0x1F, v, b.sound_cycles);
  } else if (a >= 0x1800 && a < 0x1840) {
    // Sound up to this cycle must be produced with the old register values, so the chips catch up
    // before the write lands.
    pokey_catch_up(b.pokeys, 4, b.pokey_time, b.sound_cycles);
    // Address bits 3-4 give the chip, and bit 5 becomes bit 3 of the register number: 0x182F is
    // chip 1, register 15.
    pokey_write(b.pokeys[(a >> 3) & 3], ((a >> 2) & 8) | (a & 7), v);
  }
}

uint8_t port_a_in(void* context) {
  drv_board& b = *static_cast<drv_board*>(context);
  return static_cast<uint8_t>((b.riot.in_a & 0xC0) | b.sndtest | (speech_ready(b.speech) ? 0 : 0x04));
}

void port_a_out(void* context, uint8_t v) {
  drv_board& b = *static_cast<drv_board*>(context);
  // Both strobes act on a falling edge: bit 0 passes port B's output byte to the speech chip, bit
  // 1 captures its status for a later port B read. With port_a_last at 0 after a reset, the first
  // write can't trigger either.
  if ((b.port_a_last & 1) && !(v & 1)) speech_write(b.speech, b.riot.or_b);
  if ((b.port_a_last & 2) && !(v & 2)) b.speech_status = speech_status(b.speech);
  b.port_a_last = v;
}

uint8_t port_b_in(void* context) { return static_cast<drv_board*>(context)->speech_status; }

void drain_pokeys(drv_board& b) {
  pokey_catch_up(b.pokeys, 4, b.pokey_time, b.sound_cycles);
  int16_t samples[2048];
  for (pokey_state& p : b.pokeys) {
    const int n = pokey_read_samples(p, samples, 2048);
    for (int i = 0; i < n; ++i) b.pokey_loud += std::abs(samples[i]) > 500;
    b.pokey_samples += static_cast<uint64_t>(n);
  }
}

void step(drv_board& b) {
  if (b.cycles - b.last_kick > watchdog_limit) {
    ++b.bites;
    machine_reset(b);
  }
  while (b.cycles >= b.next_irq) {
    // An IRQ still outstanding when the next period falls due is counted as lost, since the single
    // pending flag can't hold two.
    if (b.irq_outstanding) ++b.irqs_lost;
    b.cpu.irq_pending = 1;
    b.irq_outstanding = true;
    ++b.irqs;
    b.next_irq += irq_period;
  }
  avg_run(b.avg, vclock(b));
  // With the 6809's interrupt mask (0x10) clear, the coming step can take the IRQ, so it no longer
  // counts as outstanding.
  if (b.irq_outstanding && !(b.cpu.cc & 0x10)) b.irq_outstanding = false;
  if (alternate(b)) ++b.alt_steps;
  b.cycles += static_cast<uint64_t>(cpu6809_step(b.cpu));
  while (b.sound_cycles < b.cycles) {
    // One speech sample per 189 cycles is 8000 a second at 1512000 Hz.
    while (b.next_speech <= b.sound_cycles) {
      int16_t s = 0;
      speech_generate(b.speech, &s, 1);
      b.speech_loud += std::abs(s) > 500;
      b.next_speech += 189;
    }
    riot_timer_poll(b.riot, b.sound_cycles);
    b.sound_cpu.irq_pending = riot_irq(b.riot) ? 1 : 0;
    b.sound_cycles += static_cast<uint64_t>(cpu6809_step(b.sound_cpu));
  }
}

}  // namespace

uint8_t main_peek(const drv_board& b, uint16_t a) {
  // Bank 3 starts at offset 0x6000 of the bank image. The window is tested first because the
  // alternate set replaces only the areas on either side of it.
  if (a >= 0x8000 && a < 0xA000) return b.rom.bank[b.bank * 0x2000 + (a - 0x8000)];
  if (alternate(b) && a >= 0x6000 && a < 0x8000) return b.rom.alt_low[a - 0x6000];
  if (alternate(b) && a >= 0xA000) return b.rom.alt_high[a - 0xA000];
  return b.main[a];
}

std::unique_ptr<drv_board> make_board(const drv_images& images) {
  auto b = std::make_unique<drv_board>();
  b->rom = images;
  std::copy(images.main.begin(), images.main.end(), b->main);
  std::copy(images.sound.begin(), images.sound.end(), b->sound);
  // The chips get pointers into the board's own copies, and the bus regions and callbacks hold its
  // address, so the board must stay where it was allocated.
  avg_init(b->avg, b->rom.avgprom.data(), b->main);
  mathbox_init(b->mathbox, b->rom.mathbox.data(), b->main + 0x5000);
  novram_init(b->novram);
  riot_init(b->riot);
  b->riot.callbacks = {port_a_in, port_a_out, port_b_in, nullptr, b.get()};
  for (pokey_state& p : b->pokeys) {
    pokey_init(p, 1512000, 44100);
    pokey_set_output_filter(p, 20.0, 1.0);
  }
  void* ctx = b.get();
  b->main_reads[0] = {0x0000, 0xFFFF, main_read, nullptr, nullptr, ctx};
  b->main_writes[0] = {0x0000, 0xFFFF, nullptr, main_write, nullptr, ctx};
  b->sound_reads[0] = {0x0000, 0xFFFF, sound_read, nullptr, nullptr, ctx};
  b->sound_writes[0] = {0x0000, 0xFFFF, nullptr, sound_write, nullptr, ctx};
  for (bus_region* end : {&b->main_reads[1], &b->main_writes[1], &b->sound_reads[1], &b->sound_writes[1]})
    *end = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
  cpu6809_init(b->cpu, 0, b->main_reads, b->main_writes);
  cpu6809_init(b->sound_cpu, 1, b->sound_reads, b->sound_writes);
  mathbox_prng_control(b->mathbox, 0, 0);
  // Comes last because it resets CPUs and chips that must already be initialised and connected.
  machine_reset(*b);
  return b;
}

void run_cycles(drv_board& b, uint64_t count) {
  const uint64_t target = b.cycles + count;
  while (b.cycles < target) {
    // Slices keep the audio drained: 6144 cycles make about 179 samples per POKEY at 44100 Hz,
    // well within the 2048-sample buffer.
    const uint64_t slice = std::min<uint64_t>(target, b.cycles + 6144);
    while (b.cycles < slice) step(b);
    drain_pokeys(b);
  }
}

void run_pictures(drv_board& b, uint32_t count) {
  const uint32_t target = b.pictures + count;
  // Keeps a program that stops drawing from hanging the test: a count of 5 allows 3,000,000
  // cycles. Reaching the limit isn't reported, so callers need to check pictures.
  const uint64_t limit = b.cycles + static_cast<uint64_t>(count + 10) * 200000;
  while (b.pictures < target && b.cycles < limit) run_cycles(b, 2048);
}

}  // namespace drv_test
