// NOVRAM: 256 four-bit cells of working RAM shadowed by a non-volatile copy. The shadow is what the
// NVRAM file holds; a recall copies it into the cells, a store copies the cells into it.
#pragma once

#include <cstdint>

struct novram_state {
  uint8_t cells[256];   // working RAM, one 4-bit cell per byte (low nibble)
  uint8_t shadow[256];  // the non-volatile copy
  bool recall_level;    // last level seen on the recall line

  // Diagnostics; nothing in the machine depends on them.
  uint64_t writes;
  uint64_t stores;
  uint64_t recalls;
};

// Cells and shadow blank (0xFF), recall line low.
void novram_init(novram_state& n);

// Full machine reset: cells blank, recall line low; the shadow is kept.
void novram_reset(novram_state& n);

// Cell (address & 0xFF) with the unused high nibble reading 1s.
uint8_t novram_read(const novram_state& n, unsigned address);

// Stores the low nibble of value in cell (address & 0xFF).
void novram_write(novram_state& n, unsigned address, uint8_t value);

// Recall control line: a rising edge copies the shadow into the cells.
void novram_recall_line(novram_state& n, unsigned level);

// Copies the cells into the shadow.
void novram_store(novram_state& n);
