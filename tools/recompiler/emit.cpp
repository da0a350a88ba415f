// Whole-program emission: declarations header, routine files and the routine table.
#include "emit.h"

#include <cstdio>

#include "code_writer.h"
#include "emit_insn.h"
#include "fingerprint.h"

namespace recomp {

std::string routine_function(place p) {
  std::string name(p.bank ? "K" : "L");
  name += hex4(p.address);
  return name;
}

namespace {

std::string escape(const std::string& s) {
  std::string o;
  for (char ch : s) {
    if (ch == '"' || ch == '\\') o += '\\';
    o += ch;
  }
  return o;
}

// "// LABEL at $XXXX; flags read by callers: ...; DP on entry: ..." above each routine.
std::string routine_comment(place entry, const routine& r) {
  const char* flag_names[4] = {"C", "V", "Z", "N"};
  std::string outs;
  for (int i = 3; i >= 0; --i)
    if (r.flags_out & (1 << i)) outs += flag_names[i];
  std::string dp = "not known";
  if (r.entry_dp >= 0 && r.entry_dp < 256) {
    dp = "$";
    dp += hex4(r.entry_dp).substr(2);
  }
  return "// " + r.label + " at " + place_name(entry) + "; flags read by callers: " + (outs.empty() ? "none" : outs) +
         "; DP on entry: " + dp + (r.may_unwind ? "; may return to its caller's caller" : "") + "\n";
}

// One routine's function with its comment; false with a message when it cannot be translated.
bool routine_text(program& prog, const analysis& an, place entry, const routine& r, std::string& text,
                  std::string& error) {
  routine_emitter e(prog, an, r);
  e.emit();
  if (!e.error.empty()) {
    error = e.error + " (routine " + r.label + ")";
    return false;
  }
  text = routine_comment(entry, r) + "void " + routine_function(entry) + "() {\n";
  for (const std::string& l : e.code()) text += l + "\n";
  text += "}\n\n";
  return true;
}

// A wide-screen variant no instruction matched is a mistake in the description.
bool variants_used(const description& d, std::string& error) {
  for (const variant_decl& v : d.variants)
    if (v.uses == 0) {
      error = d.file + ":" + std::to_string(v.line) + ": the wide-screen variant matched no instruction of routine " +
              place_name(v.routine);
      return false;
    }
  return true;
}

// The declarations header: the table, the fingerprint, the entry points and every routine.
std::string header_file(const description& d, const analysis& an, const std::string& banner) {
  const std::string& ns = d.name;
  std::string t =
      banner + "#pragma once\n\n#include <cstdint>\n\n#include \"machine/recompiled/routine_table.h\"\n\nnamespace " +
      ns + " {\n\n";
  t += "extern const routine_table routines;  // sorted by (bank, address)\n";
  t += "// FNV-1a hash of the program ROM the code was generated from (revision bytes and wide-screen\n"
       "// words excluded); compare it with image_fingerprint() of the loaded images.\n";
  t += "extern const uint64_t fingerprint;\n";
  t += "// The same hash over loaded images: the 64 KiB image and the 8 KiB second bank (may be null).\n";
  t += "uint64_t image_fingerprint(const uint8_t* image, const uint8_t* second_bank);\n\n";
  t += "constexpr uint16_t reset_address = " + hx(an.reset.address, 4) + ";\n";
  t += "void " + routine_function(an.reset) + "();\n";
  t += "constexpr native_routine reset_routine = &" + routine_function(an.reset) + ";\n";
  t += std::string("constexpr bool has_irq = ") + (an.have_irq ? "true" : "false") + ";\n";
  if (an.have_irq) {
    t += "constexpr uint16_t irq_address = " + hx(an.irq.address, 4) + ";\n";
    t += "void " + routine_function(an.irq) + "();\n";
    t += "constexpr native_routine irq_routine = &" + routine_function(an.irq) + ";\n";
  } else {
    t += "constexpr uint16_t irq_address = 0;  // none\n";
    t += "constexpr native_routine irq_routine = nullptr;  // the program has no IRQ routine\n";
  }
  t += "\n";
  for (const auto& [entry, r] : an.routines) t += "void " + routine_function(entry) + "();  // " + r.label + "\n";
  t += "\n}  // namespace " + ns + "\n";
  return t;
}

// The routines shared out in order over `parts` files <name>_<i>.cpp.
void routine_files(const description& d, const std::vector<std::string>& bodies, int parts, const std::string& banner,
                   std::vector<output_file>& files) {
  const std::string& ns = d.name;
  std::string prologue = banner + "#include \"" + ns + ".h\"\n\n#include \"" + d.runtime_header + "\"\n";
  prologue += "#include \"machine/recompiled/generated_support.h\"\n\n";
  prologue += "namespace " + ns + " {\n\nnamespace {\nconstexpr cpu_state& c = " + d.state +
              ";\nnamespace ops = " + d.runtime_namespace + ";  // the CPU's runtime operations\n}  // namespace\n\n";
  if (parts < 1) parts = 1;
  const size_t per = (bodies.size() + parts - 1) / parts;
  for (int i = 0; i < parts; ++i) {
    std::string t = prologue;
    for (size_t k = i * per; k < bodies.size() && k < (i + 1) * per; ++k) t += bodies[k];
    t += "}  // namespace " + ns + "\n";
    files.push_back({ns + "_" + std::to_string(i) + ".cpp", t});
  }
}

// The hashed and skipped ranges as the generated image_fingerprint() reads them.
std::string hash_range_rows(const description& d, const std::vector<hash_range>& ranges) {
  std::string t = "struct hash_range { uint8_t bank; uint16_t first; uint32_t count; };\n";
  t += "constexpr hash_range hashed[] = {\n";
  for (const hash_range& r : ranges)
    t += "    {" + std::to_string(r.bank) + ", " + hx(r.first, 4) + ", " + hx(r.count, 5) + "},\n";
  t += "};\n";
  t += "constexpr hash_range skipped[] = {\n";
  for (const range_decl& s : d.fingerprint_skips)
    t += "    {" + std::to_string(s.first.bank) + ", " + hx(s.first.address, 4) + ", " + std::to_string(s.count) +
         "},\n";
  t += "    {0, 0, 0},\n};\n\n";
  return t;
}

std::string fingerprint_literal(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llXull", static_cast<unsigned long long>(v));
  return buf;
}

// The routine table, the fingerprint and image_fingerprint().
std::string table_file(const program& prog, const analysis& an, const std::string& banner) {
  const description& d = *prog.desc;
  const std::string& ns = d.name;
  const std::vector<hash_range> ranges = fingerprint_ranges(prog);
  std::string t =
      banner + "#include \"" + ns + ".h\"\n\n#include \"base/fnv1a.h\"\n\nnamespace " + ns + " {\n\nnamespace {\n\n";
  t += "// address, bank, flags_out (C V Z N in bits 0-3), routine, label\n";
  t += "const routine_entry rows[] = {\n";
  for (const auto& [entry, r] : an.routines)
    t += "    {" + hx(entry.address, 4) + ", " + std::to_string(entry.bank) + ", " + std::to_string(r.flags_out & 15) +
         ", &" + routine_function(entry) + ", \"" + escape(r.label) + "\"},\n";
  t += "};\n\n";
  t += hash_range_rows(d, ranges);
  t += "bool is_skipped(uint8_t bank, uint32_t addr) {\n"
       "  for (const hash_range& s : skipped)\n"
       "    if (s.bank == bank && addr >= s.first && addr < s.first + s.count) return true;\n"
       "  return false;\n}\n\n}  // namespace\n\n";
  t += "const routine_table routines = {rows, sizeof rows / sizeof rows[0]};\n";
  t += "const uint64_t fingerprint = " + fingerprint_literal(compute_fingerprint(prog, ranges)) + ";\n\n";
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
  return t;
}

}  // namespace

bool emit_program(program& prog, const analysis& an, int parts, std::vector<output_file>& files, std::string& error) {
  const description& d = *prog.desc;
  files.clear();
  for (variant_decl& v : prog.desc->variants) v.uses = 0;
  // Routine bodies first: any failure leaves no file at all.
  std::vector<std::string> bodies;
  for (const auto& [entry, r] : an.routines) {
    std::string text;
    if (!routine_text(prog, an, entry, r, text, error)) return false;
    bodies.push_back(std::move(text));
  }
  if (!variants_used(d, error)) return false;
  const std::string banner = "// Generated by m6809-recompile from " + d.file + ". Do not edit.\n";
  files.push_back({d.name + ".h", header_file(d, an, banner)});
  routine_files(d, bodies, parts, banner, files);
  files.push_back({d.name + "_table.cpp", table_file(prog, an, banner)});
  return true;
}

}  // namespace recomp
