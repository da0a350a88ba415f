// The sound board's I/O decode, seen from the sound CPU: every POKEY register of every chip, the
// two latches, the RIOT window and its mirrors, the port A pins and the speech strobes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "machine/corvane/recompiled_board.h"
#include "machine/recompiled/sound_runtime.h"

namespace {

// What a register write leaves in a POKEY.
struct pokey_regs {
  uint8_t audf[4], audc[4], audctl, skctl, stimer_delay;
  bool operator==(const pokey_regs&) const = default;
};

pokey_regs regs_of(const pokey_state& p) {
  pokey_regs r{};
  std::memcpy(r.audf, p.audf, 4);
  std::memcpy(r.audc, p.audc, 4);
  r.audctl = p.audctl;
  r.skctl = p.skctl;
  r.stimer_delay = p.stimer_delay;
  return r;
}

class SoundBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_board_start(nullptr);
    sound_ports_install(g_board.dev);  // part of the board's start wiring
    sound_board.sync = [] {};          // the decode alone: no catch-up, no fiber switch
    riot_reset(g_board.dev.riot, 0);
    for (pokey_state& p : g_board.dev.pokeys) pokey_init(p, 1512000, 44100);
    speech_reset(g_board.dev.speech);
    g_board.dev.sound_time = g_board.dev.pokey_time = 0;
    g_board.dev.main_to_sound = g_board.dev.sound_to_main = 0;
    g_board.dev.port_a_last = g_board.dev.speech_status = 0;
    g_board.dev.sndtest = 0x10;  // test switch off
    std::memset(&sound_cpu, 0, sizeof sound_cpu);
  }
  static uint8_t read(uint16_t addr) { return sound_mem_read8(addr); }
  static void write(uint16_t addr, uint8_t value) { sound_mem_write8(addr, value); }
};

// Register select: chip from A3-A4, register bits 0-2 from A0-A2 and bit 3 from A5.
TEST_F(SoundBoard, EveryPokeyRegisterOfEveryChip) {
  for (uint16_t mirror : {0x0000, 0x8000})
    for (int chip = 0; chip < 4; ++chip)
      for (int reg = 0; reg < 16; ++reg) {
        const uint16_t addr = static_cast<uint16_t>(mirror | 0x1800 | chip << 3 | (reg & 8) << 2 | (reg & 7));
        for (pokey_state& p : g_board.dev.pokeys) pokey_reset(p);
        std::vector<pokey_regs> expected;
        for (const pokey_state& p : g_board.dev.pokeys) expected.push_back(regs_of(p));
        const uint8_t value = 0xA5;
        pokey_regs& e = expected[static_cast<size_t>(chip)];
        if (reg < 8 && reg % 2 == 0) e.audf[reg / 2] = value;
        if (reg < 8 && reg % 2 == 1) e.audc[reg / 2] = value;
        if (reg == 8) e.audctl = value;
        if (reg == 9) e.stimer_delay = 2;  // STIMER restarts the timers
        if (reg == 15) e.skctl = value;    // registers 10-14 have no effect on the sound
        write(addr, value);
        for (int c = 0; c < 4; ++c)
          EXPECT_TRUE(regs_of(g_board.dev.pokeys[c]) == expected[static_cast<size_t>(c)])
              << std::hex << "write of $" << addr << " (chip " << chip << ", register " << reg << "): chip " << c;
        EXPECT_EQ(read(addr), 0) << std::hex << addr;  // POKEY reads are unmapped
      }
  // Around the POKEY window nothing reaches a chip.
  for (pokey_state& p : g_board.dev.pokeys) pokey_reset(p);
  for (uint16_t addr : {0x17FF, 0x1840, 0x1860, 0x1FFF}) write(addr, 0xA5);
  for (const pokey_state& p : g_board.dev.pokeys) EXPECT_TRUE(regs_of(p) == pokey_regs{});
}

