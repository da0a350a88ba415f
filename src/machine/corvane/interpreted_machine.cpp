// The 1983 board on the interpreted cores ("Corvane ROMs on 6809 cores"), for ROM sets the build
// has no recompiled program for: its images through the 1983 loader, the main CPU's map with the
// second bank at 0x6000-0x7FFF, the wide screen (the patch table and the variants of the set's
// program description), and its machine interface.
#include "machine/corvane/interpreted_machine.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/zip_reader.h"
#include "machine/board/rom_set.h"
#include "machine/board/rom_set_notes.h"
#include "machine/corvane/wide_variants.h"
#include "machine/interpreted/interp_hooks.h"
#include "machine/interpreted/interp_state.h"

namespace {

// The 1983 machine on the interpreted board, with the storage of its own: its images and the
// second bank.
struct corvane_interp : interp::machine {
  corvane_interp_setup setup;
  std::unique_ptr<rom_images> images;
  uint8_t bank1[0x2000];   // second bank of 0x6000-0x7FFF, shown while the bank latch is 1
  wide_plan wide_changes;  // the description's variants in this set (empty without one)
  bool wide;               // the wide screen is built
};

// The machine of a region or of a variant callback: always this kind's record.
corvane_interp& corvane_of(interp::machine& m) { return static_cast<corvane_interp&>(m); }

// A read of a word the wide screen doubles, by an instruction that reads it so: the doubled byte.
bool doubled_read(const corvane_interp& c, uint32_t addr, uint8_t& value) {
  if (!c.wide) return false;
  const uint16_t at = c.board.main_cpu.op_pc;
  const uint8_t bank = at >= 0x6000 && at < 0x8000 ? c.board.dev.bank_latch : 0;
  for (const wide_doubled_read& r : c.wide_changes.reads)
    if (r.at == at && r.bank == bank && (addr == r.address || addr == static_cast<uint16_t>(r.address + 1))) {
      value = doubled_byte(r, static_cast<uint16_t>(addr), c.board.main_mem);
      return true;
    }
  return false;
}

uint8_t corvane_read(uint32_t addr, const bus_region& region) {
  corvane_interp& c = corvane_of(interp::machine_of(region));
  if (uint8_t v; !c.wide_changes.reads.empty() && doubled_read(c, addr, v)) return v;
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

// RAM, the vector ROM and the program ROM above the banked half read plainly, but for the pages
// of words the wide screen doubles; RAM at 0x4800-0x5FFF also takes writes plainly (vector RAM
// writes first bring the generator up to now).
void corvane_direct_pages(interp::machine& m) {
  cpu6809& main = m.board.main_cpu;
  uint8_t* const mem = m.board.main_mem;
  const std::vector<wide_doubled_read>& doubled = corvane_of(m).wide_changes.reads;
  for (uint32_t page = 0; page < 0x100; ++page) {
    const bool plain = page < 0x40 || (page >= 0x48 && page < 0x60) || page >= 0x80;
    bool read_doubled = false;
    for (const wide_doubled_read& r : doubled)
      read_doubled |= r.address >> 8 == page || static_cast<uint16_t>(r.address + 1) >> 8 == page;
    if (plain && !read_doubled)
      cpu6809_direct_reads(main, static_cast<uint16_t>(page << 8), static_cast<uint16_t>(page << 8 | 0xFF),
                           mem + (page << 8));
  }
  cpu6809_direct_writes(main, 0x4800, 0x5FFF, mem + 0x4800);
}

void corvane_machine_reset(interp::machine&) {}  // the bank latch is cleared with the output latch

// The patch table's words and the description's immediates (all in ROM) written into live memory;
// the doubled reads follow the setting at once.
void corvane_rebuild(interp::machine& m, bool wide) {
  corvane_interp& c = corvane_of(m);
  apply_widescreen(c.board.main_mem, wide);
  apply_wide_bytes(c.wide_changes, wide, c.board.main_mem, c.bank1);
  c.wide = wide;
}

// The wide screen's variants: those of the first description the build carries whose variants all
// match this set (the generated code of that set widens the same operands); else the patch table
// alone, which the log says.
void choose_wide_variants(corvane_interp& c, const rom_images& img) {
  c.wide_changes = wide_plan{};
  std::string last_why = "the build carries no program description";
  for (int i = 0; i < c.setup.description_count; ++i) {
    std::vector<wide_variant> variants;
    std::string name, error;
    if (!read_wide_variants(c.setup.descriptions[i], variants, name, error)) {
      LOG_WARN_F("wide screen: program description %s: %s", name.c_str(), error.c_str());
      continue;
    }
    wide_plan plan;
    std::string why;
    if (!variants.empty() && plan_wide_variants(variants, img.main, img.bank1, plan, why)) {
      c.wide_changes = plan;
      LOG_INFO_F(
          "wide screen: the patch table and the %zu variants of program description %s (%zu immediates, "
          "%zu doubled reads)",
          variants.size(), name.c_str(), plan.bytes.size(), plan.reads.size());
      return;
    }
    last_why = "program description " + name + (variants.empty() ? " has no variants" : " does not fit: " + why);
  }
  LOG_INFO_F("wide screen: the patch table only, no program description of this set is known (%s)", last_why.c_str());
}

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
  choose_wide_variants(c, img);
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
