// The sound board's memory forms: sound_forms.asm on the interpreter over the sound board's
// address decode and as generated sound-CPU routines over the sound runtime; registers, cycles,
// memory and the I/O accesses must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "machine/cpu6809/cpu6809.h"
#include "machine/recompiled/sound_runtime.h"
#include "sound_forms.h"

namespace {

// Runs one program image twice, first through cpu6809_step and then through the generated
// routines, and compares the results. Each side sends its I/O to its own sound_io, which logs
// every access with a cycle stamp and makes up the read values; a write to $0000 ends the run. The
// bus callbacks are free functions, so g_side and g_rec_io must point at live objects before their
// side starts.
struct access {
  uint64_t cycle;
  uint16_t addr;
  uint8_t value;
  bool write;
  bool operator==(const access&) const = default;
};

// The caller sets `now` before an access. Read values depend on the address and on how many reads
// came before: the first read of $0010 gives $30, a second $31. An extra or missing read therefore
// changes the later values too.
struct sound_io {
  std::vector<access> log;
  uint8_t counter = 0;
  bool ended = false;
  uint64_t now = 0;
  uint8_t read(uint16_t a) {
    const uint8_t v = static_cast<uint8_t>(a * 3 + counter++);
    log.push_back({now, a, v, false});
    return v;
  }
  void write(uint16_t a, uint8_t v) {
    log.push_back({now, a, v, true});
    if (a == 0x0000) ended = true;
  }
};

// Bit 15 is ignored, so $C000 counts as $4000. Addresses accepted here never reach the I/O log.
bool plain(uint16_t a) {
  a &= 0x7FFF;
  return (a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF) || a >= 0x4000;
}
// Leaves out $4000 and up, which plain accepts; interp_write drops a write there without storing
// or logging it.
bool ram(uint16_t a) {
  a &= 0x7FFF;
  return (a >= 0x1000 && a <= 0x107F) || (a >= 0x2000 && a <= 0x27FF);
}

// A file that cannot be opened gives an empty vector, which the size check in the test turns into
// a failure.
std::vector<uint8_t> load_image() {
  std::ifstream f(SOUND_FORMS_IMAGE, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct interp_side {
  std::vector<uint8_t> mem = std::vector<uint8_t>(0x10000, 0);
  sound_io io;
};
interp_side* g_side = nullptr;

// The single region starts at 0, so the offset is the whole CPU address.
uint8_t interp_read(uint32_t offset, const bus_region&) {
  const uint16_t a = static_cast<uint16_t>(offset);
  return plain(a) ? g_side->mem[a & 0x7FFF] : g_side->io.read(a & 0x7FFF);
}
void interp_write(uint32_t offset, uint8_t v, const bus_region&) {
  const uint16_t a = static_cast<uint16_t>(offset);
  if (ram(a)) g_side->mem[a & 0x7FFF] = v;
  else if (!plain(a)) g_side->io.write(a & 0x7FFF, v);
}

sound_io* g_rec_io = nullptr;
// Thrown by the hooks to unwind out of the generated code, which has no loop here that could test
// `ended`.
struct stop {};
uint8_t rec_read(uint16_t a) {
  g_rec_io->now = sound_cpu.cycles;
  return g_rec_io->read(a);
}
void rec_write(uint16_t a, uint8_t v) {
  g_rec_io->now = sound_cpu.cycles;
  g_rec_io->write(a, v);
  if (g_rec_io->ended) throw stop{};
}
// Bounds a program that never writes $0000; `ended` then stays false and the test fails.
void rec_sync() {
  if (sound_cpu.cycles > 1'000'000) throw stop{};
}
void rec_restart() { throw stop{}; }

TEST(SoundProgram, MemoryFormsAgreeWithTheInterpreter) {
  const std::vector<uint8_t> image = load_image();
  ASSERT_EQ(image.size(), 0x10000u);

  interp_side side;
  g_side = &side;
  // Only $4000-$7FFF is filled. The reset vector at $FFFE is still found, because interp_read
  // folds it to $7FFE.
  std::memcpy(side.mem.data() + 0x4000, image.data() + 0x4000, 0x4000);
  const bus_region reads[] = {{0, 0xFFFF, interp_read, nullptr, nullptr, nullptr},
                              {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region writes[] = {{0, 0xFFFF, nullptr, interp_write, nullptr, nullptr},
                               {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  cpu6809 cpu;
  cpu6809_init(cpu, 1, reads, writes);
  cpu6809_reset(cpu);
  uint64_t cycles = 0, end_cycle = 0;
  while (!side.io.ended && cycles < 1'000'000) {
    // Stamped before the step, so each access carries the cycle at which its instruction began;
    // end_cycle likewise ends as the start of the final store.
    side.io.now = cycles;
    end_cycle = cycles;
    cycles += static_cast<uint64_t>(cpu6809_step(cpu));
  }
  ASSERT_TRUE(side.io.ended) << "interpreter at $" << std::hex << cpu.pc;

  sound_io rio;
  g_rec_io = &rio;
  std::memset(&sound_cpu, 0, sizeof sound_cpu);
  std::memcpy(sound_cpu.memory + 0x4000, image.data() + 0x4000, 0x4000);
  // The memset cleared I, but a 6809 comes out of reset with IRQ masked.
  sound_cpu.I = 1;
  sound_board = sound_board_hooks{rec_read, rec_write, rec_sync, rec_restart};
  sound_routines = sound_forms::routines;
  try {
    sound_forms::reset_routine();
  } catch (const stop&) {}
  ASSERT_TRUE(rio.ended) << "the generated program did not reach its end";
  EXPECT_EQ(sound_cpu.cycles, end_cycle);  // the end write happens at the start of its STA
  EXPECT_EQ(sound_cpu.A, cpu6809_a(cpu));
  EXPECT_EQ(sound_cpu.B, cpu6809_b(cpu));
  EXPECT_EQ(sound_cpu.X, cpu.x);
  EXPECT_EQ(sound_cpu.Y, cpu.y);
  EXPECT_EQ(sound_cpu.S, cpu.s);
  EXPECT_EQ(sound_cpu.DP, cpu.dp);
  // Must stop the test on a mismatch, since the loop indexes both logs with one counter.
  ASSERT_EQ(rio.log.size(), side.io.log.size());
  for (size_t i = 0; i < rio.log.size(); ++i) {
    const access& x = side.io.log[i];
    const access& y = rio.log[i];
    EXPECT_TRUE(x == y) << "I/O #" << i << std::hex << ": interpreter " << (x.write ? "write $" : "read $") << x.addr
                        << "=$" << unsigned(x.value) << " at " << std::dec << x.cycle << std::hex << ", generated "
                        << (y.write ? "write $" : "read $") << y.addr << "=$" << unsigned(y.value) << " at " << std::dec
                        << y.cycle;
  }
  for (uint32_t a = 0; a < 0x8000; ++a) {
    // The limit is $27EE, so the RAM compared is $1000-$107F and $2000-$27ED.
    if (ram(static_cast<uint16_t>(a)) && a < 0x27F0 - 2) {  // below the stack (return addresses differ by design)
      EXPECT_EQ(sound_cpu.memory[a], side.mem[a]) << "at $" << std::hex << a;
    }
  }
  g_side = nullptr;
}

}  // namespace
