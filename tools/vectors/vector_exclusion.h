// Which single-instruction vectors the recompiled engine runs: everything except control flow
// (branches, jumps, calls, returns, interrupts and waits), whose effect in generated code is a
// native transfer rather than a new PC and a return address in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/cpu6809/opcodes.h"

namespace recompiled {

inline bool is_control_flow(const uint8_t* bytes, std::size_t size) {
  if (size == 0) return true;
  int page = 0;
  std::size_t at = 0;
  if (bytes[0] == 0x10 || bytes[0] == 0x11) {
    page = bytes[0] == 0x10 ? 1 : 2;
    at = 1;
  }
  if (at >= size) return true;
  const m6809::opcode_info* row = m6809::find_opcode(page, bytes[at]);
  if (!row) return true;
  using m6809::kind;
  const kind k = row->what;
  if (row->addressing == m6809::mode::rel8 || row->addressing == m6809::mode::rel16) return true;
  if (k == kind::jump || k == kind::call || k == kind::ret || k == kind::rti || k == kind::swi || k == kind::swi2 ||
      k == kind::swi3 || k == kind::cwai || k == kind::sync)
    return true;
  const uint8_t post = at + 1 < size ? bytes[at + 1] : 0;
  if (k == kind::pull && (post & 0x80)) return true;
  if ((k == kind::transfer || k == kind::exchange) && ((post >> 4) == 5 || (post & 15) == 5)) return true;
  return false;
}

}  // namespace recompiled
