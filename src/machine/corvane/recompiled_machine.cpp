// The recompiled machine: start, run with its pacing, statistics and stop.
#include "machine/corvane/recompiled_machine.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/log.h"
#include "machine/board/pacing.h"
#include "machine/board/rom_set.h"
#include "machine/board/rom_set_notes.h"
#include "machine/corvane/recompiled_board.h"
#include "machine/recompiled/fiber.h"
#include "machine/recompiled/halt_report.h"
#include "machine/recompiled/runtime.h"
#include "machine/recompiled/sound_runtime.h"
#include "shell/platform.h"

namespace {

void poke_ram(uint32_t address, uint8_t value) {
  if (address >= 0x4800 && address <= 0x5FFF) main_cpu.memory[address] = value;
}

const script_actions actions{[] { g_board.reset_requested = true; }, [] { g_board.live.quit = 1; }, poke_ram};

// A pass; a reset the script asks for at it happens here, at the pass's cycle, whatever the run
// slices are: the board resets and the host abandons this fiber, as after a watchdog bite, and
// starts the main CPU afresh.
void pass_callback() {
  ++g_board.live.passes;
  if (const pass_input* in = g_board.input) {
    const uint32_t pass = g_board.live.passes;
    control_state c;
    in->controls(in->context, pass, c);
    devices_live_input(g_board.dev, c);
    if (pass % checksum_period == 0) in->checksum(in->context, pass, devices_pass_checksum(g_board.dev, main_cpu.memory));
  }
  if (g_board.script.events.empty()) return;
  apply_script(g_board.script, g_board.live.passes, actions);
  if (!g_board.reset_requested) return;
  g_board.reset_requested = false;
  recompiled_reset(reset_requested);
  fiber_switch(host_fiber());
}

// Logs the first halt of each kind on each CPU in a run: a program that keeps halting would
// otherwise fill the log, and the first one tells where its description lacks a routine.
void report_halt(int cpu, halt_cause cause, uint16_t address, uint8_t bank) {
  bool& reported = g_board.halt_reported[cpu][cause == halt_cause::swi ? 0 : 1];
  if (reported) return;
  reported = true;
  const cpu_state& c = cpu == 0 ? main_cpu : sound_cpu;
  const generated_program& p = cpu == 0 ? g_board.program->main : g_board.program->sound;
  char text[240];
  describe_halt(text, sizeof text, cause, address, bank, c, p.routines);
  LOG_WARN_F("%s CPU (%s): %s%s", cpu == 0 ? "main" : "sound", p.name, text,
             cpu == 0 ? "; the watchdog will reset the board" : "; the sound program starts over");
}

void main_halted(halt_cause cause, uint16_t address, uint8_t bank) { report_halt(0, cause, address, bank); }
void sound_halted(halt_cause cause, uint16_t address, uint8_t bank) { report_halt(1, cause, address, bank); }

// Finds the routines the machine starts in the two programs' tables: each CPU's reset and IRQ
// routine. 0 on success, else 1 with the message in error.
int find_roles(char* error, size_t size) {
  const recompiled_program& p = *g_board.program;
  const struct {
    const char* cpu;
    const generated_program& program;
    const char* role;
    bool declared;
    uint16_t address;
    const routine_entry*& row;
  } roles[] = {
      {"main", p.main, "reset", true, p.main.reset_address, g_board.main_reset},
      {"main", p.main, "IRQ", p.main.has_irq, p.main.irq_address, g_board.main_irq},
      {"sound", p.sound, "reset", true, p.sound.reset_address, g_board.sound_reset},
      {"sound", p.sound, "IRQ", p.sound.has_irq, p.sound.irq_address, g_board.sound_irq},
  };
  for (const auto& r : roles) {
    r.row = r.declared ? find_routine_in(r.program.routines, r.address, 0) : nullptr;
    if (r.row) continue;
    if (r.declared)
      std::snprintf(error, size, "The %s program (%s) has no routine at its %s address $%04X.", r.cpu, r.program.name,
                    r.role, r.address);
    else std::snprintf(error, size, "The %s program (%s) has no %s routine.", r.cpu, r.program.name, r.role);
    return 1;
  }
  return 0;
}

// Compares the loaded images with the ones each program was generated from.
int check_fingerprints(const recompiled_program& p, const rom_images& img, const char* romdir, char* error,
                       size_t size) {
  const struct {
    const generated_program& program;
    uint64_t loaded;
  } checks[] = {{p.main, p.main.image_fingerprint(img.main, img.bank1)},
                {p.sound, p.sound.image_fingerprint(img.sound, nullptr)}};
  for (const auto& c : checks) {
    if (c.loaded == c.program.fingerprint) continue;
    std::snprintf(error, size,
                  "The ROM set in %s is not the one this program was built from (%s: fingerprint %016" PRIX64
                  ", built for %016" PRIX64 "). Rebuild with CORVANE_ROMS pointing at this set.",
                  romdir, c.program.name, c.loaded, c.program.fingerprint);
    return 1;
  }
  return 0;
}

// Loads the set in romdir into images as start does. 0 when it is the set the program was made
// from; 1 when it cannot be loaded; 2 when it loads but differs. error holds the reason.
// notes, when given, receives the loader's notes (load_rom_set).
int load_and_compare(const recompiled_program& p, const char* romdir, int rev, rom_images& images, char* error,
                     size_t size, std::vector<std::string>* notes = nullptr) {
  rom_id_table table;
  if (choose_corvane_rom_table(p.rom_table_text, romdir, table, error, size) != 0) return 1;
  if (load_rom_set(table, romdir, rev, images, error, size, notes) != 0) return 1;
  return check_fingerprints(p, images, romdir, error, size) != 0 ? 2 : 0;
}

// Copies the images into the two CPUs and powers the board on. 0 on success.
int machine_start_cpus() {
  rom_images& img = *g_board.images;
  std::memset(&main_cpu, 0, sizeof main_cpu);
  std::memcpy(main_cpu.memory + 0x3000, img.main + 0x3000, 0x1000);
  std::memcpy(main_cpu.memory + 0x6000, img.main + 0x6000, 0xA000);
  std::memcpy(main_cpu.memory + 0x10000, img.bank1, 0x2000);
  std::memset(&sound_cpu, 0, sizeof sound_cpu);
  std::memcpy(sound_cpu.memory + 0x4000, img.sound + 0x4000, 0x4000);
  return timing_power_on(img.avgprom, g_board.error, sizeof g_board.error);
}

// The wide-screen words of the images and the runtime's widescreen(), which the generated
// variants read, follow the setting together. The setting changes only between run calls (the
// options overlay), and recompiled_run applies it before the CPU runs, so the variants always see
// the setting in force.
void apply_widescreen_now() {
  const bool wide = plat_widescreen();
  apply_widescreen(g_board.images->main, wide);
  apply_widescreen(main_cpu.memory, wide);
  g_board.widescreen_applied = wide;
  main_board.widescreen = wide;
}

const char* recompiled_name() { return "recompiled 6809"; }

const char* recompiled_error() { return g_board.error; }

int recompiled_start(const machine_config& config) {
  recompiled_board& m = g_board;
  // A machine started again in the same process starts from nothing as the first one did: the
  // board's devices, its sequencing and the counters of the run.
  static_assert(std::is_trivially_copyable_v<board_devices>);
  std::memset(static_cast<void*>(&m.dev), 0, sizeof m.dev);
  m.seq = board_sequence{};
  m.live = machine_stats{};
  m.reset_requested = false;
  m.config = config;
  m.images = std::make_unique<rom_images>();

  std::vector<std::string> notes;
  const int loaded =
      load_and_compare(*m.program, config.romdir, config.rev, *m.images, m.error, sizeof m.error, &notes);
  log_rom_set_notes(notes, loaded == 1);
  if (loaded != 0) return 1;
  if (find_roles(m.error, sizeof m.error) != 0) return 1;
  apply_widescreen(m.images->main, plat_widescreen());
  m.widescreen_applied = plat_widescreen();

  sound_board_start(sound_halted);
  std::array<script_name, script_name_count> script_names;
  if (board_start(g_board.dev, m.images->mathbox, main_cpu.memory + 0x5000, config, m.script, script_names, actions,
                  m.audio_open, m.error, sizeof m.error) != 0)
    return 1;

  main_routines = m.program->main.routines;
  sound_routines = m.program->sound.routines;
  main_board = {board_io_read,    board_io_write, board_bank_latch,
                cpu_sync_main,    pass_callback,  g_board.main_irq->routine,
                &g_board.seq.swi, main_halted};
  main_board.widescreen = m.widescreen_applied;  // the variants follow the patched images
  std::memset(m.halt_reported, 0, sizeof m.halt_reported);
  if (machine_start_cpus() != 0) return 1;
  m.pace = pacing{};
  m.input = nullptr;
  return 0;
}

void recompiled_stats(machine_stats& out) {
  board_stats(g_board.seq, main_cpu.cycles, main_cpu.memory[phase_address], g_board.live, out);
}

void recompiled_run(double now_ms) {
  recompiled_board& m = g_board;
  if (m.script.events.empty() && !m.input) {
    control_state c;
    plat_poll_input(c);
    devices_live_input(g_board.dev, c);
  }
  uint64_t target;
  if (!pacing_target(m.pace, m.config.turbo != 0, now_ms, main_cpu.cycles, target)) return;
  if (m.reset_requested) {  // asked for at start (pass 0): before the CPUs first run
    m.reset_requested = false;
    recompiled_reset(reset_requested);
  }
  if (plat_widescreen() != m.widescreen_applied) apply_widescreen_now();
  run_until(target);
  audio_mix_pending(g_board.dev.audio, g_board.dev.pokeys, g_board.dev.pokey_time, g_board.dev.sound_time,
                    g_board.dev.audio_out);
}

void recompiled_stop() {
  novram_store(g_board.dev.novram);
  plat_nvram_write(g_board.dev.novram.shadow, sizeof g_board.dev.novram.shadow);
  if (g_board.audio_open) plat_audio_close();
}

// No save states: the generated code keeps its return addresses on the fibers' native stacks, so
// its state is not a 6809 state by itself. Runs that use states take the interpreted cores.
void recompiled_identity(std::vector<uint32_t>& sizes, std::vector<uint32_t>& crcs) {
  rom_images_identity(*g_board.images, sizes, crcs);
}

void recompiled_set_input(const pass_input* input) { g_board.input = input; }

const machine_api recompiled_api{recompiled_name,     recompiled_start,    recompiled_error, recompiled_stats,
                                 recompiled_run,      recompiled_stop,     nullptr,          nullptr,
                                 recompiled_identity, recompiled_set_input, nullptr};

}  // namespace

machine_stats& recompiled_live_stats() { return g_board.live; }

rom_set_match recompiled_rom_set_match(const recompiled_program& program, const char* romdir, int rev, char* why,
                                       size_t why_size) {
  const auto images = std::make_unique<rom_images>();
  switch (load_and_compare(program, romdir, rev, *images, why, why_size)) {
    case 0: return rom_set_match::same;
    case 2: return rom_set_match::differs;
    default: return rom_set_match::unloadable;
  }
}

const machine_api* recompiled_machine(const recompiled_program& program) {
  g_board.program = &program;
  return &recompiled_api;
}
