// Program entry: the sequel on the interpreted cores; the 1983 game on its recompiled code when
// the ROM set is the one the code was made from, else on the interpreted cores.
#include "base/log.h"
#include "machine/corvane/interpreted_machine.h"
#include "machine/drevanth/drv_machine.h"
#include "program.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/shell_main.h"
#if CORVANE_LAUNCHER
#include "launcher/menu/selector_main.h"
#endif

extern const char drv_rom_table_text[];

namespace {

// Where the 1983 main program's frame wait ends (the recompiled code's per-pass hook).
constexpr uint16_t corvane_frame_address = 0x602F;

const machine_api* corvane_machine() {
  const recompiled_program& program = corvane_program();
  const corvane_interp_setup setup{program.rom_table_text, corvane_frame_address, corvane_descriptions,
                                   corvane_description_count};
  switch (g_options.engine) {
    case engine_choice::recompiled: return recompiled_machine(program);
    case engine_choice::interpreted: return corvane_interp_machine(setup);
    case engine_choice::automatic: break;
  }
  // The recompiled code keeps its return addresses on native stacks, so a state of it is not a
  // 6809 state: runs that save or load states take the interpreted cores, the same game.
  if (g_options.state[0] || g_options.save_state[0] || g_options.playback_needs_states || g_settings.save_states) {
    LOG_INFO_F("save states on: the 1983 game runs on the interpreted 6809 cores");
    return corvane_interp_machine(setup);
  }
  char why[machine_error_size];
  const int rev = g_options.revision == 1 ? 1 : 2;
  // A set that cannot be loaded goes to the recompiled machine, whose start reports why.
  if (recompiled_rom_set_match(program, plat_rom_dir(), rev, why, sizeof why) != rom_set_match::differs)
    return recompiled_machine(program);
  LOG_INFO_F("running the 1983 ROM set on the interpreted 6809 cores: %s", why);
  return corvane_interp_machine(setup);
}

const machine_api* choose_machine(bool sequel) { return sequel ? drv_machine(drv_rom_table_text) : corvane_machine(); }

}  // namespace

int main(int argc, char** argv) {
#if CORVANE_LAUNCHER
  const shell_hooks hooks{choose_machine, selector_main, program_name};  // no arguments: the game menu
#else
  const shell_hooks hooks{choose_machine, nullptr, headless_program_name};
#endif
  return shell_main(argc, argv, hooks);
}
