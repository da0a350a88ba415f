// Main-board I/O: input latches, the read and write decoders of 0x4300-0x47FF.
#include "machine/native/native_board.h"
#include "machine/native/native_machine.h"
#include "machine/native/runtime.h"

// Holds the single board record that the sound board's functions also work on. Host controls
// become latch bytes, which CPU reads return as they are or merged with device status; CPU writes
// are dispatched by address to the sound latch, NOVRAM, vector generator, mathbox and control
// latches. Each decoder call takes vector_time() once, so every device it touches sees the same
// moment.
native_board g_board;

namespace {

// Hands the vector generator's finished picture to the display and counts it.
struct display_sink {
  void begin_picture() { plat_begin_picture(); }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
    plat_draw_line(x0, y0, x1, y1, colour, intensity);
  }
  void end_picture() { plat_end_picture(); }
};

}  // namespace

// Matches what board_live_input gives with nothing pressed: ~0 & ~0x20 is 0xDF and 0xFF & 0x34 is
// 0x34. Live input leaves the two DSW bytes alone.
void board_init_inputs() {
  g_board.in0 = 0xDF;
  g_board.in1 = 0x34;
  g_board.dsw0 = 0x84;
  g_board.dsw1 = 0x02;
  g_board.pitch = 0x80;
  g_board.yaw = 0x80;
  g_board.sndtest = 0x10;
}

void board_live_input(const control_state& c) {
  uint8_t pressed0 = 0;
  if (c.firel) pressed0 |= 0x80;
  if (c.firer) pressed0 |= 0x40;
  if (c.test) pressed0 |= 0x10;
  if (c.slam) pressed0 |= 0x08;
  if (c.coinaux) pressed0 |= 0x04;
  if (c.coinl) pressed0 |= 0x02;
  if (c.coinr) pressed0 |= 0x01;
  // Pressed reads as 0, and bit 5 is 0 whatever is held: firel alone gives 0x7F & 0xDF = 0x5F.
  g_board.in0 = static_cast<uint8_t>(~pressed0 & ~0x20);
  uint8_t pressed1 = 0;
  if (c.thumbl) pressed1 |= 0x20;
  if (c.thumbr) pressed1 |= 0x10;
  if (c.diag) pressed1 |= 0x04;
  g_board.in1 = static_cast<uint8_t>(~pressed1 & 0x34);
  g_board.pitch = c.pitch;
  g_board.yaw = c.yaw;
  g_board.sndtest = c.sndtest ? 0 : 0x10;
}

uint8_t board_bank_latch() { return g_board.bank_latch; }

static void hand_over_picture() {
  const int lines = avg_hand_over_picture(g_board.avg, display_sink{});
  // A negative result leaves the statistics untouched; a picture of zero lines still counts.
  if (lines < 0) return;
  machine_stats& s = native_live_stats();
  ++s.pictures;
  s.vectors = static_cast<uint32_t>(lines);
}

uint8_t board_io_read(uint16_t addr) {
  const uint64_t t = vector_time();
  if (addr < 0x43A0) {
    // Bits 5-7 pick the latch, so each repeats over 32 addresses: 0x4320 to 0x433F all give 1.
    switch ((addr >> 5) & 7) {
      case 0: return g_board.in0;
      case 1:
        return static_cast<uint8_t>((g_board.in1 & 0x3F) | (mathbox_busy(g_board.mathbox, t) ? 0x80 : 0) |
                                    (avg_halted(g_board.avg, t) ? 0x40 : 0));
      case 2: return g_board.dsw0;
      case 3: return g_board.dsw1;
      case 4: return g_board.adc;
      default: return 0;
    }
  }
  // This read also drops port A bit 6 on the RIOT, while the status read at 0x4401 changes
  // nothing.
  if (addr == 0x4400) return main_read_sound_latch();
  if (addr == 0x4401) return main_read_latch_status();
  if (addr >= 0x4500 && addr <= 0x45FF) return novram_read(g_board.novram, addr & 0xFF);
  if (addr == 0x4700) return mathbox_quotient_high(g_board.mathbox);
  if (addr == 0x4701) return mathbox_quotient_low(g_board.mathbox);
  if (addr == 0x4703) return mathbox_prng_read(g_board.mathbox, t);
  return 0;
}

void board_io_write(uint16_t addr, uint8_t v) {
  const uint64_t t = vector_time();
  if (addr == 0x4400) {
    main_write_sound_latch(v);
  } else if (addr >= 0x4500 && addr <= 0x45FF) {
    novram_write(g_board.novram, addr & 0xFF, v);
  } else if (addr >= 0x4600 && addr <= 0x46FF) {
    switch ((addr >> 5) & 7) {
      case 0:  // vector generator go
        // The generator is run up to t and its picture handed over before avg_go starts it again.
        avg_run(g_board.avg, t);
        hand_over_picture();
        avg_go(g_board.avg, t);
        break;
      case 1:  // vector generator reset
        avg_run(g_board.avg, t);
        hand_over_picture();
        avg_reset(g_board.avg, t);
        break;
      case 2: g_board.watchdog_last = g_board.now; break;
      case 3: g_board.irq_pending = false; break;
      case 4:
        g_board.output_latch[addr & 7] = v;
        // v >> 7 keeps the latch at 0 or 1: writing 0x80 to 0x4684 selects bank 1.
        if ((addr & 7) == 4) g_board.bank_latch = v >> 7;
        if ((addr & 7) == 5) mathbox_prng_control(g_board.mathbox, v, t);
        if ((addr & 7) == 7) novram_recall_line(g_board.novram, v >> 7);
        break;
      case 5: novram_store(g_board.novram); break;
      case 6: {
        const unsigned channel = addr & 3;
        // The axis is sampled at this write; later reads of the ADC return that value until
        // another write here. Channels 2 and 3 give 0.
        g_board.adc = channel == 0 ? g_board.pitch : channel == 1 ? g_board.yaw : 0;
        break;
      }
      case 7: sound_port_reset(); break;
    }
  } else if (addr >= 0x4700 && addr <= 0x4707) {
    mathbox_write(g_board.mathbox, addr & 7, v, t);
  }
}
