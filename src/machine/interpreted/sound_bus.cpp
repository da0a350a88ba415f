// The sound CPU's bus on the interpreted boards. The upper quarter of each half (0x4000-0x7FFF
// and 0xC000-0xFFFF) is ROM read unmasked, so the two ranges may hold different ROM halves; below
// that the address is taken to 15 bits: RAM at 0x1000-0x107F and 0x2000-0x27FF, the rest is the
// sound board's I/O.
#include "machine/interpreted/interp_run.h"

namespace interp {

namespace {

bool sound_ram(uint16_t a) { return (a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF); }

uint8_t sound_read(uint32_t addr, const bus_region& region) {
  board& b = machine_of(region).board;
  ++b.sound_bus_calls;
  if (addr & 0x4000) return b.sound_mem[addr];
  const auto a = static_cast<uint16_t>(addr & 0x3FFF);
  if (sound_ram(a)) return b.sound_mem[a];
  return sound_io_read(b.dev, a);
}

void sound_write(uint32_t addr, uint8_t value, const bus_region& region) {
  board& b = machine_of(region).board;
  ++b.sound_bus_calls;
  if (addr & 0x4000) return;  // ROM
  const auto a = static_cast<uint16_t>(addr & 0x3FFF);
  if (sound_ram(a)) b.sound_mem[a] = value;
  else sound_io_write(b.dev, a, value);
}

}  // namespace

void fill_sound_bus(machine& m) {
  m.sound_reads[0] = {0x0000, 0xFFFF, sound_read, nullptr, nullptr, &m};
  m.sound_reads[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
  m.sound_writes[0] = {0x0000, 0xFFFF, nullptr, sound_write, nullptr, &m};
  m.sound_writes[1] = {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr};
}

void sound_direct_pages(machine& m) {
  cpu6809& sound = m.board.sound_cpu;
  uint8_t* const mem = m.board.sound_mem;
  cpu6809_direct_reads(sound, 0x4000, 0x7FFF, mem + 0x4000);
  cpu6809_direct_reads(sound, 0xC000, 0xFFFF, mem + 0xC000);
  for (const uint16_t ram : {0x2000, 0xA000}) {  // 0x1000-0x107F shares its page with the RIOT
    cpu6809_direct_reads(sound, ram, static_cast<uint16_t>(ram + 0x7FF), mem + 0x2000);
    cpu6809_direct_writes(sound, ram, static_cast<uint16_t>(ram + 0x7FF), mem + 0x2000);
  }
}

}  // namespace interp
