// NOVRAM cells, recall and store.
#include "machine/chips/novram.h"

#include <cstring>

void novram_init(novram_state& n) {
  std::memset(static_cast<void*>(&n), 0, sizeof n);
  // The blank value has its high nibble set, unlike cells written through novram_write;
  // novram_read ORs in 0xF0, so both kinds read alike.
  std::memset(n.cells, 0xFF, sizeof n.cells);
  std::memset(n.shadow, 0xFF, sizeof n.shadow);
}

void novram_reset(novram_state& n) {
  std::memset(n.cells, 0xFF, sizeof n.cells);
  n.recall_level = false;
}

uint8_t novram_read(const novram_state& n, unsigned address) {
  return static_cast<uint8_t>(n.cells[address & 0xFF] | 0xF0);
}

void novram_write(novram_state& n, unsigned address, uint8_t value) {
  n.cells[address & 0xFF] = value & 0x0F;
  ++n.writes;
}

void novram_recall_line(novram_state& n, unsigned level) {
  // Only a change from low to high copies, so holding the line high leaves later writes to the
  // cells intact.
  if (level != 0 && !n.recall_level) {
    std::memcpy(n.cells, n.shadow, sizeof n.cells);
    ++n.recalls;
  }
  n.recall_level = level != 0;
}

void novram_store(novram_state& n) {
  std::memcpy(n.shadow, n.cells, sizeof n.shadow);
  ++n.stores;
}
