// The 1983 board's devices on the CPU buses: input latches, the main I/O window, the sound CPU's
// I/O half and the RIOT's ports.
#include "machine/board/board_devices.h"

#include <cstring>

#include "base/zip_reader.h"

namespace {

// Hands the vector generator's finished picture to the display.
struct display_sink {
  void begin_picture() { plat_begin_picture(); }
  void draw_line(float x0, float y0, float x1, float y1, uint32_t colour, int intensity) {
    plat_draw_line(x0, y0, x1, y1, colour, intensity);
  }
  void end_picture() { plat_end_picture(); }
};

}  // namespace

void devices_show_picture(const board_devices& d) { vector_list_draw(d.avg.list, display_sink{}); }

namespace {

void push_audio(void*, const int16_t* samples, int count) { plat_audio_push(samples, count); }
void report_overruns(void*, const uint64_t* per_pokey, int count) { plat_audio_overruns(per_pokey, count); }

// A negative result means no picture was ready, so nothing is counted; a picture of zero lines
// still reaches picture_handed.
void hand_over_picture(board_devices& d, const board_actions& act) {
  const int lines = avg_hand_over_picture(d.avg, display_sink{});
  if (lines >= 0) act.picture_handed(lines);
}

// The context is the address stored by sound_ports_install, so the record must stay where it was
// when the ports were installed.
board_devices& devices_of(void* context) { return *static_cast<board_devices*>(context); }

// Port A pins as the sound CPU reads them: latch flags (7, 6), test switch off (4), speech busy (2).
uint8_t port_a_read(void* context) {
  board_devices& d = devices_of(context);
  const uint8_t latches = riot_port_a_pins(d.riot) & 0xC0;
  return static_cast<uint8_t>(latches | (d.sndtest & 0x10) | (speech_ready(d.speech) ? 0 : 0x04));
}

// Falling edges: bit 0 writes port B's byte to the speech chip, bit 1 latches its status.
void port_a_write(void* context, uint8_t value) {
  board_devices& d = devices_of(context);
  // A bit is set only where the last value had 1 and the new one has 0: 0x03 followed by 0x02
  // gives 0x01, a speech write. If both bits fall at once, the status is latched after the byte is
  // written.
  const uint8_t falling = static_cast<uint8_t>(d.port_a_last & ~value);
  if (falling & 0x01) speech_write(d.speech, d.riot.or_b);
  if (falling & 0x02) d.speech_status = speech_status(d.speech);
  d.port_a_last = value;
}

// Returns the status held since the last strobe, not the chip's present one.
uint8_t port_b_read(void* context) { return devices_of(context).speech_status; }

}  // namespace

void devices_init_inputs(board_devices& d) {
  d.in0 = 0xDF;
  d.in1 = 0x34;
  d.dsw0 = 0x84;
  d.dsw1 = 0x02;
  d.pitch = 0x80;
  d.yaw = 0x80;
  d.sndtest = 0x10;
}

// Call after devices_init_inputs, which would otherwise put the idle DIP values back over the
// platform's. Only the NOVRAM's shadow is filled here, not the cells that devices_pass_checksum
// reads.
void devices_connect_platform(board_devices& d, int pokey_volume, int speech_volume, const uint8_t* nvram) {
  d.dsw0 = plat_dip_switch(0);
  d.dsw1 = plat_dip_switch(1);
  if (nvram) std::memcpy(d.novram.shadow, nvram, sizeof d.novram.shadow);
  else plat_nvram_read(d.novram.shadow, sizeof d.novram.shadow);
  for (pokey_state& p : d.pokeys) {
    pokey_init(p, 1512000, 44100);
    pokey_set_output_filter(p, 20.0, 1.0);
  }
  audio_machine_init(d.audio, pokey_volume, speech_volume);
  d.audio_out = audio_sink{push_audio, report_overruns, nullptr};
}

