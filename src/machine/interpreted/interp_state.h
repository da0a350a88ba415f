// Save states of a machine on the interpreted board: the identity of the ROM set it runs, both
// cores, both memories, the clocks, the sequencing, every device, the counters, the script
// position and the board kind's own state. Loading reads into a copy and swaps it in only when
// everything was read, so a refused state leaves the running machine as it was.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "machine/board/board_state.h"
#include "machine/interpreted/interp_machine.h"

namespace interp {

// Section tag and layout version of the machine part of a state.
constexpr uint32_t state_tag = 0x44524249;  // "IBRD"
constexpr uint32_t state_layout = 2;

// The board and the session's part of a state.
template <class Io>
void state_fields(Io& io, board& b, uint64_t& script_cursor, bool& widescreen_built) {
  ::state_fields(io, b.main_cpu);
  ::state_fields(io, b.sound_cpu);
  io(b.main_mem), io(b.sound_mem), io(b.main_cycles), io(b.sound_cycles);
  ::state_fields(io, b.seq);
  io(b.reset_request);
  ::state_fields(io, b.live);
  ::state_fields(io, b.dev);
  io(script_cursor), io(widescreen_built);
}

// Appends the state: tag, layout, the ROM set's identity (the CRC-32 of each image), the board,
// then the board kind's own record (state_fields(Io&, Own&)).
template <class Own>
void save_state(machine& m, const std::vector<uint32_t>& identity, Own& own, std::vector<uint8_t>& out) {
  state_out io{out};
  uint32_t tag = state_tag, layout = state_layout, count = static_cast<uint32_t>(identity.size());
  io(tag), io(layout), io(count);
  for (uint32_t crc : identity) io(crc);
  uint64_t cursor = m.session.script.cursor;
  bool wide = m.session.widescreen_built;
  state_fields(io, m.board, cursor, wide);
  state_fields(io, own);
}

// Reads a state saved by save_state for the same ROM set into copies of the board and of own,
// and swaps them in when complete. 0 on success; 1 with the reason in error.
template <class Own>
int load_state(machine& m, const std::vector<uint32_t>& identity, Own& own, const uint8_t* data, size_t size,
               char* error, size_t error_size) {
  state_in io{data, size};
  uint32_t tag = 0, layout = 0, count = 0;
  io(tag), io(layout), io(count);
  if (io.failed || tag != state_tag) {
    std::snprintf(error, error_size, "not a state of this machine");
    return 1;
  }
  if (layout != state_layout) {
    std::snprintf(error, error_size, "machine layout %u, this program reads %u", layout, state_layout);
    return 1;
  }
  bool same_set = count == identity.size();
  for (uint32_t i = 0; i < count && same_set; ++i) {
    uint32_t crc = 0;
    io(crc);
    same_set = !io.failed && crc == identity[i];
  }
  if (!same_set) {
    std::snprintf(error, error_size, "the state was saved with another ROM set");
    return 1;
  }
  const auto copy = std::make_unique<board>(m.board);  // keeps the live machine's bindings
  Own own_copy = own;
  uint64_t cursor = 0;
  bool wide = false;
  state_fields(io, *copy, cursor, wide);
  state_fields(io, own_copy);
  if (!io.complete()) {
    std::snprintf(error, error_size, "the machine state is incomplete or damaged");
    return 1;
  }
  m.board = *copy;
  own = own_copy;
  const size_t events = m.session.script.events.size();
  m.session.script.cursor = cursor < events ? static_cast<size_t>(cursor) : events;
  m.session.widescreen_built = wide;
  m.variant.rebuild_widescreen(m, wide);  // the kind's ROM copies outside live memory follow the state
  m.variant.direct_pages(m);              // the plain pages follow the restored latches (the ROM set shown)
  m.session.pace = pacing{};  // paced runs anchor again at the next run call
  return 0;
}

}  // namespace interp
