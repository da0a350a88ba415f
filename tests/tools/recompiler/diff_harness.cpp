// The test board and the two engines of the differential runs.
//
// Memory map (both engines): the main board's (RAM below $3000 and at $4800-$5FFF, the I/O
// window $4300-$47FF, two banks at $6000-$7FFF, ROM elsewhere). The I/O window holds a small
// test board: reads of $4300-$43FF return a counter-derived byte, $4684 bit 7 is the bank
// latch, a write to $46C0 raises the IRQ line and one to $4660 acknowledges it. Every access is
// logged with the cycle of the instruction that made it.
#include "diff_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "machine/cpu6809/cpu6809.h"
#include "machine/cpu6809/opcodes.h"
#include "machine/recompiled/runtime.h"

namespace {

struct test_board {
  uint8_t bank_latch = 0;
  bool irq_line = false;
  uint32_t counter = 0;
  uint64_t now = 0;
  bool in_irq = false;
  std::vector<io_event>* log = nullptr;

  uint8_t read(uint16_t addr) {
    uint8_t v = 0;
    if (addr >= 0x4300 && addr <= 0x43FF) v = static_cast<uint8_t>(counter++ * 37 + addr);
    else if (addr == 0x4684) v = static_cast<uint8_t>(bank_latch << 7);
    log->push_back({now, addr, v, false, in_irq});
    return v;
  }
  void write(uint16_t addr, uint8_t v) {
    log->push_back({now, addr, v, true, in_irq});
    if (addr == 0x4684) bank_latch = v >> 7;
    else if (addr == 0x46C0) irq_line = true;
    else if (addr == 0x4660) irq_line = false;
  }
};

bool in_window(uint16_t a) { return a >= 0x4300 && a <= 0x47FF; }
bool can_write(uint16_t a) { return a < 0x3000 || (a >= 0x4800 && a <= 0x5FFF); }

// Images are read once per path (the benchmark runs the same program many times).
bool read_file(const char* path, std::vector<uint8_t>& out) {
  static std::map<std::string, std::vector<uint8_t>> cache;
  auto it = cache.find(path);
  if (it == cache.end()) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    it = cache.emplace(path, std::move(bytes)).first;
  }
  out = it->second;
  return out.size() == 0x10000;
}

// ---- Interpreter ---------------------------------------------------------------------------
struct interp_machine {
  std::vector<uint8_t> mem;
  std::vector<uint8_t> unchecked;
  test_board board;
  int write_index = 0;     // writes in the current step
  bool call_step = false;  // the step is a JSR/BSR/LBSR: its two writes are the return address
  bool irq_step = false;   // the step is an IRQ entry: writes 1-2 are the pc, write 12 the CC
};
interp_machine* g_interp = nullptr;

uint8_t interp_read(uint32_t offset, const bus_region&) {
  interp_machine& m = *g_interp;
  const uint16_t a = static_cast<uint16_t>(offset);
  if (in_window(a)) return m.board.read(a);
  if (a >= 0x6000 && a <= 0x7FFF && m.board.bank_latch) return m.mem[a + second_bank_offset];
  return m.mem[a];
}

void interp_write(uint32_t offset, uint8_t value, const bus_region&) {
  interp_machine& m = *g_interp;
  const uint16_t a = static_cast<uint16_t>(offset);
  ++m.write_index;
  if (in_window(a)) {
    m.board.write(a, value);
    return;
  }
  if (!can_write(a)) return;
  m.mem[a] = value;
  uint8_t mark = 0;
  if (m.call_step) mark = 1;
  if (m.irq_step && m.write_index <= 2) mark = 1;
  if (m.irq_step && m.write_index == 12) mark = 2;
  m.unchecked[a] = mark;
}

uint8_t code_at(const interp_machine& m, uint16_t pc) {
  return (pc >= 0x6000 && pc <= 0x7FFF && m.board.bank_latch) ? m.mem[pc + second_bank_offset] : m.mem[pc];
}

bool is_call_opcode(const interp_machine& m, uint16_t pc) {
  const uint8_t op = code_at(m, pc);
  return op == 0x8D || op == 0x9D || op == 0xAD || op == 0xBD || op == 0x17;
}

// ---- Recompiled ----------------------------------------------------------------------------
struct recompiled_machine {
  test_board board;
  uint64_t limit = 0;
  uint32_t swi = 0;
  std::string failure;
};
recompiled_machine* g_rec = nullptr;
struct stop_run {};

uint8_t rec_io_read(uint16_t addr) {
  g_rec->board.now = main_cpu.cycles;
  return g_rec->board.read(addr);
}
void rec_io_write(uint16_t addr, uint8_t v) {
  g_rec->board.now = main_cpu.cycles;
  g_rec->board.write(addr, v);
}
uint8_t rec_bank_latch() { return g_rec->board.bank_latch; }
void rec_sync() {
  recompiled_machine& m = *g_rec;
  if (m.swi) throw stop_run{};  // trap_halt: the program reached its SWI
  if (main_cpu.cycles >= m.limit) {
    m.failure = "cycle limit reached";
    throw stop_run{};
  }
  while (m.board.irq_line && !main_cpu.I) {
    m.board.irq_line = false;
    m.board.in_irq = true;
    irq_enter(irq_pushed_pc);
    m.board.in_irq = false;
  }
  // Checks hand control over every few hundred cycles, so the check points themselves are run.
  main_cpu.deadline = std::min<uint64_t>(m.limit, main_cpu.cycles + diff_check_interval);
}
void rec_pass() {}

}  // namespace