TEST_F(SoundBoard, LatchesAndTheirFlags) {
  const struct {
    const char* name;
    uint16_t addr;
    bool write;
    uint8_t value;        // written, or expected from a read
    uint8_t flags_after;  // port A bits 7 and 6
  } steps[] = {
      {"sound reads 0x07FF: nothing", 0x07FF, false, 0x00, 0x80},
      {"sound reads 0x0800", 0x0800, false, 0x3C, 0x00},
      {"read again: the byte stays", 0x0FFF, false, 0x3C, 0x00},
      {"sound writes 0x0000", 0x0000, true, 0x11, 0x40},
      {"sound writes 0x07FF: the second byte wins", 0x07FF, true, 0x22, 0x40},
      {"sound writes 0x0800: ignored", 0x0800, true, 0x33, 0x40},
      {"mirror of the command latch", 0x8800, false, 0x3C, 0x40},
      {"mirror of the reply latch", 0x8000, true, 0x44, 0x40},
  };
  main_write_sound_latch(g_board.dev, 0x3C);
  EXPECT_EQ(riot_port_a_pins(g_board.dev.riot) & 0xC0, 0x80);
  for (const auto& s : steps) {
    if (s.write) write(s.addr, s.value);
    else EXPECT_EQ(read(s.addr), s.value) << s.name;
    EXPECT_EQ(riot_port_a_pins(g_board.dev.riot) & 0xC0, s.flags_after) << s.name;
  }
  EXPECT_EQ(main_read_latch_status(g_board.dev), 0x40);
  EXPECT_EQ(main_read_sound_latch(g_board.dev), 0x44);
  EXPECT_EQ(main_read_latch_status(g_board.dev), 0x00);
}

TEST_F(SoundBoard, RiotWindowAndItsMirrors) {
  const struct {
    uint16_t addr;
    bool riot;
  } cases[] = {{0x1081, true}, {0x10A1, false}, {0x9081, true}, {0x1881, false}, {0x0081, false}, {0x1099, true}};
  for (const auto& c : cases) {
    g_board.dev.riot.ddr_a = 0;
    write(c.addr, 0x5A);  // select 1: port A direction
    EXPECT_EQ(g_board.dev.riot.ddr_a, c.riot ? 0x5A : 0) << std::hex << c.addr;
    EXPECT_EQ(read(c.addr), c.riot ? 0x5A : 0) << std::hex << c.addr;
  }
  write(0x1080 + 0x03, 0xFF);  // port B all outputs
  write(0x1080 + 0x02, 0x99);
  EXPECT_EQ(g_board.dev.riot.or_b, 0x99);
  EXPECT_EQ(read(0x1082), 0x99);
  write(0x109F, 0x10);  // timer, divide by 1024, interrupt enabled
  EXPECT_EQ(g_board.dev.riot.shift, 10);
  EXPECT_EQ(g_board.dev.riot.enables & riot_flag_timer, riot_flag_timer);
}

// Port A inputs: the two latch flags, the test switch (low = on) and the speech chip's busy line.
TEST_F(SoundBoard, PortAPins) {
  EXPECT_EQ(read(0x1080), 0x10);
  g_board.dev.sndtest = 0;
  EXPECT_EQ(read(0x1080), 0x00);
  main_write_sound_latch(g_board.dev, 1);
  write(0x0000, 2);
  EXPECT_EQ(read(0x1080), 0xC0);
  for (int i = 0; i < 14; ++i) speech_write(g_board.dev.speech, 0);
  EXPECT_EQ(read(0x1080) & 0x04, 0);
  speech_write(g_board.dev.speech, 0);  // 15 bytes held: busy
  EXPECT_EQ(read(0x1080) & 0x04, 0x04);
}

// The speech chip takes port B on a falling edge of port A bit 0 and latches its status on a
// falling edge of bit 1; rising edges do nothing.
TEST_F(SoundBoard, SpeechStrobesOnFallingEdges) {
  write(0x1081, 0x03);  // port A bits 0 and 1 outputs
  write(0x1083, 0xFF);  // port B outputs
  const struct {
    const char* name;
    uint8_t port_b;
    uint8_t port_a;
    int fifo_after;
    uint8_t status_after;  // as port B reads it once it is an input again
  } steps[] = {
      {"both rise", 0x61, 0x03, 0, 0x00},
      {"write strobe falls", 0x61, 0x02, 1, 0x00},
      {"write strobe rises", 0x62, 0x03, 1, 0x00},
      {"write strobe falls again", 0x62, 0x02, 2, 0x00},
      {"no edge", 0x63, 0x02, 2, 0x00},
      {"read strobe falls", 0x63, 0x00, 2, 0x40},  // buffer low
      {"both rise again", 0x64, 0x03, 2, 0x40},
      {"both fall", 0x65, 0x00, 3, 0x40},
  };
  for (const auto& s : steps) {
    write(0x1082, s.port_b);
    write(0x1080, s.port_a);
    EXPECT_EQ(g_board.dev.speech.fifo_count, s.fifo_after) << s.name;
    EXPECT_EQ(g_board.dev.speech_status, s.status_after) << s.name;
  }
  EXPECT_EQ(g_board.dev.speech.fifo[0], 0x61);
  EXPECT_EQ(g_board.dev.speech.fifo[1], 0x62);
  EXPECT_EQ(g_board.dev.speech.fifo[2], 0x65);
  write(0x1083, 0x00);  // port B input: the latched status
  EXPECT_EQ(read(0x1082), 0x40);
}

}  // namespace
