// The board's hooks bound to the one running machine of a board kind. board_actions, board_engine
// and script_actions are plain function pointers without context, so each hook reaches its
// machine through the kind's accessor (Running) and does there what the loop does for it.
#pragma once

#include "machine/interpreted/interp_run.h"
#include "machine/interpreted/interp_session.h"

namespace interp {

template <machine& (*Running)()>
constexpr board_hooks running_hooks() {
  return {.actions = {.watchdog_kick = [] { watchdog_kick(Running()); },
                      .irq_acknowledge = [] { irq_acknowledge(Running()); },
                      .sound_reset = [] { sound_reset(Running()); },
                      .picture_handed = [](int lines) { picture_handed(Running(), lines); }},
          .engine = {.sound_catch_up = [] { sound_catch_up(Running()); },
                     .board_reset = [] { variant_reset(Running()); },
                     .restart_sound = [](uint64_t t) { restart_sound(Running(), t); },
                     .restart_main = [] { restart_main(Running()); }},
          .script = {.request_reset = [] { request_reset(Running()); },
                     .end_run = [] { end_run(Running()); },
                     .poke = [](uint32_t address, uint8_t value) { poke_ram(Running(), address, value); }}};
}

}  // namespace interp
