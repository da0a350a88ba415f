// The 1983 board on the interpreted cores ("Corvane ROMs on 6809 cores"), for ROM sets the build
// has no recompiled program for: its images through the 1983 loader, the main CPU's map with the
// second bank at 0x6000-0x7FFF, the wide-screen patch table, and its machine interface.
#include "machine/corvane/interpreted_machine.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/board/rom_set.h"
#include "machine/board/rom_set_notes.h"
#include "base/zip_reader.h"
#include "machine/interpreted/interp_hooks.h"
#include "machine/interpreted/interp_state.h"

namespace {

// The 1983 machine on the interpreted board, with the storage of its own: its images and the
// second bank.
struct corvane_interp : interp::machine {
  corvane_interp_setup setup;
  std::unique_ptr<rom_images> images;
  uint8_t bank1[0x2000];  // second bank of 0x6000-0x7FFF, shown while the bank latch is 1
};

// The machine of a region or of a variant callback: always this kind's record.
corvane_interp& corvane_of(interp::machine& m) { return static_cast<corvane_interp&>(m); }

uint8_t corvane_read(uint32_t addr, const bus_region& region) {
  corvane_interp& c = corvane_of(interp::machine_of(region));
  if (addr < 0x6000) return interp::main_low_read(c, addr);
  if (addr < 0x8000 && c.board.dev.bank_latch) return c.bank1[addr - 0x6000];
  return c.board.main_mem[addr];  // program ROM
}

// RAM takes writes; ROM drops them.
void corvane_write(uint32_t addr, uint8_t value, const bus_region& region) {
  if (addr < 0x6000) interp::main_low_write(interp::machine_of(region), addr, value);
}

// The byte an instruction fetch at addr would see; the I/O window reads as 0 without touching it.
uint8_t corvane_peek(interp::machine& m, uint16_t addr) {
  if (addr >= 0x4000 && addr < 0x4800) return 0;
  if (addr >= 0x6000 && addr < 0x8000 && m.board.dev.bank_latch) return corvane_of(m).bank1[addr - 0x6000];
  return m.board.main_mem[addr];
}

// RAM, the vector ROM and the program ROM above the banked half read plainly; RAM at
// 0x4800-0x5FFF also takes writes plainly (vector RAM writes first bring the generator up to now).
void corvane_direct_pages(interp::machine& m) {
  cpu6809& main = m.board.main_cpu;
  uint8_t* const mem = m.board.main_mem;
  cpu6809_direct_reads(main, 0x0000, 0x3FFF, mem);
  cpu6809_direct_reads(main, 0x4800, 0x5FFF, mem + 0x4800);
  cpu6809_direct_reads(main, 0x8000, 0xFFFF, mem + 0x8000);
  cpu6809_direct_writes(main, 0x4800, 0x5FFF, mem + 0x4800);
}

void corvane_machine_reset(interp::machine&) {}  // the bank latch is cleared with the output latch

// The patch table's words (all in ROM) written into live memory. The recompiled engine also swaps
// some immediates of its generated routines in wide-screen mode (its generator variants); the
// interpreted engine runs the ROM bytes as they are and applies only the patch-table words, so
// its wide-screen picture may differ in those places. A known, accepted difference.
void corvane_rebuild(interp::machine& m, bool wide) { apply_widescreen(m.board.main_mem, wide); }

// The per-pass point is the setup's (see corvane_start).
constexpr interp::board_variant corvane_variant{.main_read = corvane_read,
                                                .main_write = corvane_write,
                                                .direct_pages = corvane_direct_pages,
                                                .machine_reset = corvane_machine_reset,
                                                .rebuild_widescreen = corvane_rebuild,
                                                .peek_main = corvane_peek,
                                                .passes_are_pictures = false,
                                                .frame_address = 0,
                                                .count_swi = true};

constexpr interp::board_hooks corvane_hooks = interp::running_hooks<corvane_interp_running>();

// The one running 1983 machine on the interpreted cores. It is global because the machine
// interface (machine_api) and the board's hooks carry no context: they reach it here, the hooks
// through corvane_interp_running. Everything below them takes the record by reference.
corvane_interp g_corvane;

const char* corvane_name() { return "Corvane ROMs on 6809 cores"; }
const char* corvane_error() { return g_corvane.session.error; }

int corvane_start(const machine_config& config) {
  corvane_interp& c = g_corvane;
  char* error = c.session.error;
  const size_t error_size = sizeof c.session.error;
  rom_id_table table;
  if (choose_corvane_rom_table(c.setup.builtin_rom_table, config.romdir, table, error, error_size) != 0) return 1;
  if (!c.images) c.images = std::make_unique<rom_images>();
  rom_images& img = *c.images;
  std::vector<std::string> notes;
  const int loaded = load_rom_set(table, config.romdir, config.rev, img, error, error_size, &notes);
  log_rom_set_notes(notes, loaded != 0);
  if (loaded != 0) return 1;
  interp::clear_board(c, corvane_variant, corvane_hooks);
  c.variant.frame_address = c.setup.frame_address;
  std::memcpy(c.board.main_mem, img.main, sizeof c.board.main_mem);
  std::memcpy(c.bank1, img.bank1, sizeof c.bank1);
  std::memcpy(c.board.sound_mem, img.sound, sizeof c.board.sound_mem);
  const bool wide = plat_widescreen();
  corvane_rebuild(c, wide);
  return interp::start_board(c, config, img.avgprom, img.mathbox, wide);
}

void corvane_stats(machine_stats& out) { interp::fill_stats(g_corvane, out); }
void corvane_run(double now_ms) { interp::run(g_corvane, now_ms); }
void corvane_stop() { interp::stop(g_corvane); }

// Beyond the interpreted board this kind keeps nothing that changes as it runs.
struct corvane_own {};
template <class Io>
void state_fields(Io&, corvane_own&) {}

// The ROM set a state belongs to: the CRC-32 of each image as loaded.
std::vector<uint32_t> corvane_identity(const corvane_interp& c) {
  const rom_images& i = *c.images;
  return {zip_crc32(i.main, sizeof i.main), zip_crc32(i.bank1, sizeof i.bank1), zip_crc32(i.sound, sizeof i.sound),
          zip_crc32(i.mathbox, sizeof i.mathbox), zip_crc32(i.avgprom, sizeof i.avgprom)};
}

int corvane_save_state(std::vector<uint8_t>& out) {
  corvane_own own;
  interp::save_state(g_corvane, corvane_identity(g_corvane), own, out);
  return 0;
}

int corvane_load_state(const uint8_t* data, size_t size, char* error, size_t error_size) {
  corvane_own own;
  return interp::load_state(g_corvane, corvane_identity(g_corvane), own, data, size, error, error_size);
}

void corvane_rom_identity(std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs) {
  rom_images_identity(*g_corvane.images, sizes, crcs);
}

void corvane_set_input(const pass_input* input) { g_corvane.session.input = input; }
void corvane_show_picture() { devices_show_picture(g_corvane.board.dev); }

const machine_api corvane_api{corvane_name,       corvane_start,        corvane_error,    corvane_stats,
                              corvane_run,        corvane_stop,         corvane_save_state, corvane_load_state,
                              corvane_rom_identity, corvane_set_input,    corvane_show_picture};

}  // namespace

interp::machine& corvane_interp_running() { return g_corvane; }

const machine_api* corvane_interp_machine(const corvane_interp_setup& setup) {
  g_corvane.setup = setup;
  return &corvane_api;
}
