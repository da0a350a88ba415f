/*
 * Picks the ROM ranges to hash and folds their bytes into one FNV-1a value. The bytes are taken
 * range by range, so the order of the ranges matters.
 */
#include "fingerprint.h"

#include "base/fnv1a.h"

namespace recomp {

namespace {

bool skipped(const program& prog, uint8_t bank, uint32_t addr) {
  for (const range_decl& s : prog.desc->fingerprint_skips)
    if (s.first.bank == bank && addr >= s.first.address && addr < s.first.address + s.count) return true;
  return false;
}

}  // namespace

std::vector<hash_range> fingerprint_ranges(const program& prog) {
  std::vector<hash_range> out;
  for (const range_decl& r : prog.desc->fingerprint_ranges) out.push_back({r.first.bank, r.first.address, r.count});
  // Ranges in the description replace the defaults; they are not added to them.
  if (!out.empty()) return out;
  switch (prog.desc->map) {
    case memory_map::main:
      out.push_back({0, 0x6000, 0xA000});
      if (!prog.images.bank1.empty()) out.push_back({1, 0x6000, 0x2000});
      break;
    case memory_map::sound: out.push_back({0, 0x4000, 0x4000}); break;
    case memory_map::flat: out.push_back({0, 0x0000, 0x10000}); break;
  }
  return out;
}

uint64_t compute_fingerprint(const program& prog, const std::vector<hash_range>& ranges) {
  uint64_t hsh = fnv1a_basis;
  for (const hash_range& r : ranges)
    for (uint32_t a = r.first; a < r.first + r.count; ++a) {
      // A skipped byte is left out, not hashed as zero.
      if (skipped(prog, r.bank, a)) continue;
      // The second bank's image starts at 0x6000: address 0x6010 is its byte 0x10. A missing bank
      // hashes as zeros.
      const uint8_t byte =
          r.bank ? (prog.images.bank1.empty() ? 0 : prog.images.bank1[a - 0x6000]) : prog.images.main[a];
      hsh = fnv1a(hsh, byte);
    }
  return hsh;
}

}  // namespace recomp
