// Whole-program emission: declarations header, routine files and the routine table.
#include "emit.h"

#include <cctype>
#include <cstdio>
#include <set>

#include "emit_insn.h"
#include "machine/board/fnv1a.h"

namespace recomp {

std::string routine_function(place p) {
  std::string name(p.bank ? "K" : "L");
  name += hex4(p.address);
  return name;
}

namespace {

std::string h(unsigned v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

struct hash_range {
  uint8_t bank;
  uint16_t first;
  uint32_t count;
};

std::vector<hash_range> fingerprint_ranges(const program& prog) {
  std::vector<hash_range> out;
  for (const range_decl& r : prog.desc->fingerprint_ranges) out.push_back({r.first.bank, r.first.address, r.count});
  if (!out.empty()) return out;
  switch (prog.desc->map) {
    case memory_map::main:
      out.push_back({0, 0x6000, 0xA000});
      if (!prog.images.bank1.empty()) out.push_back({1, 0x6000, 0x2000});
      break;
    case memory_map::sound:
      out.push_back({0, 0x4000, 0x4000});
      break;
    case memory_map::flat:
      out.push_back({0, 0x0000, 0x10000});
      break;
  }
  return out;
}

bool skipped(const program& prog, uint8_t bank, uint32_t addr) {
  for (const range_decl& s : prog.desc->fingerprint_skips)
    if (s.first.bank == bank && addr >= s.first.address && addr < s.first.address + s.count) return true;
  return false;
}

uint64_t compute_fingerprint(const program& prog, const std::vector<hash_range>& ranges) {
  uint64_t hsh = fnv1a_basis;
  for (const hash_range& r : ranges)
    for (uint32_t a = r.first; a < r.first + r.count; ++a) {
      if (skipped(prog, r.bank, a)) continue;
      const uint8_t byte = r.bank ? (prog.images.bank1.empty() ? 0 : prog.images.bank1[a - 0x6000]) : prog.images.main[a];
      hsh = fnv1a(hsh, byte);
    }
  return hsh;
}

std::string escape(const std::string& s) {
  std::string o;
  for (char ch : s) {
    if (ch == '"' || ch == '\\') o += '\\';
    o += ch;
  }
  return o;
}

}  // namespace

bool emit_program(program& prog, const analysis& an, int parts, std::vector<output_file>& files, std::string& error) {
  const description& d = *prog.desc;
  const std::string ns = d.name;
  files.clear();
  for (variant_decl& v : prog.desc->variants) v.uses = 0;

  // Routine bodies first: any failure leaves no file at all.
  std::vector<std::pair<place, std::string>> bodies;
  for (const auto& [entry, r] : an.routines) {
    routine_emitter e{prog, an, r, "(" + d.widescreen_expr + ")", {}, 0, {}, false};
    e.emit();
    if (!e.error.empty()) {
      error = e.error + " (routine " + r.label + ")";
      return false;
    }
    // Runtime operations under the CPU's own names (the sound CPU's are prefixed).
    if (!d.ops_prefix.empty()) {
      static const char* ops[] = {"mem_read8", "mem_read16", "mem_write8", "mem_write16", "io_read8", "io_read16",
                                  "io_write8", "io_write16", "deadline_hook", "call_address", "daa", "mask_irq",
                                  "unmask_irq", "frame_hook", "trap_halt", "bad_target"};
      for (std::string& l : e.lines) {
        if (l.find("//") != std::string::npos && l.find("//") < l.find_first_not_of(' ') + 1) continue;
        for (const char* op : ops) {
          const std::string name = std::string(op) + "(";
          for (size_t pos = l.find(name); pos != std::string::npos; pos = l.find(name, pos + 1)) {
            if (pos > 0 && (std::isalnum(static_cast<unsigned char>(l[pos - 1])) || l[pos - 1] == '_' || l[pos - 1] == ':'))
              continue;
            l.insert(pos, d.ops_prefix);
            pos += d.ops_prefix.size();
          }
        }
      }
    }
    // Drop labels nothing jumps to.
    std::set<std::string> used;
    for (const std::string& l : e.lines) {
      for (size_t pos = l.find("goto at_"); pos != std::string::npos; pos = l.find("goto at_", pos + 1))
        used.insert(l.substr(pos + 5, 7));
    }
    std::string text;
    const char* flag_names[4] = {"C", "V", "Z", "N"};
    std::string outs;
    for (int i = 3; i >= 0; --i)
      if (r.flags_out & (1 << i)) outs += flag_names[i];
    text += "// " + r.label + " at " + place_name(entry) + "; flags read by callers: " + (outs.empty() ? "none" : outs) +
            "; DP on entry: " + (r.entry_dp >= 0 && r.entry_dp < 256 ? std::string(1, '$') += hex4(r.entry_dp).substr(2) : "not known") +
            (r.may_unwind ? "; may return to its caller's caller" : "") + "\n";
    text += "void " + routine_function(entry) + "() {\n";
    for (const std::string& l : e.lines) {
      if (l.size() == 9 && l.compare(0, 3, "at_") == 0 && l.substr(7) == ":;" && !used.count(l.substr(0, 7)))
        continue;
      text += l + "\n";
    }
    text += "}\n\n";
    bodies.push_back({entry, text});
  }
  for (const variant_decl& v : d.variants)
    if (v.uses == 0) {
      error = d.file + ":" + std::to_string(v.line) + ": the wide-screen variant matched no instruction of routine " +
              place_name(v.routine);
      return false;
    }

  const std::string banner = "// Generated by m6809-recompile from " + d.file + ". Do not edit.\n";
  // Header.
  {
    std::string t = banner + "#pragma once\n\n#include <cstdint>\n\n#include \"machine/native/routine_table.h\"\n\nnamespace " + ns +
                    " {\n\n";
    t += "extern const routine_table routines;  // sorted by (bank, address)\n";
    t += "// FNV-1a hash of the program ROM the code was generated from (revision bytes and wide-screen\n"
         "// words excluded); compare it with image_fingerprint() of the loaded images.\n";
    t += "extern const uint64_t fingerprint;\n";
    t += "// The same hash over loaded images: the 64 KiB image and the 8 KiB second bank (may be null).\n";
    t += "uint64_t image_fingerprint(const uint8_t* image, const uint8_t* second_bank);\n\n";
    t += "constexpr uint16_t reset_address = " + h(an.reset.address, 4) + ";\n";
    t += "void " + routine_function(an.reset) + "();\n";
    t += "constexpr native_routine reset_routine = &" + routine_function(an.reset) + ";\n";
    if (an.have_irq) {
      t += "constexpr uint16_t irq_address = " + h(an.irq.address, 4) + ";\n";
      t += "void " + routine_function(an.irq) + "();\n";
      t += "constexpr native_routine irq_routine = &" + routine_function(an.irq) + ";\n";
    } else {
      t += "constexpr native_routine irq_routine = nullptr;  // the program has no IRQ routine\n";
    }
    t += "\n";
    for (const auto& [entry, r] : an.routines) t += "void " + routine_function(entry) + "();  // " + r.label + "\n";
    t += "\n}  // namespace " + ns + "\n";
    files.push_back({ns + ".h", t});
  }
  // Routine files.
  std::string prologue = banner + "#include \"" + ns + ".h\"\n\n#include \"" + d.runtime_header + "\"\n";
  for (const std::string& inc : d.includes) prologue += "#include \"" + inc + "\"\n";
  prologue += "#include \"machine/native/generated_support.h\"\n\n";
  prologue += "namespace " + ns + " {\n\nnamespace {\nconstexpr cpu_state& c = " + d.state + ";\n}  // namespace\n\n";
  if (parts < 1) parts = 1;
  const size_t per = (bodies.size() + parts - 1) / parts;
  for (int i = 0; i < parts; ++i) {
    std::string t = prologue;
    for (size_t k = i * per; k < bodies.size() && k < (i + 1) * per; ++k) t += bodies[k].second;
    t += "}  // namespace " + ns + "\n";
    files.push_back({ns + "_" + std::to_string(i) + ".cpp", t});
  }
  // Table and fingerprint.
  {
    const std::vector<hash_range> ranges = fingerprint_ranges(prog);
    std::string t = banner + "#include \"" + ns + ".h\"\n\n#include \"machine/board/fnv1a.h\"\n\nnamespace " + ns +
                    " {\n\nnamespace {\n\n";
    t += "// address, bank, flags_out (C V Z N in bits 0-3), routine, label\n";
    t += "const routine_entry rows[] = {\n";
    for (const auto& [entry, r] : an.routines)
      t += "    {" + h(entry.address, 4) + ", " + std::to_string(entry.bank) + ", " + std::to_string(r.flags_out & 15) + ", &" +
           routine_function(entry) + ", \"" + escape(r.label) + "\"},\n";
    t += "};\n\n";
    t += "struct hash_range { uint8_t bank; uint16_t first; uint32_t count; };\n";
    t += "constexpr hash_range hashed[] = {\n";
    for (const hash_range& r : ranges)
      t += "    {" + std::to_string(r.bank) + ", " + h(r.first, 4) + ", " + h(r.count, 5) + "},\n";
    t += "};\n";
    t += "constexpr hash_range skipped[] = {\n";
    for (const range_decl& s : d.fingerprint_skips)
      t += "    {" + std::to_string(s.first.bank) + ", " + h(s.first.address, 4) + ", " + std::to_string(s.count) + "},\n";
    t += "    {0, 0, 0},\n};\n\n";
    t += "bool is_skipped(uint8_t bank, uint32_t addr) {\n"
         "  for (const hash_range& s : skipped)\n"
         "    if (s.bank == bank && addr >= s.first && addr < s.first + s.count) return true;\n"
         "  return false;\n}\n\n}  // namespace\n\n";
    t += "const routine_table routines = {rows, sizeof rows / sizeof rows[0]};\n";
    t += "const uint64_t fingerprint = " + h(0, 1).substr(0, 2) + [&] {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%016llXull", static_cast<unsigned long long>(compute_fingerprint(prog, ranges)));
      return std::string(buf);
    }() + ";\n\n";
    t += "uint64_t image_fingerprint(const uint8_t* image, const uint8_t* second_bank) {\n"
         "  uint64_t h = fnv1a_basis;\n"
         "  for (const hash_range& r : hashed)\n"
         "    for (uint32_t a = r.first; a < r.first + r.count; ++a) {\n"
         "      if (is_skipped(r.bank, a)) continue;\n"
         "      const uint8_t byte = r.bank ? (second_bank ? second_bank[a - 0x6000] : 0) : image[a];\n"
         "      h = fnv1a(h, byte);\n"
         "    }\n"
         "  return h;\n}\n\n";
    t += "}  // namespace " + ns + "\n";
    files.push_back({ns + "_table.cpp", t});
  }
  return true;
}

}  // namespace recomp
