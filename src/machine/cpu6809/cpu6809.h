// MC6809 interpreter core. One record per emulated CPU; the board drives it one step at a time
// (one instruction, one interrupt entry or one idle cycle) and reaches it only through the
// record's fields and the functions below. Memory and devices are seen through two region lists.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct bus_region;

// Read handler: returns the byte at `offset` (address - first_address) of the region.
using bus_read_handler = uint8_t (*)(uint32_t offset, const bus_region& region);
// Write handler: stores `value` at `offset` of the region.
using bus_write_handler = void (*)(uint32_t offset, uint8_t value, const bus_region& region);

// One entry of a region list. A list ends with an entry whose first_address is bus_list_end.
// In a read list `read_handler` is used (and `write_handler` ignored), in a write list the
// opposite; when the handler is null, `direct_data` is read or written at the offset.
struct bus_region {
  uint32_t first_address;
  uint32_t last_address;            // inclusive
  bus_read_handler read_handler;    // read lists only
  bus_write_handler write_handler;  // write lists only
  uint8_t* direct_data;
  void* context;  // the board's own pointer, for its handlers
};

inline constexpr uint32_t bus_list_end = 0xFFFFFFFF;

struct cpu6809 {
  const bus_region* read_regions;   // not owned
  const bus_region* write_regions;  // not owned
  uint16_t d;                       // accumulator pair: A is the high byte, B the low byte (see cpu6809_a/b)
  uint16_t x, y;                    // index registers
  uint16_t u, s;                    // user and hardware stack pointers
  uint16_t pc;                      // program counter
  uint16_t op_pc;                   // first byte (prefix included) of the instruction being executed
  uint8_t dp;                       // direct page
  uint8_t cc;                       // condition codes, bits 7..0 = E F H I N Z V C
  uint32_t cpu_number;              // used only in diagnostics
  uint8_t nmi_pending;              // latches: set by the owner, cleared when the interrupt is taken
  uint8_t irq_pending;
  uint8_t firq_pending;
  uint8_t nmi_armed;  // 0 after reset; set by every load of S
  uint8_t sync_wait;  // set by SYNC until any latch is seen
  uint8_t cwai_wait;  // set by CWAI; the entire state is already stacked

  // The region lists indexed by 256-byte page. A page whose every address falls first in one and
  // the same region has that region here, and for a region without handler also the page's bytes;
  // any other page is served by scanning the list. Either way an access ends where the scan would
  // end. Built from the lists by cpu6809_init and again at the next step (or bus access) after the
  // owner has replaced a list; the owner may add direct pages of its own (cpu6809_direct_reads).
  const bus_region* indexed_reads;  // the lists the index was built from
  const bus_region* indexed_writes;
  const uint8_t* read_page_data[256];
  uint8_t* write_page_data[256];
  const bus_region* read_page_region[256];
  const bus_region* write_page_region[256];
};

namespace cpu6809_detail {
// The interrupt latches and the waits lie within 8 bytes of the record (beside nmi_armed and
// padding): one load and a mask tell whether any is set, the question of every step.
constexpr size_t attention_base = offsetof(cpu6809, nmi_pending);
constexpr size_t attention_fields[] = {offsetof(cpu6809, nmi_pending), offsetof(cpu6809, irq_pending),
                                       offsetof(cpu6809, firq_pending), offsetof(cpu6809, sync_wait),
                                       offsetof(cpu6809, cwai_wait)};
static_assert(attention_base + sizeof(uint64_t) <= sizeof(cpu6809));
constexpr uint64_t make_attention_mask() {
  std::array<uint8_t, sizeof(uint64_t)> bytes{};
  for (const size_t at : attention_fields) bytes.at(at - attention_base) = 0xFF;  // out of range: no constant
  return std::bit_cast<uint64_t>(bytes);
}
constexpr uint64_t attention_mask = make_attention_mask();
}  // namespace cpu6809_detail

// No interrupt latch and no wait set: the next step executes the instruction at pc.
inline bool cpu6809_quiet(const cpu6809& c) {
  uint64_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&c) + cpu6809_detail::attention_base, sizeof word);
  return (word & cpu6809_detail::attention_mask) == 0;
}

// A and B as views of D.
inline uint8_t cpu6809_a(const cpu6809& cpu) { return static_cast<uint8_t>(cpu.d >> 8); }
inline uint8_t cpu6809_b(const cpu6809& cpu) { return static_cast<uint8_t>(cpu.d); }
inline void cpu6809_set_a(cpu6809& cpu, uint8_t v) { cpu.d = static_cast<uint16_t>((cpu.d & 0x00FF) | (v << 8)); }
inline void cpu6809_set_b(cpu6809& cpu, uint8_t v) { cpu.d = static_cast<uint16_t>((cpu.d & 0xFF00) | v); }

// Clears every register, latch and wait flag and stores the number and the region lists.
void cpu6809_init(cpu6809& cpu, uint32_t number, const bus_region* read_regions, const bus_region* write_regions);

// The owner's promise about the lists now in force: a read (write) of any address of the whole
// pages inside first..last does nothing but read (store) the byte data[address - first]. The core
// then takes those bytes without calling the list's handler; handlers stay in charge of everything
// else. Pages only partly inside the range are left alone. Forgotten when a list is replaced.
void cpu6809_direct_reads(cpu6809& cpu, uint16_t first, uint16_t last, const uint8_t* data);
void cpu6809_direct_writes(cpu6809& cpu, uint16_t first, uint16_t last, uint8_t* data);

// One bus access as the CPU makes it (for owners and tests that take the CPU's path to memory).
uint8_t cpu6809_bus_read(cpu6809& cpu, uint16_t addr);
void cpu6809_bus_write(cpu6809& cpu, uint16_t addr, uint8_t value);

// CC = 0x50, DP = 0, latches and waits cleared, NMI disarmed, PC = word at 0xFFFE (high byte
// read first). Counts no cycles.
void cpu6809_reset(cpu6809& cpu);

// One step: an idle cycle, an interrupt entry or one instruction. Returns its cycles (>= 1).
int cpu6809_step(cpu6809& cpu);

// Diagnostics store, shared by all instances: the first four texts raised are kept.
inline constexpr int cpu6809_note_slots = 4;
inline constexpr int cpu6809_note_size = 160;
struct cpu6809_notes {
  char text[cpu6809_note_slots][cpu6809_note_size];
  uint32_t count;  // diagnostics raised, including those not stored
};
extern cpu6809_notes cpu6809_diagnostics;

// Formats a diagnostic into the next free slot (truncated to fit) and counts it.
void cpu6809_note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void cpu6809_clear_notes();
