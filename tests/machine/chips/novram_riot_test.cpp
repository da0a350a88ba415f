// NOVRAM cells, store and recall; 6532 RIOT ports, PA7 edges and interval timer.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine/chips/novram.h"
#include "machine/chips/riot.h"

namespace {

TEST(novram, blank_cells_and_nibble_storage) {
  novram_state n;
  novram_init(n);
  for (unsigned a = 0; a < 256; ++a) ASSERT_EQ(novram_read(n, a), 0xFF);
  novram_write(n, 0x123, 0x5A);  // address masked to 0x23, low nibble kept
  EXPECT_EQ(novram_read(n, 0x23), 0xFA);
  EXPECT_EQ(n.cells[0x23], 0x0A);
  novram_write(n, 0x24, 0x00);
  EXPECT_EQ(novram_read(n, 0x24), 0xF0);
}

// Store, power down (the shadow goes to a file), start again, recall.
TEST(novram, store_power_cycle_and_recall) {
  novram_state n;
  novram_init(n);
  for (unsigned a = 0; a < 256; ++a) novram_write(n, a, static_cast<uint8_t>(a * 7));
  novram_store(n);
  const std::vector<uint8_t> file(n.shadow, n.shadow + 256);
  for (unsigned a = 0; a < 256; ++a) ASSERT_EQ(file[a], (a * 7) & 0x0F);

  novram_state m;
  novram_init(m);
  std::copy(file.begin(), file.end(), m.shadow);
  novram_reset(m);
  EXPECT_EQ(novram_read(m, 5), 0xFF) << "blank until recalled";
  novram_recall_line(m, 0);
  EXPECT_EQ(novram_read(m, 5), 0xFF) << "low level does not recall";
  novram_recall_line(m, 0x80);
  for (unsigned a = 0; a < 256; ++a) ASSERT_EQ(novram_read(m, a), 0xF0 | ((a * 7) & 0x0F));
  // Held high: no second recall.
  novram_write(m, 5, 0x0C);
  novram_recall_line(m, 1);
  EXPECT_EQ(novram_read(m, 5), 0xFC);
  // A reset blanks the cells, keeps the shadow and lowers the line: the next high recalls.
  novram_reset(m);
  EXPECT_EQ(novram_read(m, 5), 0xFF);
  novram_recall_line(m, 1);
  EXPECT_EQ(novram_read(m, 5), 0xF0 | ((5 * 7) & 0x0F));
  EXPECT_EQ(m.recalls, 2u);
}

constexpr unsigned sel_port_a = 0x00, sel_ddr_a = 0x01, sel_port_b = 0x02, sel_ddr_b = 0x03;
constexpr unsigned sel_timer_read = 0x04, sel_flags = 0x05;

struct riot_rig {
  riot_state r;
  riot_rig(uint64_t t = 0) {
    riot_init(r);
    riot_reset(r, t);
  }
};

// Writing value at a prescaler expires at t + (value << shift) + 1, not a cycle sooner.
TEST(riot, timer_expires_at_the_exact_cycle) {
  struct row {
    unsigned select;  // 0x14-0x17, +8 enables the interrupt
    uint8_t value;
    uint64_t expiry;  // cycles after the write
  };
  const row rows[] = {
      {0x1F, 6, 6145}, {0x14, 1, 2}, {0x15, 0x10, 129}, {0x1E, 3, 193}, {0x14, 0, 1}, {0x1D, 255, 2041},
  };
  for (const row& c : rows) {
    riot_rig g;
    const uint64_t t0 = 5000;
    riot_write(g.r, c.select, c.value, t0);
    riot_timer_poll(g.r, t0 + c.expiry - 1);
    EXPECT_EQ(g.r.flags & riot_flag_timer, 0) << std::hex << c.select << " " << int(c.value);
    riot_timer_poll(g.r, t0 + c.expiry);
    EXPECT_EQ(g.r.flags & riot_flag_timer, riot_flag_timer) << std::hex << c.select << " " << int(c.value);
    EXPECT_EQ(riot_irq(g.r), (c.select & 8) ? 1u : 0u);
  }
}

TEST(riot, timer_reads_and_flag_clearing) {
  riot_rig g;
  const uint64_t t0 = 100;
  riot_write(g.r, 0x1D, 10, t0);  // divide by 8, interrupt enabled; expires at t0 + 81
  EXPECT_EQ(riot_read(g.r, 0x0C, t0), 10);
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 9), 9);
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 80), 0);
  // The flag read shows the timer flag and does not clear it.
  EXPECT_EQ(riot_read(g.r, sel_flags, t0 + 81), riot_flag_timer);
  EXPECT_EQ(riot_read(g.r, sel_flags, t0 + 81), riot_flag_timer);
  EXPECT_EQ(riot_irq(g.r), 1u);
  // After expiry the count runs every cycle: 0x00 at the expiry, 0xFF one cycle later. A timer
  // read that shows 0xFF keeps the flag; any other clears it.
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 82), 0xFF);
  EXPECT_EQ(g.r.flags, riot_flag_timer);
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 83), 0xFE);
  EXPECT_EQ(g.r.flags, 0);
  EXPECT_EQ(riot_irq(g.r), 0u);
  // The count wraps every 256 cycles without flagging again.
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 81 + 256), 0x00);
  EXPECT_EQ(riot_read(g.r, 0x0C, t0 + 81 + 257), 0xFF);
  EXPECT_EQ(g.r.flags, 0);
  // A timer read without A3 disables the timer interrupt.
  riot_read(g.r, sel_timer_read, t0 + 400);
  EXPECT_EQ(g.r.enables & riot_flag_timer, 0);
}