void devices_live_input(board_devices& d, const control_state& c) {
  uint8_t pressed0 = 0;
  if (c.firel) pressed0 |= 0x80;
  if (c.firer) pressed0 |= 0x40;
  if (c.test) pressed0 |= 0x10;
  if (c.slam) pressed0 |= 0x08;
  if (c.coinaux) pressed0 |= 0x04;
  if (c.coinl) pressed0 |= 0x02;
  if (c.coinr) pressed0 |= 0x01;
  // Pressed bits read 0 and bit 5 is held at 0. With firel and coinr down, pressed0 is 0x81 and
  // in0 becomes 0x5E; with nothing down it is the idle 0xDF.
  d.in0 = static_cast<uint8_t>(~pressed0 & ~0x20);
  uint8_t pressed1 = 0;
  if (c.thumbl) pressed1 |= 0x20;
  if (c.thumbr) pressed1 |= 0x10;
  if (c.diag) pressed1 |= 0x04;
  d.in1 = static_cast<uint8_t>(~pressed1 & 0x34);
  d.pitch = c.pitch;
  d.yaw = c.yaw;
  d.sndtest = c.sndtest ? 0 : 0x10;
}

// The entries point into d, so the table is usable only while d exists at the same address. The
// press masks are the bits devices_live_input uses and must change together with them.
std::array<script_name, script_name_count> devices_script_names(board_devices& d) {
  return {{
      {"in0", event_set, &d.in0, 0},
      {"in1", event_set, &d.in1, 0},
      {"dsw0", event_set, &d.dsw0, 0},
      {"dsw1", event_set, &d.dsw1, 0},
      {"pitch", event_set, &d.pitch, 0},
      {"yaw", event_set, &d.yaw, 0},
      {"coinr", event_press, &d.in0, 0x01},
      {"coinl", event_press, &d.in0, 0x02},
      {"coinaux", event_press, &d.in0, 0x04},
      {"slam", event_press, &d.in0, 0x08},
      {"test", event_press, &d.in0, 0x10},
      {"firer", event_press, &d.in0, 0x40},
      {"firel", event_press, &d.in0, 0x80},
      {"diag", event_press, &d.in1, 0x04},
      {"thumbr", event_press, &d.in1, 0x10},
      {"thumbl", event_press, &d.in1, 0x20},
      {"sndtest", event_press, &d.sndtest, 0x10},
      {"reset", event_reset, nullptr, 0},
      {"end", event_end, nullptr, 0},
  }};
}

uint8_t io_window_read(board_devices& d, uint16_t addr, uint64_t t) {
  if (addr < 0x4300) return 0;
  if (addr < 0x43A0) {
    // Each port answers for a whole 32-byte block.
    switch ((addr >> 5) & 7) {
      case 0: return d.in0;
      case 1:
        // The mask keeps bits 7 and 6 free for the two live flags, whatever value a script has set
        // in in1.
        return static_cast<uint8_t>((d.in1 & 0x3F) | (mathbox_busy(d.mathbox, t) ? 0x80 : 0) |
                                    (avg_halted(d.avg, t) ? 0x40 : 0));
      case 2: return d.dsw0;
      case 3: return d.dsw1;
      default: return d.adc;
    }
  }
  // This read has a side effect, clearing the sound board's flag; the status read below changes
  // nothing.
  if (addr == 0x4400) return main_read_sound_latch(d);
  if (addr == 0x4401) return main_read_latch_status(d);
  if (addr >= 0x4500 && addr <= 0x45FF) return novram_read(d.novram, addr & 0xFF);
  if (addr == 0x4700) return mathbox_quotient_high(d.mathbox);
  if (addr == 0x4701) return mathbox_quotient_low(d.mathbox);
  if (addr == 0x4703) return mathbox_prng_read(d.mathbox, t);
  return 0;
}

void io_window_write(board_devices& d, const board_actions& act, uint16_t addr, uint8_t v, uint64_t t) {
  if (addr == 0x4400) {
    main_write_sound_latch(d, v);
  } else if (addr >= 0x4500 && addr <= 0x45FF) {
    novram_write(d.novram, addr & 0xFF, v);
  } else if (addr >= 0x4600 && addr <= 0x46FF) {
    switch ((addr >> 5) & 7) {
      case 0:  // vector generator go
        // The generator is brought up to t before its picture is taken, and restarted only
        // afterwards, so the picture handed over belongs to the run that is ending.
        avg_run(d.avg, t);
        hand_over_picture(d, act);
        avg_go(d.avg, t);
        break;
      case 1:  // vector generator reset
        avg_run(d.avg, t);
        hand_over_picture(d, act);
        avg_reset(d.avg, t);
        break;
      case 2: act.watchdog_kick(); break;
      case 3: act.irq_acknowledge(); break;
      case 4:
        // Every byte is kept, and three of the eight also act at once. Address bits 3 and 4 are
        // ignored, so 0x468C works like 0x4684.
        d.output_latch[addr & 7] = v;
        if ((addr & 7) == 4) d.bank_latch = v >> 7;
        if ((addr & 7) == 5) mathbox_prng_control(d.mathbox, v, t);
        if ((addr & 7) == 7) novram_recall_line(d.novram, v >> 7);
        break;
      case 5: novram_store(d.novram); break;
      case 6: {
        const unsigned channel = addr & 3;
        // The input is sampled at this write: later stick movement stays out of adc until the next
        // one. 0x46C1 selects yaw; channels 2 and 3 give 0.
        d.adc = channel == 0 ? d.pitch : channel == 1 ? d.yaw : 0;
        break;
      }
      default: act.sound_reset(); break;
    }
  } else if (addr >= 0x4700 && addr <= 0x4707) {
    mathbox_write(d.mathbox, addr & 7, v, t);
  }
}

