// Main-board I/O: the shared decoders of 0x4300-0x47FF at the recompiled machine's clock, with
// the board's watchdog, IRQ acknowledge, sound reset and picture counting.
#include "machine/corvane/recompiled_board.h"
#include "machine/corvane/recompiled_machine.h"
#include "machine/recompiled/runtime.h"

// The one running recompiled machine, at a fixed address: the generated code reaches it without a
// context pointer (speed), as it does its register records.
recompiled_board g_board;

namespace {

void count_picture(int lines) {
  machine_stats& s = recompiled_live_stats();
  ++s.pictures;
  s.vectors = static_cast<uint32_t>(lines);
}

const board_actions actions{
    [] { g_board.seq.watchdog_last = g_board.now; },
    [] { g_board.seq.irq_pending = false; },
    sound_port_reset,
    count_picture,
};

}  // namespace

uint8_t board_bank_latch() { return g_board.dev.bank_latch; }

uint8_t board_io_read(uint16_t addr) {
  if (io_window_reaches_sound_board(addr, false)) sound_up_to_main();
  return io_window_read(g_board.dev, addr, vector_time());
}

void board_io_write(uint16_t addr, uint8_t v) {
  if (io_window_reaches_sound_board(addr, true)) sound_up_to_main();
  io_window_write(g_board.dev, actions, addr, v, vector_time());
}