TEST(riot, timer_write_clears_the_flag_and_restarts) {
  riot_rig g;
  riot_write(g.r, 0x14, 4, 0);  // expires at 5
  riot_timer_poll(g.r, 10);
  ASSERT_EQ(g.r.flags, riot_flag_timer);
  riot_write(g.r, 0x17, 2, 10);  // divide by 1024 from 10: expires at 10 + 2049
  EXPECT_EQ(g.r.flags, 0);
  EXPECT_EQ(g.r.timer_state, 1);
  EXPECT_EQ(riot_read(g.r, 0x04, 11), 2);
  riot_timer_poll(g.r, 2058);
  EXPECT_EQ(g.r.flags, 0);
  riot_timer_poll(g.r, 2059);
  EXPECT_EQ(g.r.flags, riot_flag_timer);
}

TEST(riot, reset_runs_a_full_count_at_divide_by_1024) {
  riot_rig g(777);
  EXPECT_EQ(g.r.shift, 10);
  riot_timer_poll(g.r, 777 + 0x40000 - 1);
  EXPECT_EQ(g.r.flags, 0);
  riot_timer_poll(g.r, 777 + 0x40000);
  EXPECT_EQ(g.r.flags, riot_flag_timer);
  EXPECT_EQ(riot_irq(g.r), 0u) << "interrupts disabled after reset";
}

