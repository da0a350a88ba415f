// The 1983 board on the interpreted cores ("Corvane ROMs on 6809 cores"), for ROM sets the build
// has no recompiled program for: its images through the 1983 loader, the main CPU's map with the
// second bank at 0x6000-0x7FFF, the wide-screen patch table, and its machine interface.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/board/rom_set.h"
#include "machine/board/rom_set_notes.h"
#include "machine/corvane/interpreted_machine.h"
#include "machine/interpreted/interp_session.h"

namespace {

using interp::g_board;

struct corvane_storage {
  corvane_interp_setup setup;
  std::unique_ptr<rom_images> images;
  uint8_t bank1[0x2000];  // second bank of 0x6000-0x7FFF, shown while the bank latch is 1
};

corvane_storage g_corvane;

uint8_t corvane_read(uint32_t addr, const bus_region&) {
  interp::board& b = g_board;
  if (addr < 0x6000) return interp::main_low_read(addr);
  if (addr < 0x8000 && b.dev.bank_latch) return g_corvane.bank1[addr - 0x6000];
  return b.main_mem[addr];  // program ROM
}

// RAM takes writes; ROM drops them.
void corvane_write(uint32_t addr, uint8_t value, const bus_region&) {
  if (addr < 0x6000) interp::main_low_write(addr, value);
}

// The byte an instruction fetch at addr would see; the I/O window reads as 0 without touching it.
uint8_t corvane_peek(uint16_t addr) {
  if (addr >= 0x4000 && addr < 0x4800) return 0;
  if (addr >= 0x6000 && addr < 0x8000 && g_board.dev.bank_latch) return g_corvane.bank1[addr - 0x6000];
  return g_board.main_mem[addr];
}

const bus_region corvane_reads[] = {{0x0000, 0xFFFF, corvane_read, nullptr, nullptr, nullptr},
                                    {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
const bus_region corvane_writes[] = {{0x0000, 0xFFFF, nullptr, corvane_write, nullptr, nullptr},
                                     {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};

// RAM, the vector ROM and the program ROM above the banked half read plainly; RAM at
// 0x4800-0x5FFF also takes writes plainly (vector RAM writes first bring the generator up to now).
void corvane_direct_pages(cpu6809& main) {
  uint8_t* const mem = g_board.main_mem;
  cpu6809_direct_reads(main, 0x0000, 0x3FFF, mem);
  cpu6809_direct_reads(main, 0x4800, 0x5FFF, mem + 0x4800);
  cpu6809_direct_reads(main, 0x8000, 0xFFFF, mem + 0x8000);
  cpu6809_direct_writes(main, 0x4800, 0x5FFF, mem + 0x4800);
}

void corvane_machine_reset() {}  // the bank latch is cleared with the output latch

// The patch table's words (all in ROM) written into live memory. The recompiled engine also swaps
// some immediates of its generated routines in wide-screen mode (its generator variants); the
// interpreted engine runs the ROM bytes as they are and applies only the patch-table words, so
// its wide-screen picture may differ in those places. A known, accepted difference.
void corvane_rebuild(bool wide) { apply_widescreen(g_board.main_mem, wide); }

interp::board_variant g_corvane_variant{.main_reads = corvane_reads,
                                        .main_writes = corvane_writes,
                                        .direct_pages = corvane_direct_pages,
                                        .machine_reset = corvane_machine_reset,
                                        .rebuild_widescreen = corvane_rebuild,
                                        .peek_main = corvane_peek,
                                        .passes_are_pictures = false,
                                        .frame_address = 0x602F,  // set by corvane_interp_machine
                                        .count_swi = true};

const char* corvane_name() { return "Corvane ROMs on 6809 cores"; }
const char* corvane_error() { return interp::g_session.error; }

int corvane_start(const machine_config& config) {
  corvane_storage& c = g_corvane;
  char* error = interp::g_session.error;
  const size_t error_size = sizeof interp::g_session.error;
  rom_id_table table;
  if (choose_corvane_rom_table(c.setup.builtin_rom_table, config.romdir, table, error, error_size) != 0) return 1;
  if (!c.images) c.images = std::make_unique<rom_images>();
  rom_images& img = *c.images;
  std::vector<std::string> notes;
  const int loaded = load_rom_set(table, config.romdir, config.rev, img, error, error_size, &notes);
  log_rom_set_notes(notes, loaded != 0);
  if (loaded != 0) return 1;
  interp::clear_board(g_corvane_variant);
  std::memcpy(g_board.main_mem, img.main, sizeof g_board.main_mem);
  std::memcpy(c.bank1, img.bank1, sizeof c.bank1);
  std::memcpy(g_board.sound_mem, img.sound, sizeof g_board.sound_mem);
  const bool wide = plat_widescreen();
  corvane_rebuild(wide);
  return interp::start_board(config, img.avgprom, img.mathbox, wide);
}

void corvane_stats(machine_stats& out) { interp::fill_stats(out); }
void corvane_run(double now_ms) { interp::run(now_ms); }
void corvane_stop() { interp::stop(); }

const machine_api corvane_api{corvane_name, corvane_start, corvane_error, corvane_stats, corvane_run, corvane_stop};

}  // namespace

const machine_api* corvane_interp_machine(const corvane_interp_setup& setup) {
  g_corvane.setup = setup;
  g_corvane_variant.frame_address = setup.frame_address;
  return &corvane_api;
}
