// The fingerprint of the program ROM a generated program was made from: FNV-1a over the hashed
// ranges of the images, less the skipped bytes (revision bytes, wide-screen words). The generated
// table carries the same ranges so that the machine can hash the images it loads the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "program.h"

namespace recomp {

struct hash_range {
  uint8_t bank;
  uint16_t first;
  uint32_t count;
};

// The description's fingerprint ranges, or by default every ROM byte of its memory map.
std::vector<hash_range> fingerprint_ranges(const program& prog);

// The hash of `ranges` of the program's images, skipping the description's fingerprint skips.
uint64_t compute_fingerprint(const program& prog, const std::vector<hash_range>& ranges);

}  // namespace recomp
