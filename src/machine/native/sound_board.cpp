// The sound board: the sound CPU's I/O decode, its sync hook and interrupts, the latches to the
// main board, the speech chip on the RIOT's ports, POKEY writes and the sound-board reset.
#include "machine/native/native_board.h"
#include "machine/native/runtime.h"
#include "machine/native/sound_runtime.h"
#include "shell/log.h"

namespace {

[[noreturn]] void sound_fiber_body(void*) {
  // A fiber replaced while it ran (a restart of the sound program) is free to go now.
  fiber_delete(g_board.retired_sound_fiber);
  g_board.retired_sound_fiber = nullptr;
  for (;;) {
    g_board.sound_reset->routine();
    fiber_switch(g_board.cpu_fiber);
  }
}

fiber* new_sound_fiber() {
  fiber* f = fiber_create(sound_stack_reserve, sound_fiber_body, nullptr);
  if (!f) LOG_ERROR_F("cannot reserve %zu MiB for the sound CPU's stack", sound_stack_reserve >> 20);
  return f;
}

uint8_t port_a_read(void*) {
  const uint8_t latches = riot_port_a_pins(g_board.riot) & 0xC0;
  return static_cast<uint8_t>(latches | (g_board.sndtest & 0x10) | (speech_ready(g_board.speech) ? 0 : 0x04));
}

void port_a_write(void*, uint8_t value) {
  const uint8_t falling = static_cast<uint8_t>(g_board.port_a_last & ~value);
  if (falling & 0x01) speech_write(g_board.speech, g_board.riot.or_b);
  if (falling & 0x02) g_board.speech_status = speech_status(g_board.speech);
  g_board.port_a_last = value;
}

uint8_t port_b_read(void*) { return g_board.speech_status; }

uint8_t sound_io_read(uint16_t addr) {
  if (addr >= 0x0800 && addr <= 0x0FFF) {
    riot_set_port_a_inputs(g_board.riot, 0x00, 0x80);
    return g_board.main_to_sound;
  }
  if (addr >= 0x1080 && addr <= 0x109F) return riot_read(g_board.riot, addr & 0x1F, g_board.sound_time);
  return 0;
}

void sound_io_write(uint16_t addr, uint8_t value) {
  if (addr <= 0x07FF) {
    g_board.sound_to_main = value;
    riot_set_port_a_inputs(g_board.riot, 0x40, 0x40);
  } else if (addr >= 0x1080 && addr <= 0x109F) {
    riot_write(g_board.riot, addr & 0x1F, value, g_board.sound_time);
  } else if (addr >= 0x1800 && addr <= 0x183F) {
    audio_catch_up(g_board.audio, g_board.pokeys, g_board.pokey_time, g_board.sound_time, g_board.audio_out);
    const int chip = (addr >> 3) & 3;
    const int reg = ((addr >> 2) & 8) | (addr & 7);
    pokey_write(g_board.pokeys[chip], reg, value);
  }
}

void sound_sync_hook() {
  for (;;) {
    g_board.sound_time = sound_cpu.cycles;
    while (g_board.sound_time >= g_board.next_speech_time) {
      int16_t sample = 0;
      speech_generate(g_board.speech, &sample, 1);
      audio_push_speech(g_board.audio, sample);
      g_board.next_speech_time += speech_period;
    }
    riot_timer_poll(g_board.riot, g_board.sound_time);
    if (riot_irq(g_board.riot) && !sound_cpu.I) {
      sound_irq_enter(g_board.sound_irq->routine);
      continue;
    }
    break;
  }
  if (sound_cpu.cycles >= main_cpu.cycles) fiber_switch(g_board.cpu_fiber);
  sound_cpu.deadline = 0;
}

// The sound program halted (an indirect call that reaches no routine start, an SWI): interrupts
// masked, the program starts over at RESET on a fresh fiber, so that a program that keeps
// halting does not pile up stack. This fiber is running and is freed by its successor.
void sound_restart_at_reset() {
  sound_cpu.I = 1;
  sound_cpu.unwind = 0;
  fiber* fresh = new_sound_fiber();
  if (!fresh) {
    // No stack for a new start: the sound CPU stays halted until the next board reset.
    for (;;) {
      sound_cpu.cycles += 3;
      sound_board.sync();
    }
  }
  g_board.retired_sound_fiber = g_board.sound_fiber;
  g_board.sound_fiber = fresh;
  fiber_switch(fresh);  // never comes back: this fiber is deleted
}

}  // namespace

void sound_board_start(halt_hook halted) {
  sound_board = {sound_io_read, sound_io_write, sound_sync_hook, sound_restart_at_reset, halted};
  riot_init(g_board.riot);
  g_board.riot.callbacks = {port_a_read, port_a_write, port_b_read, nullptr, nullptr};
}

void sound_cpu_restart() {
  fiber_delete(g_board.sound_fiber);
  g_board.sound_fiber = new_sound_fiber();
  sound_cpu.cycles = g_board.sound_time;
  sound_cpu.I = 1;
  sound_cpu.unwind = 0;
  sound_cpu.DP = 0;
  sound_cpu.deadline = 0;
}

void sound_board_reset() {
  g_board.sound_time = g_board.now;
  g_board.next_speech_time = g_board.now + speech_period;
  riot_reset(g_board.riot, g_board.now);
  g_board.sound_to_main = 0;
  g_board.main_to_sound = 0;
  g_board.port_a_last = 0;
  g_board.speech_status = 0;
  speech_reset(g_board.speech);
  sound_cpu_restart();
}

void sound_port_reset() {
  riot_set_port_a_inputs(g_board.riot, 0x00, 0xC0);
  ++g_board.sound_resets;
  g_board.sound_time = main_cpu.cycles;
  g_board.next_speech_time = g_board.sound_time + speech_period;
  sound_cpu_restart();
}

void main_write_sound_latch(uint8_t value) {
  g_board.main_to_sound = value;
  riot_set_port_a_inputs(g_board.riot, 0x80, 0x80);
}

uint8_t main_read_sound_latch() {
  riot_set_port_a_inputs(g_board.riot, 0x00, 0x40);
  return g_board.sound_to_main;
}

uint8_t main_read_latch_status() { return riot_port_a_pins(g_board.riot) & 0xC0; }