uint8_t sound_io_read(board_devices& d, uint16_t addr) {
  if (addr >= 0x0800 && addr <= 0x0FFF) {
    // Clears the flag that main_write_sound_latch raised. The byte itself stays, so a second read
    // returns it again.
    riot_set_port_a_inputs(d.riot, 0x00, 0x80);
    return d.main_to_sound;
  }
  if (addr >= 0x1080 && addr <= 0x109F) return riot_read(d.riot, addr & 0x1F, d.sound_time);
  return 0;
}

void sound_io_write(board_devices& d, uint16_t addr, uint8_t value) {
  if (addr <= 0x07FF) {
    d.sound_to_main = value;
    // Raises the flag the main CPU sees as bit 6 of main_read_latch_status, until
    // main_read_sound_latch clears it.
    riot_set_port_a_inputs(d.riot, 0x40, 0x40);
  } else if (addr >= 0x1080 && addr <= 0x109F) {
    riot_write(d.riot, addr & 0x1F, value, d.sound_time);
  } else if (addr >= 0x1800 && addr <= 0x183F) {
    // Audio up to sound_time must be produced with the old register values before the write
    // changes them.
    audio_catch_up(d.audio, d.pokeys, d.pokey_time, d.sound_time, d.audio_out);
    // Address bits 3-4 choose the chip, and bit 5 becomes register bit 3: 0x182B is chip 1,
    // register 11.
    const int chip = (addr >> 3) & 3;
    const int reg = ((addr >> 2) & 8) | (addr & 7);
    pokey_write(d.pokeys[chip], reg, value);
  }
}

void sound_ports_install(board_devices& d) {
  riot_init(d.riot);
  // Set after riot_init, which zeroes the RIOT. Port B needs no write callback: its byte waits in
  // or_b until port_a_write sees bit 0 fall.
  d.riot.callbacks = {port_a_read, port_a_write, port_b_read, nullptr, &d};
}

void sound_devices_reset(board_devices& d, uint64_t t) {
  riot_reset(d.riot, t);
  d.sound_to_main = 0;
  d.main_to_sound = 0;
  // With 0 as the last value, the first port A write after a reset cannot count as a falling edge.
  d.port_a_last = 0;
  d.speech_status = 0;
  speech_reset(d.speech);
}

// A second write before the sound CPU reads replaces the first byte; the flag simply stays set.
void main_write_sound_latch(board_devices& d, uint8_t value) {
  d.main_to_sound = value;
  riot_set_port_a_inputs(d.riot, 0x80, 0x80);
}

uint8_t main_read_sound_latch(board_devices& d) {
  riot_set_port_a_inputs(d.riot, 0x00, 0x40);
  return d.sound_to_main;
}

uint8_t main_read_latch_status(const board_devices& d) { return riot_port_a_pins(d.riot) & 0xC0; }

uint32_t devices_pass_checksum(const board_devices& d, const uint8_t* main_memory) {
  // The four blocks fill the 0x4800 bytes exactly, the last ending at 0x4700 + 0x100. Their order
  // and sizes are part of the checksum, so changing either makes it disagree with values already
  // recorded. main_memory must be readable up to 0x5FFF.
  uint8_t all[0x3000 + 0x700 + 0x1000 + 256];
  std::memcpy(all, main_memory, 0x3000);
  std::memcpy(all + 0x3000, main_memory + 0x4800, 0x700);
  std::memcpy(all + 0x3700, main_memory + 0x5000, 0x1000);
  std::memcpy(all + 0x4700, d.novram.cells, 256);
  return zip_crc32(all, sizeof all);
}
