// Halt reports of the recompiled CPUs.
#include "machine/recompiled/halt_report.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Turns a CPU halt into one line of text by finding the nearest routine row and printing it with
// the registers. The bank takes part in the search only for addresses in this window; elsewhere
// the key uses bank 0.
bool in_window(uint16_t address) { return address >= 0x6000 && address <= 0x7FFF; }

}  // namespace

const routine_entry* routine_at_or_below(const routine_table& table, uint16_t address, uint8_t bank) {
  const uint8_t key_bank = in_window(address) && bank ? 1 : 0;
  size_t lo = 0, hi = table.count;  // first row above (key_bank, address)
  // Rows before lo are at or below the key and rows from hi on are above it, which needs the table
  // sorted. With bank 0 rows 0x6000 and 0x6100, address 0x6080 ends at lo = 1.
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const routine_entry& r = table.rows[mid];
    if (r.bank < key_bank || (r.bank == key_bank && r.address <= address)) lo = mid + 1;
    else hi = mid;
  }
  // The preceding row can belong to bank 0 when the key is in bank 1, so it must not be reported.
  if (lo == 0 || table.rows[lo - 1].bank != key_bank) return nullptr;
  return &table.rows[lo - 1];
}

const char* describe_halt(char* out, size_t size, halt_cause cause, uint16_t address, uint8_t bank, const cpu_state& c,
                          const routine_table& table) {
  char where[64] = "no routine at or below it";
  if (const routine_entry* r = routine_at_or_below(table, address, bank)) {
    const char* label = r->label ? r->label : "?";
    // Otherwise the offset is shown: 0x6123 above a row at 0x6100 prints +$23.
    if (r->address == address) std::snprintf(where, sizeof where, "routine %s", label);
    else
      std::snprintf(where, sizeof where, "%s %s+$%X", cause == halt_cause::swi ? "in" : "nearest routine below:", label,
                    static_cast<unsigned>(address - r->address));
  }
  const char* what = cause == halt_cause::swi ? "SWI at" : "no routine at";
  std::snprintf(
      out, size, "%s $%04X (bank %u), %s; A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X cycles=%" PRIu64,
      what, address, static_cast<unsigned>(bank), where, c.A, c.B, c.X, c.Y, c.U, c.S, c.DP, pack_cc(c), c.cycles);
  return out;
}
