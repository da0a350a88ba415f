// Bank selection of the sequel board's window 0x8000-0x9FFF: which of the four 8 KiB banks of
// the bank area the main CPU sees there. The rule lives here alone, so a ROM set that selects its
// banks another way changes only this file (see programs/drv-bank-select.md).
#pragma once

#include <cstdint>

enum class bank_access : uint8_t { read, write };

struct bank_select {
  uint8_t bank = 3;         // bank shown at 0x8000-0x9FFF
  uint32_t selections = 0;  // selecting writes seen (run statistics, kept across resets)
};

// Every machine reset shows bank 3.
inline void bank_select_reset(bank_select& b) { b.bank = 3; }

// Called for every main-CPU access to 0x8000-0x9FFF, before a read is served; returns the bank
// (0-3) to show. A write of any value to 0x9FFC-0x9FFF selects bank (address & 3) and counts,
// also when the bank stays the same; the byte itself is dropped, the window being ROM.
inline uint8_t bank_select_access(bank_select& b, uint16_t address, bank_access kind) {
  if (kind == bank_access::write && (address & 0xFFFC) == 0x9FFC) {
    b.bank = static_cast<uint8_t>(address & 3);
    ++b.selections;
  }
  return b.bank;
}
