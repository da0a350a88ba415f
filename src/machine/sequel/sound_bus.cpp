// The sound CPU's bus on the interpreted boards. The upper quarter of each half (0x4000-0x7FFF
// and 0xC000-0xFFFF) is ROM read unmasked, so the two ranges may hold different ROM halves; below
// that the address is taken to 15 bits: RAM at 0x1000-0x107F and 0x2000-0x27FF, the rest is the
// sound board's I/O.
#include "machine/sequel/interp_board.h"

namespace interp {

namespace {

// The I/O half below the RAM: the region starts at 0x0000 or at its mirror 0x8000, so the offset is
// the 14-bit address the decoder takes.
uint8_t sound_io_region_read(uint32_t offset, const bus_region&) {
  return sound_io_read(g_board.dev, static_cast<uint16_t>(offset));
}
void sound_io_region_write(uint32_t offset, uint8_t value, const bus_region&) {
  sound_io_write(g_board.dev, static_cast<uint16_t>(offset), value);
}
void sound_rom_write(uint32_t, uint8_t, const bus_region&) {}

constexpr uint8_t* sound_mem = g_board.sound_mem;

}  // namespace

// RAM (and its mirror) comes before the I/O half it lies in: the first region covering an
// address serves it. The RIOT's page 0x1000-0x10FF is shared by RAM and I/O.
const bus_region sound_reads[] = {{0x1000, 0x107F, nullptr, nullptr, sound_mem + 0x1000, nullptr},
                                  {0x9000, 0x907F, nullptr, nullptr, sound_mem + 0x1000, nullptr},
                                  {0x2000, 0x27FF, nullptr, nullptr, sound_mem + 0x2000, nullptr},
                                  {0xA000, 0xA7FF, nullptr, nullptr, sound_mem + 0x2000, nullptr},
                                  {0x0000, 0x3FFF, sound_io_region_read, nullptr, nullptr, nullptr},
                                  {0x4000, 0x7FFF, nullptr, nullptr, sound_mem + 0x4000, nullptr},
                                  {0x8000, 0xBFFF, sound_io_region_read, nullptr, nullptr, nullptr},
                                  {0xC000, 0xFFFF, nullptr, nullptr, sound_mem + 0xC000, nullptr},
                                  {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
const bus_region sound_writes[] = {{0x1000, 0x107F, nullptr, nullptr, sound_mem + 0x1000, nullptr},
                                   {0x9000, 0x907F, nullptr, nullptr, sound_mem + 0x1000, nullptr},
                                   {0x2000, 0x27FF, nullptr, nullptr, sound_mem + 0x2000, nullptr},
                                   {0xA000, 0xA7FF, nullptr, nullptr, sound_mem + 0x2000, nullptr},
                                   {0x0000, 0x3FFF, nullptr, sound_io_region_write, nullptr, nullptr},
                                   {0x4000, 0x7FFF, nullptr, sound_rom_write, nullptr, nullptr},
                                   {0x8000, 0xBFFF, nullptr, sound_io_region_write, nullptr, nullptr},
                                   {0xC000, 0xFFFF, nullptr, sound_rom_write, nullptr, nullptr},
                                   {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};

}  // namespace interp
