// Program description: what the generator is told besides the ROM images (entries and labels,
// jump tables, direct-page values, the per-pass hook, wide-screen variants, revision bytes,
// fingerprint ranges, the memory map and the runtime the generated code is written against).
// The text format is documented in programs/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recomp {

// A 6809 address together with the bank of the 0x6000-0x7FFF window it lives in (0 outside).
struct place {
  uint16_t address = 0;
  uint8_t bank = 0;
  bool operator==(const place&) const = default;
  auto operator<=>(const place& o) const { return bank != o.bank ? bank <=> o.bank : address <=> o.address; }
};

enum class memory_map { main, sound, flat };

struct entry_decl {
  place at;
  std::string label;  // empty: L/K + hex
  int line = 0;
  bool outside = true;  // `entry`: reachable from code the generator does not see; `label`: a name only
};

struct table_decl {
  place at;             // where the table's words are read
  int count = 0;        // number of 16-bit routine addresses
  int target_bank = 0;  // bank of targets inside 0x6000-0x7FFF
  int line = 0;
};

struct dp_decl {
  place at;
  uint8_t value = 0;
  int line = 0;
};

enum class variant_kind { imm16, double16 };

// A wide-screen variant: inside the routine at `routine`, either every 16-bit immediate equal to
// `from` becomes `to` in wide-screen mode (imm16), or every 16-bit operand read of address
// `from` is doubled in wide-screen mode (double16).
struct variant_decl {
  place routine;
  variant_kind kind = variant_kind::imm16;
  uint16_t from = 0;
  uint16_t to = 0;
  int line = 0;
  int uses = 0;  // instructions it applied to (filled by the generator)
};

struct byte_decl {
  place at;
  uint8_t value = 0;
  int line = 0;
};

struct range_decl {
  place first;
  uint32_t count = 0;
  int line = 0;
};

struct description {
  std::string file;  // path, for messages
  std::string name;  // C++ namespace of the generated code
  memory_map map = memory_map::main;
  std::string runtime_header = "machine/recompiled/main_cpu_ops.h";
  std::string state = "main_cpu";
  std::string runtime_namespace = "main_cpu_ops";  // where the runtime operations are (ops::mem_read8 ...)
  bool have_reset = false, have_irq = false;
  entry_decl reset, irq;
  std::vector<entry_decl> entries;  // entries and labels (a label also makes an entry)
  std::vector<table_decl> tables;
  std::vector<dp_decl> dps;
  int default_dp = -1;                // DP at entries not otherwise known, -1 none
  std::vector<entry_decl> hooks;      // frame_hook before these instructions
  std::vector<entry_decl> noreturns;  // routines that never return to their caller
  std::vector<variant_decl> variants;
  std::vector<byte_decl> code_bytes;  // bytes translated as given (revision rule)
  std::vector<range_decl> fingerprint_ranges;
  std::vector<range_decl> fingerprint_skips;
  bool exact_flags = false;  // every sync point reads all flags (differential testing)
  bool all_flags = false;    // no flag analysis: every flag written is stored (measurement)
  // A deadline check before every instruction, so the CPU takes an interrupt at the instruction
  // boundary after its line rises (the sound CPU's RIOT raises it at any cycle).
  bool check_every_instruction = false;
};

// Parses a description file. Returns false with "file:line: message" in `error`.
bool read_description(const std::string& path, description& out, std::string& error);
bool parse_description(const std::string& text, const std::string& path, description& out, std::string& error);

}  // namespace recomp
