// The recompiled engine of m6809-vectors: each vector runs through the routine generated for it
// at build time (same PC, DP and bytes). E and F are not part of the recompiled model, so bits 7
// and 6 of CC, and of a byte that receives CC as a whole, are taken from the vector.
#include "vectors/vectors_recompiled.h"

#include <cstring>
#include <map>
#include <string>

#include "vector_routines.h"  // generated at build time
#include "vectors/vector_exclusion.h"
#include "vectors/vector_runtime.h"
#include "vectors/vectors.h"

cpu_state vector_cpu;

namespace m6809 {

bool recompiled_vector_excluded(const vector_case& vc) {
  return recompiled::is_control_flow(vc.bytes.data(), vc.bytes.size());
}

namespace {

std::string key_of(uint16_t pc, uint8_t dp, const uint8_t* bytes, std::size_t size) {
  std::string k;
  k += static_cast<char>(pc >> 8);
  k += static_cast<char>(pc);
  k += static_cast<char>(dp);
  k.append(reinterpret_cast<const char*>(bytes), size);
  return k;
}

const std::map<std::string, void (*)()>& routines() {
  static const std::map<std::string, void (*)()> table = [] {
    std::map<std::string, void (*)()> t;
    for (std::size_t i = 0; i < vector_routine_count; ++i) {
      const vector_routine& r = vector_routines[i];
      t[key_of(r.pc, r.dp, r.bytes, r.size)] = r.run;
    }
    return t;
  }();
  return table;
}

bool run_recompiled(const vector_case& vc, vector_outcome& out, std::string& error) {
  if (recompiled_vector_excluded(vc)) {
    error = "control flow is not run through generated code";
    return false;
  }
  const auto it = routines().find(key_of(vc.initial.pc, vc.initial.dp, vc.bytes.data(), vc.bytes.size()));
  if (it == routines().end()) {
    error = "no routine was generated for this vector (the build compiles the shared test vectors only)";
    return false;
  }
  static uint8_t before[0x10000];
  cpu_state& c = vector_cpu;
  std::memset(&c, 0, sizeof c);
  for (const auto& m : vc.mem) c.memory[m.address] = m.before;
  std::memcpy(before, c.memory, sizeof before);
  const vector_regs& r = vc.initial;
  c.A = r.a;
  c.B = r.b;
  c.DP = r.dp;
  c.X = r.x;
  c.Y = r.y;
  c.U = r.u;
  c.S = r.s;
  unpack_cc(c, r.cc);
  it->second();
  out.cycles = static_cast<int>(c.cycles);
  out.final.pc = static_cast<uint16_t>(r.pc + vc.bytes.size());
  out.final.a = c.A;
  out.final.b = c.B;
  out.final.dp = c.DP;
  out.final.x = c.X;
  out.final.y = c.Y;
  out.final.u = c.U;
  out.final.s = c.S;
  const uint8_t ef = vc.final.cc & 0xC0;  // not modelled
  out.final.cc = static_cast<uint8_t>(ef | (pack_cc(c) & 0x3F));
  // A byte that received CC as a whole (TFR/EXG with CC, PSHS/PSHU CC) carries the unkept E and F.
  const bool page0 = vc.bytes[0] != 0x10 && vc.bytes[0] != 0x11;
  const uint8_t op = vc.bytes[0], post = vc.bytes.size() > 1 ? vc.bytes[1] : 0;
  if (page0 && (op == 0x1F || op == 0x1E)) {
    const int dst = post & 15, src = post >> 4;
    auto fix = [&](int code) {
      if (code == 8) out.final.a = static_cast<uint8_t>((out.final.a & 0x3F) | (vc.final.a & 0xC0));
      if (code == 9) out.final.b = static_cast<uint8_t>((out.final.b & 0x3F) | (vc.final.b & 0xC0));
      if (code == 11) out.final.dp = static_cast<uint8_t>((out.final.dp & 0x3F) | (vc.final.dp & 0xC0));
    };
    if (src == 10) fix(dst);
    if (op == 0x1E && dst == 10) fix(src);
  }
  if (page0 && (op == 0x34 || op == 0x36) && (post & 1)) {
    const uint16_t at = op == 0x34 ? c.S : c.U;  // CC is pushed last
    for (const auto& m : vc.mem)
      if (m.address == at) c.memory[at] = static_cast<uint8_t>((c.memory[at] & 0x3F) | (m.after & 0xC0));
  }
  out.writes.clear();
  for (uint32_t a = 0; a < 0x10000; ++a)
    if (c.memory[a] != before[a]) out.writes.emplace_back(static_cast<uint16_t>(a), c.memory[a]);
  return true;
}

}  // namespace

const vector_engine& recompiled_vector_engine() {
  static const vector_engine engine{"recompiled", run_recompiled};
  return engine;
}

}  // namespace m6809
