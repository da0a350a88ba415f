// The sequel board ("DRV ROMs on 6809 cores"): its images, the main CPU's memory map with the
// alternate program set and the four banks, the wide-screen rebuild, and its machine interface.
#include <cstring>

#include "machine/drevanth/bank_select.h"
#include "machine/drevanth/drv_machine.h"
#include "machine/drevanth/drv_rom_set.h"
#include "machine/drevanth/drv_widescreen.h"
#include "base/zip_reader.h"
#include "machine/interpreted/interp_hooks.h"
#include "machine/interpreted/interp_state.h"

// The bank shown and the selections counted.
template <class Io>
void state_fields(Io& io, bank_select& b) {
  io(b.bank), io(b.selections);
}

namespace {

// The sequel machine on the interpreted board, with the storage of its own: the images as loaded
// (the unpatched copies) and the live ROM parts of the board beside the main image.
struct drv : interp::machine {
  const char* builtin_rom_table;
  drv_images loaded;
  uint8_t built_main[0x10000];  // the main image as patched, before its ROM parts go live
  uint8_t alt_low[0x2000];      // 0x6000-0x7FFF when the ROM-set select bit is 1
  uint8_t alt_high[0x6000];     // 0xA000-0xFFFF when the ROM-set select bit is 1
  uint8_t bank[0x8000];         // four 8 KiB banks at 0x8000-0x9FFF
  bank_select banks;
};

// The machine of a region or of a variant callback: always this kind's record.
drv& drv_of(interp::machine& m) { return static_cast<drv&>(m); }

uint8_t drv_read(uint32_t addr, const bus_region& region) {
  drv& d = drv_of(interp::machine_of(region));
  switch (addr >> 13) {
    case 0:
    case 1:
    case 2: return interp::main_low_read(d, addr);
    case 3: return d.board.dev.bank_latch ? d.alt_low[addr - 0x6000] : d.board.main_mem[addr];
    case 4: {
      const uint8_t bank = bank_select_access(d.banks, static_cast<uint16_t>(addr), bank_access::read);
      return d.bank[bank * 0x2000u + (addr - 0x8000)];
    }
    default: return d.board.dev.bank_latch ? d.alt_high[addr - 0xA000] : d.board.main_mem[addr];
  }
}

// The program ROM as the ROM-set select bit (the bank latch) shows it, read plainly: the pages
// follow the latch at every write that sets it and at every reset (which clears it). Nothing but
// these pointers depends on them; drv_read serves the same bytes.
void program_pages(drv& d) {
  cpu6809& main = d.board.main_cpu;
  const bool alt = d.board.dev.bank_latch != 0;
  cpu6809_direct_reads(main, 0x6000, 0x7FFF, alt ? d.alt_low : d.board.main_mem + 0x6000);
  cpu6809_direct_reads(main, 0xA000, 0xFFFF, alt ? d.alt_high : d.board.main_mem + 0xA000);
}

// RAM takes writes; ROM drops them, though the bank window still sees every access.
void drv_write(uint32_t addr, uint8_t value, const bus_region& region) {
  drv& d = drv_of(interp::machine_of(region));
  if (addr < 0x6000) {
    interp::main_low_write(d, addr, value);
    if (io_window_sets_bank_latch(static_cast<uint16_t>(addr))) program_pages(d);
  } else if (addr >= 0x8000 && addr < 0xA000) {
    bank_select_access(d.banks, static_cast<uint16_t>(addr), bank_access::write);
  }
}

// RAM and the vector ROM read plainly; RAM at 0x4800-0x5FFF also takes writes plainly (vector RAM
// writes first bring the generator up to now). The program ROM reads plainly from the part the
// ROM-set select bit shows; the bank window sees every access and stays with the handlers.
void drv_direct_pages(interp::machine& m) {
  cpu6809& main = m.board.main_cpu;
  uint8_t* const mem = m.board.main_mem;
  cpu6809_direct_reads(main, 0x0000, 0x3FFF, mem);
  cpu6809_direct_reads(main, 0x4800, 0x5FFF, mem + 0x4800);
  cpu6809_direct_writes(main, 0x4800, 0x5FFF, mem + 0x4800);
  program_pages(drv_of(m));
}

// The board reset has cleared the bank latch just before.
void drv_machine_reset(interp::machine& m) {
  bank_select_reset(drv_of(m).banks);
  program_pages(drv_of(m));
}

// Builds the images from the unpatched copies (patched when wide) and copies the ROM parts into
// live memory; RAM is left as it is.
void drv_rebuild(interp::machine& m, bool wide) {
  drv& d = drv_of(m);
  std::memcpy(d.built_main, d.loaded.main, sizeof d.built_main);
  std::memcpy(d.alt_low, d.loaded.alt_low, sizeof d.alt_low);
  std::memcpy(d.alt_high, d.loaded.alt_high, sizeof d.alt_high);
  std::memcpy(d.bank, d.loaded.bank, sizeof d.bank);
  if (wide) drv_widescreen_patch(d.built_main, d.alt_low, d.alt_high, d.bank);
  std::memcpy(d.board.main_mem + 0x3000, d.built_main + 0x3000, 0x1000);
  std::memcpy(d.board.main_mem + 0x6000, d.built_main + 0x6000, 0x2000);
  std::memcpy(d.board.main_mem + 0xA000, d.built_main + 0xA000, 0x6000);
}

constexpr interp::board_variant drv_variant{.main_read = drv_read,
                                            .main_write = drv_write,
                                            .direct_pages = drv_direct_pages,
                                            .machine_reset = drv_machine_reset,
                                            .rebuild_widescreen = drv_rebuild,
                                            .peek_main = nullptr,
                                            .passes_are_pictures = true,
                                            .frame_address = 0,
                                            .count_swi = false};

constexpr interp::board_hooks drv_hooks = interp::running_hooks<drv_running>();

// The one running sequel machine. It is global because the machine interface (machine_api) and
// the board's hooks carry no context: they reach it here, the hooks through drv_running.
// Everything below them takes the record by reference.
drv g_drv;

const char* drv_name() { return "DRV ROMs on 6809 cores"; }
const char* drv_error() { return g_drv.session.error; }

int drv_start(const machine_config& config) {
  drv& d = g_drv;
  char* error = d.session.error;
  const size_t error_size = sizeof d.session.error;
  drv_rom_table table;
  if (choose_drv_rom_table(d.builtin_rom_table, config.romdir, table, error, error_size) != 0) return 1;
  if (load_drv_rom_set(table, config.romdir, d.loaded, error, error_size) != 0) return 1;
  interp::clear_board(d, drv_variant, drv_hooks);
  d.banks = bank_select{};
  std::memcpy(d.board.main_mem, d.loaded.main, sizeof d.board.main_mem);
  std::memcpy(d.board.sound_mem, d.loaded.sound, sizeof d.board.sound_mem);
  const bool wide = plat_widescreen();
  drv_rebuild(d, wide);
  return interp::start_board(d, config, d.loaded.avgprom, d.loaded.mathbox, wide);
}

// One pass per picture; swi counts the bank selections.
void drv_stats(machine_stats& out) {
  g_drv.board.seq.swi = g_drv.banks.selections;
  interp::fill_stats(g_drv, out);
}

void drv_run(double now_ms) { interp::run(g_drv, now_ms); }
void drv_stop() { interp::stop(g_drv); }

// The ROM set a state belongs to: the CRC-32 of each image as loaded.
std::vector<uint32_t> drv_identity(const drv& d) {
  const drv_images& i = d.loaded;
  return {zip_crc32(i.main, sizeof i.main),   zip_crc32(i.alt_low, sizeof i.alt_low),
          zip_crc32(i.alt_high, sizeof i.alt_high), zip_crc32(i.bank, sizeof i.bank),
          zip_crc32(i.sound, sizeof i.sound), zip_crc32(i.avgprom, sizeof i.avgprom),
          zip_crc32(i.mathbox, sizeof i.mathbox)};
}

int drv_save_state(std::vector<uint8_t>& out) {
  interp::save_state(g_drv, drv_identity(g_drv), g_drv.banks, out);
  return 0;
}

int drv_load_state(const uint8_t* data, size_t size, char* error, size_t error_size) {
  return interp::load_state(g_drv, drv_identity(g_drv), g_drv.banks, data, size, error, error_size);
}

void drv_rom_identity(std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs) {
  const drv_images& i = g_drv.loaded;
  sizes = {sizeof i.main, sizeof i.alt_low, sizeof i.alt_high, sizeof i.bank, sizeof i.sound, sizeof i.avgprom,
           sizeof i.mathbox};
  crcs = drv_identity(g_drv);
}

void drv_set_input(const pass_input* input) { g_drv.session.input = input; }
void drv_show_picture() { devices_show_picture(g_drv.board.dev); }

const machine_api drv_api{drv_name,  drv_start,      drv_error,      drv_stats,        drv_run,
                          drv_stop,  drv_save_state, drv_load_state, drv_rom_identity, drv_set_input,
                          drv_show_picture};

}  // namespace

interp::machine& drv_running() { return g_drv; }

const machine_api* drv_machine(const char* builtin_rom_table) {
  g_drv.builtin_rom_table = builtin_rom_table;
  return &drv_api;
}
