// The sequel board ("DRV ROMs on 6809 cores"): its images, the main CPU's memory map with the
// alternate program set and the four banks, the wide-screen rebuild, and its machine interface.
#include <cstring>

#include "machine/drevanth/bank_select.h"
#include "machine/drevanth/drv_machine.h"
#include "machine/drevanth/drv_rom_set.h"
#include "machine/drevanth/drv_widescreen.h"
#include "machine/interpreted/interp_session.h"

namespace {

using interp::g_board;

// The images as loaded (the unpatched copies) and the live ROM parts of the board beside the main
// image; all in static storage.
struct drv_storage {
  const char* builtin_rom_table;
  drv_images loaded;
  uint8_t built_main[0x10000];  // the main image as patched, before its ROM parts go live
  uint8_t alt_low[0x2000];      // 0x6000-0x7FFF when the ROM-set select bit is 1
  uint8_t alt_high[0x6000];     // 0xA000-0xFFFF when the ROM-set select bit is 1
  uint8_t bank[0x8000];         // four 8 KiB banks at 0x8000-0x9FFF
  bank_select banks;
};

drv_storage g_drv;

uint8_t drv_read(uint32_t addr, const bus_region&) {
  interp::board& b = g_board;
  switch (addr >> 13) {
    case 0:
    case 1:
    case 2: return interp::main_low_read(addr);
    case 3: return b.dev.bank_latch ? g_drv.alt_low[addr - 0x6000] : b.main_mem[addr];
    case 4: {
      const uint8_t bank = bank_select_access(g_drv.banks, static_cast<uint16_t>(addr), bank_access::read);
      return g_drv.bank[bank * 0x2000u + (addr - 0x8000)];
    }
    default: return b.dev.bank_latch ? g_drv.alt_high[addr - 0xA000] : b.main_mem[addr];
  }
}

// RAM takes writes; ROM drops them, though the bank window still sees every access.
void drv_write(uint32_t addr, uint8_t value, const bus_region&) {
  if (addr < 0x6000) {
    interp::main_low_write(addr, value);
  } else if (addr >= 0x8000 && addr < 0xA000) {
    bank_select_access(g_drv.banks, static_cast<uint16_t>(addr), bank_access::write);
  }
}

const bus_region drv_reads[] = {{0x0000, 0xFFFF, drv_read, nullptr, nullptr, nullptr},
                                {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
const bus_region drv_writes[] = {{0x0000, 0xFFFF, nullptr, drv_write, nullptr, nullptr},
                                 {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};

// RAM and the vector ROM read plainly; RAM at 0x4800-0x5FFF also takes writes plainly (vector RAM
// writes first bring the generator up to now). The program ROM depends on the ROM-set select bit
// and the bank window sees every access: both stay with the handlers.
void drv_direct_pages(cpu6809& main) {
  uint8_t* const mem = g_board.main_mem;
  cpu6809_direct_reads(main, 0x0000, 0x3FFF, mem);
  cpu6809_direct_reads(main, 0x4800, 0x5FFF, mem + 0x4800);
  cpu6809_direct_writes(main, 0x4800, 0x5FFF, mem + 0x4800);
}

void drv_machine_reset() { bank_select_reset(g_drv.banks); }

// Builds the images from the unpatched copies (patched when wide) and copies the ROM parts into
// live memory; RAM is left as it is.
void drv_rebuild(bool wide) {
  drv_storage& d = g_drv;
  std::memcpy(d.built_main, d.loaded.main, sizeof d.built_main);
  std::memcpy(d.alt_low, d.loaded.alt_low, sizeof d.alt_low);
  std::memcpy(d.alt_high, d.loaded.alt_high, sizeof d.alt_high);
  std::memcpy(d.bank, d.loaded.bank, sizeof d.bank);
  if (wide) drv_widescreen_patch(d.built_main, d.alt_low, d.alt_high, d.bank);
  std::memcpy(g_board.main_mem + 0x3000, d.built_main + 0x3000, 0x1000);
  std::memcpy(g_board.main_mem + 0x6000, d.built_main + 0x6000, 0x2000);
  std::memcpy(g_board.main_mem + 0xA000, d.built_main + 0xA000, 0x6000);
}

const interp::board_variant drv_variant{.main_reads = drv_reads,
                                        .main_writes = drv_writes,
                                        .direct_pages = drv_direct_pages,
                                        .machine_reset = drv_machine_reset,
                                        .rebuild_widescreen = drv_rebuild,
                                        .peek_main = nullptr,
                                        .passes_are_pictures = true,
                                        .frame_address = 0,
                                        .count_swi = false};

const char* drv_name() { return "DRV ROMs on 6809 cores"; }
const char* drv_error() { return interp::g_session.error; }

int drv_start(const machine_config& config) {
  drv_storage& d = g_drv;
  char* error = interp::g_session.error;
  const size_t error_size = sizeof interp::g_session.error;
  drv_rom_table table;
  if (choose_drv_rom_table(d.builtin_rom_table, config.romdir, table, error, error_size) != 0) return 1;
  if (load_drv_rom_set(table, config.romdir, d.loaded, error, error_size) != 0) return 1;
  interp::clear_board(drv_variant);
  d.banks = bank_select{};
  std::memcpy(g_board.main_mem, d.loaded.main, sizeof g_board.main_mem);
  std::memcpy(g_board.sound_mem, d.loaded.sound, sizeof g_board.sound_mem);
  const bool wide = plat_widescreen();
  drv_rebuild(wide);
  return interp::start_board(config, d.loaded.avgprom, d.loaded.mathbox, wide);
}

// One pass per picture; swi counts the bank selections.
void drv_stats(machine_stats& out) {
  g_board.seq.swi = g_drv.banks.selections;
  interp::fill_stats(out);
}

void drv_run(double now_ms) { interp::run(now_ms); }
void drv_stop() { interp::stop(); }

const machine_api drv_api{drv_name, drv_start, drv_error, drv_stats, drv_run, drv_stop};

}  // namespace

const machine_api* drv_machine(const char* builtin_rom_table) {
  g_drv.builtin_rom_table = builtin_rom_table;
  return &drv_api;
}