TEST(riot, pa7_edges) {
  riot_rig g;
  riot_write(g.r, 0x07, 0xAA, 0);  // edge control: interrupt enabled, rising edge
  riot_set_port_a_inputs(g.r, 0x80, 0x80);
  EXPECT_EQ(g.r.flags, riot_flag_pa7);
  EXPECT_EQ(riot_irq(g.r), 1u);
  EXPECT_EQ(riot_read(g.r, sel_flags, 0), riot_flag_pa7);
  EXPECT_EQ(g.r.flags, 0) << "reading the flags clears the edge flag";
  riot_set_port_a_inputs(g.r, 0xFF, 0x80);  // still high: no edge
  riot_set_port_a_inputs(g.r, 0x00, 0x80);  // falling: not selected
  EXPECT_EQ(g.r.flags, 0);
  riot_set_port_a_inputs(g.r, 0x40, 0x40);  // other pins change nothing
  EXPECT_EQ(g.r.flags, 0);
  EXPECT_EQ(riot_port_a_pins(g.r), 0x40);

  riot_write(g.r, 0x04, 0, 0);  // falling edge, interrupt disabled
  riot_set_port_a_inputs(g.r, 0x80, 0x80);
  EXPECT_EQ(g.r.flags, 0);
  riot_set_port_a_inputs(g.r, 0x00, 0x80);
  EXPECT_EQ(g.r.flags, riot_flag_pa7);
  EXPECT_EQ(riot_irq(g.r), 0u);
  riot_read(g.r, sel_flags, 0);

  // PA7 as an output: the output register drives the level.
  riot_write(g.r, 0x05, 0, 0);  // rising edge, interrupt disabled
  riot_write(g.r, sel_ddr_a, 0x80, 0);
  riot_write(g.r, sel_port_a, 0x80, 0);
  EXPECT_EQ(g.r.flags, riot_flag_pa7);
  riot_read(g.r, sel_flags, 0);
  // Turning it back into an input shows the input pin (low): a falling edge, not flagged.
  riot_write(g.r, sel_ddr_a, 0x00, 0);
  EXPECT_EQ(g.r.pa7_last, 0);
  EXPECT_EQ(g.r.flags, 0);
}

struct port_log {
  uint8_t a_pins = 0x81;
  uint8_t b_pins = 0x99;
  std::vector<std::pair<char, uint8_t>> writes;
};

TEST(riot, ports_directions_and_callbacks) {
  riot_rig g;
  port_log log;
  g.r.callbacks.context = &log;
  g.r.callbacks.read_a = [](void* c) { return static_cast<port_log*>(c)->a_pins; };
  g.r.callbacks.read_b = [](void* c) { return static_cast<port_log*>(c)->b_pins; };
  g.r.callbacks.write_a = [](void* c, uint8_t v) { static_cast<port_log*>(c)->writes.push_back({'A', v}); };
  g.r.callbacks.write_b = [](void* c, uint8_t v) { static_cast<port_log*>(c)->writes.push_back({'B', v}); };
  riot_write(g.r, 0x07, 0, 0);  // rising PA7 edges flagged

  riot_write(g.r, sel_ddr_a, 0x0F, 0);
  riot_write(g.r, sel_port_a, 0xA5, 0);
  EXPECT_EQ(riot_read(g.r, sel_port_a, 0), (0x0F & 0xA5) | (0xF0 & 0x81));
  EXPECT_EQ(g.r.flags, riot_flag_pa7) << "the read callback raised PA7";
  EXPECT_EQ(riot_read(g.r, sel_ddr_a, 0), 0x0F);

  riot_write(g.r, sel_ddr_b, 0xF0, 0);
  riot_write(g.r, sel_port_b, 0x12, 0);
  EXPECT_EQ(riot_read(g.r, sel_port_b, 0), (0xF0 & 0x12) | (0x0F & 0x99));
  EXPECT_EQ(riot_read(g.r, sel_ddr_b, 0), 0xF0);
  // Select is the low five address bits.
  EXPECT_EQ(riot_read(g.r, 0x20 | sel_ddr_b, 0), 0xF0);

  const std::vector<std::pair<char, uint8_t>> want = {{'A', 0xA5}, {'B', 0x12}};
  EXPECT_EQ(log.writes, want);

  // Without callbacks the stored pins are read.
  riot_init(g.r);
  riot_set_port_a_inputs(g.r, 0x3C, 0xFF);
  EXPECT_EQ(riot_read(g.r, sel_port_a, 0), 0x3C);
  EXPECT_EQ(riot_read(g.r, sel_port_b, 0), 0x00);
  EXPECT_EQ(riot_read(g.r, sel_timer_read, 0), 0) << "stopped timer reads 0";
}

}  // namespace