uint64_t diff_check_interval = 400;

std::string load_program_images(const diff_program& p, std::vector<uint8_t>& image, std::vector<uint8_t>& bank1) {
  if (!read_file(p.image_path, image)) return std::string("cannot read the 64 KiB image ") + p.image_path;
  bank1.assign(0x2000, 0);
  if (p.bank1_path && *p.bank1_path) {
    std::vector<uint8_t> full;
    if (!read_file(p.bank1_path, full)) return std::string("cannot read ") + p.bank1_path;
    std::memcpy(bank1.data(), full.data() + 0x6000, 0x2000);
  }
  return "";
}

diff_state run_interpreter(const diff_program& p, uint64_t cycle_limit) {
  diff_state st;
  std::vector<uint8_t> image, bank1;
  st.failure = load_program_images(p, image, bank1);
  if (!st.failure.empty()) return st;
  static interp_machine m;
  m = interp_machine{};
  g_interp = &m;
  m.mem.assign(memory_image_size, 0);
  std::memcpy(m.mem.data(), image.data(), 0x10000);
  std::memcpy(m.mem.data() + 0x10000, bank1.data(), 0x2000);
  m.unchecked.assign(memory_image_size, 0);
  m.board.log = &st.io;
  const bus_region reads[] = {{0, 0xFFFF, interp_read, nullptr, nullptr, nullptr},
                              {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  const bus_region writes[] = {{0, 0xFFFF, nullptr, interp_write, nullptr, nullptr},
                               {bus_list_end, 0, nullptr, nullptr, nullptr, nullptr}};
  cpu6809 cpu;
  cpu6809_init(cpu, 0, reads, writes);
  cpu6809_reset(cpu);
  uint64_t cycles = 0;
  const bool trace = std::getenv("DIFF_TRACE") != nullptr;  // a step-by-step listing on stderr
  while (cycles < cycle_limit) {
    const bool irq = m.board.irq_line && !(cpu.cc & 0x10);
    if (!irq && code_at(m, cpu.pc) == 0x3F) {
      st.ended = cpu.pc >= 0x6000;  // an SWI of the program, not a byte of RAM it ran into
      if (!st.ended) st.failure = "ran into an SWI in RAM";
      break;
    }
    m.write_index = 0;
    m.irq_step = irq;
    m.call_step = !irq && is_call_opcode(m, cpu.pc);
    cpu.irq_pending = irq ? 1 : 0;
    if (irq) {
      m.board.irq_line = false;
      m.board.in_irq = true;
      ++st.irqs;
    }
    const uint16_t pc = cpu.pc;
    if (!irq) {  // which engine-specific V is in force: DAA clears it here and keeps it there
      const uint8_t op = code_at(m, pc);
      const int page = op == 0x10 ? 1 : op == 0x11 ? 2 : 0;
      const uint8_t opcode = page ? code_at(m, static_cast<uint16_t>(pc + 1)) : op;
      if (const m6809::opcode_info* row = m6809::find_opcode(page, opcode)) {
        const uint8_t post = code_at(m, static_cast<uint16_t>(pc + (page ? 2 : 1)));
        if (op == 0x19) st.v_from_daa = true;
        else if (m6809::flags_for_postbyte(*row, post).written & m6809::fV) st.v_from_daa = false;
      }
    }
    if (trace)
      std::fprintf(stderr, "interp %6llu pc=%04X a=%02X b=%02X x=%04X y=%04X s=%04X cc=%02X\n",
                   static_cast<unsigned long long>(cycles), pc, cpu6809_a(cpu), cpu6809_b(cpu), cpu.x, cpu.y, cpu.s,
                   cpu.cc);
    if (trace) std::fprintf(stderr, "   dp=%02X [48F1]=%02X\n", cpu.dp, m.mem[0x48F1]);
    m.board.now = cycles;
    cycles += static_cast<uint64_t>(cpu6809_step(cpu));
    if (!irq && code_at(m, pc) == 0x3B) m.board.in_irq = false;  // RTI
  }
  if (!st.ended && st.failure.empty()) st.failure = "cycle limit reached";
  st.a = cpu6809_a(cpu);
  st.b = cpu6809_b(cpu);
  st.dp = cpu.dp;
  st.x = cpu.x;
  st.y = cpu.y;
  st.u = cpu.u;
  st.s = cpu.s;
  st.c = cpu.cc & 1;
  st.v = cpu.cc >> 1 & 1;
  st.z = cpu.cc >> 2 & 1;
  st.n = cpu.cc >> 3 & 1;
  st.i = cpu.cc >> 4 & 1;
  st.h = cpu.cc >> 5 & 1;
  st.cycles = cycles;
  st.memory = m.mem;
  st.unchecked = m.unchecked;
  g_interp = nullptr;
  return st;
}

diff_state run_recompiled(const diff_program& p, uint64_t cycle_limit) {
  diff_state st;
  std::vector<uint8_t> image, bank1;
  st.failure = load_program_images(p, image, bank1);
  if (!st.failure.empty()) return st;
  static recompiled_machine m;
  m = recompiled_machine{};
  g_rec = &m;
  m.limit = cycle_limit;
  m.board.log = &st.io;
  std::memset(&main_cpu, 0, sizeof main_cpu);
  std::memcpy(main_cpu.memory, image.data(), 0x10000);
  std::memcpy(main_cpu.memory + 0x10000, bank1.data(), 0x2000);
  main_cpu.I = 1;
  main_cpu.deadline = std::min<uint64_t>(cycle_limit, diff_check_interval);
  main_board = main_board_hooks{rec_io_read, rec_io_write, rec_bank_latch, rec_sync, rec_pass, p.irq, &m.swi};
  main_routines = *p.routines;
  try {
    p.reset();
    st.failure = "the reset routine returned";
  } catch (const stop_run&) {
    if (m.swi) {
      st.ended = true;
      main_cpu.cycles -= 19 + 3;  // the SWI and the halt loop's first turn: compare the state before the SWI
    } else {
      st.failure = m.failure;
    }
  }
  st.a = main_cpu.A;
  st.b = main_cpu.B;
  st.dp = main_cpu.DP;
  st.x = main_cpu.X;
  st.y = main_cpu.Y;
  st.u = main_cpu.U;
  st.s = main_cpu.S;
  st.n = main_cpu.N;
  st.z = main_cpu.Z;
  st.v = main_cpu.V;
  st.c = main_cpu.C;
  st.h = main_cpu.H;
  st.i = main_cpu.I;
  st.cycles = main_cpu.cycles;
  st.memory.assign(main_cpu.memory, main_cpu.memory + memory_image_size);
  st.unchecked.assign(memory_image_size, 0);
  g_rec = nullptr;
  return st;
}

std::vector<std::string> compare_states(const diff_state& a, const diff_state& b, bool exact_flags) {
  std::vector<std::string> out;
  char buf[160];
  auto field = [&](const char* name, unsigned x, unsigned y) {
    if (x == y) return;
    std::snprintf(buf, sizeof buf, "%s: interpreter $%X, recompiled $%X", name, x, y);
    out.push_back(buf);
  };
  if (!a.ended) out.push_back("interpreter did not reach the end: " + a.failure);
  if (!b.ended) out.push_back("recompiled code did not reach the end: " + b.failure);
  field("A", a.a, b.a);
  field("B", a.b, b.b);
  field("DP", a.dp, b.dp);
  field("X", a.x, b.x);
  field("Y", a.y, b.y);
  field("U", a.u, b.u);
  field("S", a.s, b.s);
  if (exact_flags) {  // with the analysis on, flags nothing reads at the SWI are not computed
    field("N", a.n, b.n);
    field("Z", a.z, b.z);
    if (!a.v_from_daa) field("V", a.v, b.v);
    field("C", a.c, b.c);
    field("H", a.h, b.h);
  }
  // I is not compared at the end: the halt that models the final SWI sets it.
  if (a.cycles != b.cycles)
    out.push_back("cycles: interpreter " + std::to_string(a.cycles) + ", recompiled " + std::to_string(b.cycles));
  int shown = 0;
  for (size_t i = 0; i < a.memory.size() && i < b.memory.size(); ++i) {
    if (a.memory[i] == b.memory[i]) continue;
    if (a.unchecked[i] == 1) continue;                  // a return address the interpreter stored
    if (a.unchecked[i] == 2 && !exact_flags) continue;  // an IRQ frame's CC: dead flags may differ
    if (++shown <= 8) {
      std::snprintf(buf, sizeof buf, "memory[$%05zX]: interpreter $%02X, recompiled $%02X", i, a.memory[i],
                    b.memory[i]);
      out.push_back(buf);
    }
  }
  if (shown > 8) out.push_back(std::to_string(shown - 8) + " more memory differences");
  if (a.io.size() != b.io.size())
    out.push_back("I/O accesses: interpreter " + std::to_string(a.io.size()) + ", recompiled " +
                  std::to_string(b.io.size()));
  for (size_t i = 0; i < a.io.size() && i < b.io.size(); ++i) {
    io_event x = a.io[i], y = b.io[i];
    if (x.in_irq || y.in_irq) x.cycle = y.cycle = 0;  // inside the IRQ routine the entry point differs
    if (!(x == y)) {
      std::snprintf(buf, sizeof buf, "I/O #%zu: interpreter %s $%04X=$%02X at %llu, recompiled %s $%04X=$%02X at %llu",
                    i, x.write ? "write" : "read", x.addr, x.value, static_cast<unsigned long long>(a.io[i].cycle),
                    y.write ? "write" : "read", y.addr, y.value, static_cast<unsigned long long>(b.io[i].cycle));
      out.push_back(buf);
      break;
    }
  }
  return out;
}
